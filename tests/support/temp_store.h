#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh store database in a temporary folder, opened as the connection of the run, made by the real
// schema code. Closed and removed when the fixture goes.
class TempStore
{
public:
    TempStore();
    ~TempStore();
    QString folder() const { return m_dir.path(); }
    QString databasePath() const;

private:
    QTemporaryDir m_dir;
};
