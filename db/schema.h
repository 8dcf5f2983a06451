#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace db {

// Why a database file is refused when it is opened (at start-up, or checked before a restore).
inline const QString newerVersionText = QStringLiteral("数据库版本高于本程序，请升级程序！");
inline const QString missingTablesText = QStringLiteral("数据库缺少本系统需要的资料表：");
inline const QString noOperatorText = QStringLiteral("数据库中没有可以登录的操作员！");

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
    // The same step in the server's words.
    QStringList serverStatements;
};
// The steps after version 1, in order: step i brings version i + 1 to version i + 2.
const QList<SchemaUpgrade>& schemaUpgrades();

// Brings a database up to the store schema: on a new (empty) file creates every table, view and index
// and the default rows, all in one transaction; a file of an older version gets the upgrade steps it
// lacks, in one transaction. A file at schemaVersion (also after its upgrade) is checked against the
// whole schema: work tables, the kept day figures, indexes, views and triggers that are missing or
// different are made again (the figures recomputed from the sale lines); a file missing a table or
// column the shop's records live in, or without an operator who can log in, is refused.
// Never alters or drops a table the shop's records live in. Returns false with the reason (in the
// system's words where it is the file's fault) when the file is not usable.
bool ensureSchema(QSqlDatabase& database, QString* error);

// The schema on a PostgreSQL server: the same tables, views, default rows and numbered steps, with the
// version kept in t_dbversion. Several tills may start at once, so the check runs under a lock.
bool ensureServerSchema(QSqlDatabase& database, QString* error);
// The statement that fills t_saleday from the sale lines, on the server.
QString serverDayFigures();

// Deleting whole tables of sale documents row by row through the day-figure triggers takes minutes on a
// large shop. Inside one transaction, these statements lift the triggers before such deletes, and put
// them back after them with the figures recomputed from the lines that remain.
QStringList liftDayFigureTriggers();
QStringList restoreDayFigureTriggers();

// The administrator's password in a new database, shown on the login window until it is changed.
QString initialAdminPassword();

} // namespace db
