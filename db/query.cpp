#include "db/query.h"

#include "db/connection.h"
#include "db/cursor.h"
#include "db/engine.h"
#include "db/server_types.h"
#include "db/transaction.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace db {

Error::Error(QString message, QString code)
    : m_message(std::move(message)), m_code(std::move(code)), m_utf8(m_message.toUtf8())
{
}

namespace {

// A statement the server could not answer because the connection went: the operator reads why in the
// system's words, with the server's own text under it.
[[noreturn]] void fail(const QSqlQuery& query)
{
    const QString text = query.lastError().text();
    // Class 08 is a broken connection, 57P an administrator or a crash stopping the server.
    const QString state = query.lastError().nativeErrorCode();
    if (onServer() && (serverLost() || state.startsWith(u"08"_s) || state.startsWith(u"57P"_s)))
        throw Error(serverLostText + u"\n"_s + text);
    throw Error(text, query.lastError().nativeErrorCode());
}

} // namespace

QSqlQuery exec(const QString& sql, const QVariantList& params)
{
    if (Transaction::depth() == 0)
        reconnectIfLost();
    QSqlQuery query(connection());
    // The server's driver reads a forward-only result a row at a time and drops the rest of it when the
    // next statement runs, which a loop over one result running statements of its own would lose.
    query.setForwardOnly(!onServer());
    // The server's driver prepares a statement as a named one, which only a query can be; a statement
    // without values (the schema's, a work table's) runs as it is.
    if (onServer() && params.isEmpty()) {
        if (!query.exec(forEngine(sql)))
            fail(query);
        // A table made now may have yes/no or long-text columns the lists must recognise.
        if (sql.trimmed().startsWith(u"create"_s, Qt::CaseInsensitive)) {
            QString error;
            QSqlDatabase database = connection();
            if (!loadServerTypes(database, &error))
                throw Error(error);
        }
        return query;
    }
    if (!query.prepare(forEngine(sql)))
        fail(query);
    // Yes/no values go in as 0 and 1 on both engines.
    for (const QVariant& value : params)
        query.addBindValue(value.metaType().id() == QMetaType::Bool ? QVariant(value.toInt()) : value);
    if (!query.exec())
        fail(query);
    return query;
}

QVariant scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = exec(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

QVariant Table::value(int row, const QString& field) const
{
    const int column = columnOf(field);
    if (column < 0 || row < 0 || row >= rowCount())
        return {};
    return rows.at(row).at(column);
}

Table select(const QString& sql, const QVariantList& params)
{
    Cursor cursor(Query{sql, params}, Cursor::Reading::Whole);
    Table table;
    table.fields = cursor.fields();
    while (cursor.next()) {
        QVariantList row;
        row.reserve(cursor.columnCount());
        for (int c = 0; c < cursor.columnCount(); ++c)
            row << cursor.value(c);
        table.rows << row;
    }
    table.kinds = cursor.kinds();
    return table;
}

QString quoted(const QString& field)
{
    return u"\""_s + QString(field).replace(u"\""_s, u"\"\""_s) + u"\""_s;
}

Query summed(const Query& query, const QStringList& fields)
{
    QStringList terms;
    for (const QString& field : fields)
        terms << u"total(%1)"_s.arg(quoted(field));
    return {u"select "_s + terms.join(u", "_s) + u" from ("_s + query.sql + u") as listed"_s, query.params};
}

Query counted(const Query& query)
{
    return {u"select count(*) from ("_s + query.sql + u") as listed"_s, query.params};
}

Query reordered(const Query& query, const QString& orderBy, qsizetype from)
{
    if (orderBy.isEmpty() && from == 0)
        return query;
    Query wrapped{u"select * from ("_s + query.sql + u") as listed"_s, query.params};
    if (!orderBy.isEmpty())
        wrapped.sql += u" order by "_s + orderBy;
    if (from > 0) {
        wrapped.sql += onServer() ? u" offset ?"_s : u" limit -1 offset ?"_s;
        wrapped.params << from;
    }
    return wrapped;
}

} // namespace db
