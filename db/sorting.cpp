#include "db/sorting.h"

#include "db/engine.h"

using namespace Qt::StringLiterals;

namespace db {

namespace {

// The sorted column as it is compared. The server's case-insensitive texts compare folded whatever the
// collation, so they are read as plain texts first; numbers take no collation there.
QString term(const SortOrder& order)
{
    const QString column = quoted(order.field);
    if (!order.text)
        return column;
    return onServer() ? u"cast(%1 as text) collate \"C\""_s.arg(column) : column + u" collate binary"_s;
}

// The rows before the given one (or, with `before` false, the given one and those after it), as a
// condition with its values.
Query condition(const SortOrder& order, const QVariant& value, const QVariant& id, bool before)
{
    const QString t = term(order);
    const QString idColumn = quoted(u"fid"_s);
    const QString tie = before ? u"<"_s : u">="_s;
    if (value.isNull()) {
        // Empty cells come first going up and last going down.
        const QString others = order.descending == before ? u"%1 is not null or "_s.arg(t) : QString();
        return {others + u"(%1 is null and %2 %3 ?)"_s.arg(t, idColumn, tie), {id}};
    }
    // Going down and before the row, or going up and after it: the larger values.
    const QString side = order.descending == before ? u">"_s : u"<"_s;
    const QString empty = order.descending == before ? QString() : u"%1 is null or "_s.arg(t);
    return {empty + u"%1 %2 ? or (%1 = ? and %3 %4 ?)"_s.arg(t, side, idColumn, tie), {value, value, id}};
}

Query filtered(const QString& select, const Query& query, const Query& where, const QString& tail = {})
{
    return {select + u" from ("_s + query.sql + u") as listed where "_s + where.sql + tail,
            query.params + where.params};
}

} // namespace

QString orderBy(const SortOrder& order)
{
    QString sql = term(order);
    // The file puts empty cells first going up and last going down; the server is told to.
    if (onServer())
        sql += order.descending ? u" desc nulls last"_s : u" asc nulls first"_s;
    else
        sql += order.descending ? u" desc"_s : u" asc"_s;
    if (order.byId)
        sql += u", "_s + quoted(u"fid"_s);
    return sql;
}

Query countedBefore(const Query& query, const SortOrder& order, const QVariant& value, const QVariant& id)
{
    return filtered(u"select count(*)"_s, query, condition(order, value, id, true));
}

Query fromRow(const Query& query, const SortOrder& order, const QVariant& value, const QVariant& id)
{
    return filtered(u"select *"_s, query, condition(order, value, id, false),
                    u" order by "_s + orderBy(order));
}

} // namespace db
