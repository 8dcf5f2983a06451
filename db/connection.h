#pragma once

#include "db/location.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

struct sqlite3;

namespace db {

// Opens the one connection of the run: on the database file, creating the folder, the file and the
// whole schema with its default rows when the file does not exist yet; or on a PostgreSQL server,
// creating the schema in an empty database. Returns false and the database's error text when the
// database cannot be opened or is not a store database.
bool open(const Location& location, QString* error);
inline bool open(const QString& filePath, QString* error)
{
    return open(Location{filePath, {}}, error);
}
// Closes the connection of the run. Lists reading through a cursor are asked to let go of it first; a
// statement still open afterwards keeps the file in use, and then the connection stays open and the
// answer is false with the reason, so that nobody takes the file for closed while its log is still
// being written.
bool close(QString* error = nullptr);
bool isOpen();
QSqlDatabase connection();
// Where the open connection is (empty when none is open).
const Location& location();
// The counter number of this program: the work tables keep each counter's lines under it.
inline int counter()
{
    return location().counter;
}
// The open connection's own SQLite handle (for the online backup), or null when none is open or the
// connection is on a server.
sqlite3* nativeHandle();

// Whoever keeps a cursor open between two events (a list read as it is shown) registers how to put it
// down: closing the database and starting a write transaction ask every holder to let go, so that no
// read snapshot keeps the write-ahead log from being folded back.
void addLetGo(const void* holder, std::function<void()> letGo);
void removeLetGo(const void* holder);
void letGoOfReaders();

} // namespace db
