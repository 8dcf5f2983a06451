#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace db {

// Opens the one connection of the run on the database file, creating the folder, the file and the
// whole schema with its default rows when the file does not exist yet. Returns false and the database's
// error text when the file cannot be opened or is not a store database.
bool open(const QString& filePath, QString* error);
void close();
bool isOpen();
QSqlDatabase connection();
// The open connection's own SQLite handle (for the online backup), or null when none is open.
sqlite3* nativeHandle();

} // namespace db
