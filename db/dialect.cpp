#include "db/engine.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// The program's statements are written in SQLite's words. On the server:
// - "not indexed" (a hint to read a table in stored order) has no counterpart and goes;
// - "insert or ignore" is an insert that does nothing on a conflict;
// - "like" ignores the case of Latin letters in SQLite, which the server calls "ilike".
// total(), round() of a double and the case-insensitive texts are made by the schema on the server.
QString translate(QString sql)
{
    static const QRegularExpression notIndexed(u"\\s+not\\s+indexed\\b"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression insertOrIgnore(u"^\\s*insert\\s+or\\s+ignore\\s+into\\b"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(u"\\blike\\b"_s, QRegularExpression::CaseInsensitiveOption);
    sql.replace(notIndexed, QString());
    if (sql.contains(insertOrIgnore)) {
        sql.replace(insertOrIgnore, u"insert into"_s);
        sql += u" on conflict do nothing"_s;
    }
    sql.replace(like, u"ilike"_s);
    return sql;
}

} // namespace

QString forEngine(const QString& sql)
{
    if (!onServer())
        return sql;
    // A till runs the same few hundred statements over and over.
    static QHash<QString, QString> translated;
    auto found = translated.constFind(sql);
    if (found != translated.cend())
        return *found;
    if (translated.size() > 4096)
        translated.clear();
    return translated.insert(sql, translate(sql)).value();
}

// Programs sharing one file take the write lock when a transaction begins, not at its first write: a
// transaction that read first and then wanted to write could not wait for another writer (each would
// hold what the other needs) and would fail at once instead. Inner transactions are savepoints.
QString beginStatement(int depth)
{
    if (depth == 0)
        return onServer() ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s;
    return u"SAVEPOINT w%1"_s.arg(depth);
}

QString commitStatement(int depth)
{
    if (depth == 0)
        return u"COMMIT"_s;
    return u"RELEASE w%1"_s.arg(depth);
}

QStringList rollbackStatements(int depth)
{
    if (depth == 0)
        return {u"ROLLBACK"_s};
    return {u"ROLLBACK TO w%1"_s.arg(depth), u"RELEASE w%1"_s.arg(depth)};
}

} // namespace db
