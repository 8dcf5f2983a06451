#pragma once

#include "support/server_database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh store database in a temporary folder (or on the test server, when the run is on one), opened as the
// connection of the run, made by the real schema code. Closed and removed when the fixture goes.
class TempStore
{
public:
    TempStore();
    ~TempStore();
    QString folder() const { return m_dir.path(); }
    QString databasePath() const;
    // Opens the same database again as another counter of the shop.
    void becomeCounter(int counter);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};
