#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace db {

// The schema version this program writes into PRAGMA user_version: the first version's tables plus
// every upgrade step after it.
int schemaVersion();

// One step from a schema version to the next: statements run in order, in the transaction that also
// moves PRAGMA user_version on. A step only adds (tables, columns, indexes, triggers, rows derived from
// what is there); it never drops what a shop's data lives in.
struct SchemaUpgrade
{
    const char* purpose;
    QStringList statements;
};
// The steps after version 1, in order: step i brings version i + 1 to version i + 2.
const QList<SchemaUpgrade>& schemaUpgrades();

// Brings a database up to the store schema: on a new (empty) file creates every table, view and index
// and the default rows, all in one transaction; a file of an older version gets the upgrade steps it
// lacks, in one transaction. A file already at schemaVersion is left as it is.
// Never alters or drops a table. Returns false with the error text when the file is not usable.
bool ensureSchema(QSqlDatabase& database, QString* error);

// The administrator's password in a new database, shown on the login window until it is changed.
QString initialAdminPassword();

} // namespace db
