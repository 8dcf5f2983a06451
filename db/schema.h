#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// The schema version this program writes into PRAGMA user_version.
constexpr int schemaVersion = 1;

// Brings a database up to the store schema: on a new (empty) file creates every table, view and index
// and the default rows, all in one transaction. A file already at schemaVersion is left as it is.
// Never alters or drops a table. Returns false with the error text when the file is not usable.
bool ensureSchema(QSqlDatabase& database, QString* error);

// The administrator's password in a new database, shown on the login window until it is changed.
QString initialAdminPassword();

} // namespace db
