#pragma once

#include <QString>

// When the tests run against a PostgreSQL server (CQ_TEST_POSTGRES names the server's maintenance
// database as a URL), each fixture gets a fresh database of its own there, dropped when it goes.
class ServerDatabase
{
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Whether this run is on a server.
    static bool wanted();
    QString url() const { return m_url; }
    // Writes the connection settings file that points the program in folder at this database.
    void pointProgram(const QString& folder) const;

private:
    QString m_name;
    QString m_url;
};
