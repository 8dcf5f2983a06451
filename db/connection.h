#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// Opens the one connection of the run on the database file, creating the folder, the file and the
// whole schema with its default rows when the file does not exist yet. Returns false and the database's
// error text when the file cannot be opened or is not a store database.
bool open(const QString& filePath, QString* error);
void close();
bool isOpen();
QSqlDatabase connection();

} // namespace db
