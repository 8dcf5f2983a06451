#include "db/schema.h"

#include "db/engine.h"
#include "db/schema_parts.h"
#include "db/server_types.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace db {

namespace {

const QString foreignDatabaseText = u"数据库不是本系统的数据库！"_s;

// What the file's schema relies on that the server lacks: texts compared without the case of Latin
// letters, yes/no and long-text columns the lists recognise, total() (a sum that is 0.0 over no rows)
// and round() of a double.
const QStringList groundwork{
    u"CREATE EXTENSION IF NOT EXISTS citext"_s,
    uR"(DO $$ BEGIN
  IF to_regtype('yesno') IS NULL THEN CREATE DOMAIN yesno AS smallint CHECK (VALUE IN (0, 1)); END IF;
  IF to_regtype('longtext') IS NULL THEN CREATE DOMAIN longtext AS text; END IF;
END $$)"_s,
    u"CREATE OR REPLACE AGGREGATE total(double precision) (SFUNC = float8pl, STYPE = double precision, INITCOND = '0')"_s,
    uR"(CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT AS 'SELECT round($1::numeric, $2)::double precision')"_s,
};

using schemaparts::Runner;

bool runAll(Runner& runner, const QStringList& statements)
{
    for (const QString& sql : statements)
        if (!runner.run(sql))
            return false;
    return true;
}

// Identity columns count on from the highest key, also past rows written with their key given.
bool alignCounters(Runner& runner)
{
    return runner.run(uR"(DO $$ DECLARE r record; BEGIN
  FOR r IN SELECT c.relname AS t, a.attname AS col, pg_get_serial_sequence(c.relname, a.attname) AS s
           FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
           WHERE a.attidentity <> '' AND c.relnamespace = current_schema()::regnamespace LOOP
    EXECUTE format('SELECT setval(%L, coalesce((SELECT max(%I) FROM %I), 0) + 1, false)', r.s, r.col, r.t);
  END LOOP;
END $$)"_s);
}

bool createAll(Runner& runner)
{
    QStringList statements;
    for (const QString& sql : schemaparts::tableStatements() + schemaparts::indexStatements())
        statements << serverDdl(sql);
    if (!runAll(runner, statements))
        return false;
    for (const schemaparts::DefaultRow& row : schemaparts::defaultRows()) {
        QStringList columns, marks;
        QVariantList values;
        for (const auto& [column, value] : row.values) {
            columns << column;
            marks << u"?"_s;
            values << value;
        }
        if (!runner.run(u"INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING"_s.arg(
                            row.table, columns.join(u", "_s), marks.join(u", "_s)),
                        values))
            return false;
    }
    return true;
}

bool upgradeFrom(Runner& runner, int from)
{
    const QList<SchemaUpgrade>& steps = schemaUpgrades();
    for (qsizetype i = from - 1; i < steps.size(); ++i)
        if (!runAll(runner, steps.at(i).serverStatements))
            return false;
    return runner.run(u"DELETE FROM t_dbversion"_s) &&
           runner.run(
               u"INSERT INTO t_dbversion (fversion, fsignature) VALUES (%1, '')"_s.arg(schemaVersion()));
}

bool checkRecords(QSqlDatabase& database, Runner& runner, bool columns, QString* error)
{
    QStringList missing;
    for (const QString& table : schemaparts::recordTableNames()) {
        QSqlQuery query(database);
        query.prepare(
            u"SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
            u"AND table_name = ?"_s);
        query.addBindValue(table);
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
        QStringList present;
        while (query.next())
            present << query.value(0).toString();
        if (present.isEmpty()) {
            missing << table;
            continue;
        }
        for (const QString& column : schemaparts::recordColumns().value(table))
            if (columns && !present.contains(column, Qt::CaseInsensitive))
                missing << table + u"."_s + column;
    }
    if (!missing.isEmpty()) {
        *error = missingTablesText + missing.join(u"，"_s);
        return false;
    }
    const QVariant operators =
        runner.value(u"SELECT count(*) FROM t_user WHERE trim(coalesce(fname, '')) <> ''"_s);
    if (!operators.isValid()) {
        *error = runner.error();
        return false;
    }
    if (operators.toInt() == 0) {
        *error = noOperatorText;
        return false;
    }
    return true;
}

// Everything of the schema that is made from the program's own text rather than kept: the work tables,
// indexes, views, the day figures' table, functions and triggers.
QStringList derivedStatements()
{
    QStringList statements = groundwork;
    for (const QString& sql :
         schemaparts::tableStatements() + schemaparts::indexStatements() + schemaparts::viewStatements())
        statements << serverDdl(sql);
    // Lines are read back in the order they were written (a receipt lists them as they were scanned); the
    // file keeps that order in its row ids, the server in a column of its own.
    for (const char* table : {"t_saleentry", "t_giftentry"})
        statements << u"ALTER TABLE %1 ADD COLUMN IF NOT EXISTS rowid BIGINT GENERATED ALWAYS AS IDENTITY"_s.arg(
            QLatin1StringView(table));
    statements << schemaUpgrades().constFirst().serverStatements;
    statements.removeAll(serverDayFigures());
    return statements;
}

QString signature()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(derivedStatements().join(u'\n').toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

constexpr int dayFigureTriggers = 6;

// Whether the derived objects are the ones this program makes: the same text as last made, with every
// view and trigger still there.
bool derivedCurrent(Runner& runner, bool* current)
{
    const QVariant made = runner.value(u"SELECT coalesce(max(fsignature), '') FROM t_dbversion"_s);
    const QVariant views = runner.value(
        u"SELECT count(*) FROM pg_views WHERE schemaname = current_schema() AND viewname LIKE 'view\\_%' ESCAPE '\\'"_s);
    const QVariant triggers =
        runner.value(u"SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal AND tgname "
                     u"LIKE 'trg\\_sale%' ESCAPE '\\'"_s);
    if (!made.isValid() || !views.isValid() || !triggers.isValid())
        return false;
    *current = made.toString() == signature() && views.toInt() == schemaparts::viewStatements().size() &&
               triggers.toInt() == dayFigureTriggers;
    return true;
}

// Makes the derived objects again; the day figures are recomputed when one of their triggers was missing.
bool renewDerived(Runner& runner)
{
    const QVariant triggers = runner.value(
        u"SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal AND tgname LIKE 'trg\\_sale%' ESCAPE '\\'"_s);
    if (!triggers.isValid())
        return false;
    QStringList statements = derivedStatements();
    if (triggers.toInt() < dayFigureTriggers)
        statements << u"DELETE FROM t_saleday"_s << serverDayFigures();
    statements << u"UPDATE t_dbversion SET fsignature = '%1'"_s.arg(signature());
    return runAll(runner, statements);
}

} // namespace

bool ensureServerSchema(QSqlDatabase& database, QString* error)
{
    Runner runner(database);
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!database.transaction())
        return refuse(database.lastError().text());
    auto body = [&]() -> bool {
        // Tills starting at the same moment take turns here.
        if (!runner.run(u"SELECT pg_advisory_xact_lock(20260613)"_s))
            return false;
        const QVariant versionTable = runner.value(u"SELECT to_regclass('t_dbversion') IS NOT NULL"_s);
        const QVariant tables = runner.value(
            u"SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename LIKE 't\\_%' ESCAPE '\\'"_s);
        if (!versionTable.isValid() || !tables.isValid())
            return false;
        if (!versionTable.toBool()) {
            if (tables.toInt() > 0)
                return refuse(foreignDatabaseText);
            return runAll(runner, groundwork) &&
                   runner.run(u"CREATE TABLE t_dbversion (fversion BIGINT NOT NULL, fsignature TEXT)"_s) &&
                   createAll(runner) && upgradeFrom(runner, 1) && renewDerived(runner) &&
                   alignCounters(runner);
        }
        const int found = runner.value(u"SELECT coalesce(max(fversion), 0) FROM t_dbversion"_s).toInt();
        if (found > schemaVersion())
            return refuse(newerVersionText);
        if (!checkRecords(database, runner, found == schemaVersion(), error))
            return false;
        if (found < schemaVersion())
            return runAll(runner, groundwork) && upgradeFrom(runner, found) && renewDerived(runner);
        bool current = false;
        if (!derivedCurrent(runner, &current))
            return false;
        return current || renewDerived(runner);
    };
    const bool ok = body();
    if (!ok) {
        if (error && error->isEmpty())
            *error = runner.error();
        database.rollback();
        return false;
    }
    if (!database.commit())
        return refuse(database.lastError().text());
    return loadServerTypes(database, error);
}

} // namespace db
