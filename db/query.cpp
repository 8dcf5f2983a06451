#include "db/query.h"

#include "db/connection.h"
#include "db/cursor.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace db {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QSqlQuery exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Error(query.lastError().text());
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        throw Error(query.lastError().text());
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
    Cursor cursor(Query{sql, params});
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

Query reordered(const Query& query, const QString& orderBy, qsizetype from)
{
    if (orderBy.isEmpty() && from == 0)
        return query;
    Query wrapped{u"select * from ("_s + query.sql + u")"_s, query.params};
    if (!orderBy.isEmpty())
        wrapped.sql += u" order by "_s + orderBy;
    if (from > 0) {
        wrapped.sql += u" limit -1 offset ?"_s;
        wrapped.params << from;
    }
    return wrapped;
}

} // namespace db
