#include "db/server_types.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace db {

namespace {

QHash<quint64, FieldKind>& domainColumns()
{
    static QHash<quint64, FieldKind> columns;
    return columns;
}

quint64 keyOf(unsigned table, int column)
{
    return (quint64(table) << 16) | quint64(column & 0xffff);
}

} // namespace

FieldKind serverKind(unsigned type, unsigned table, int column)
{
    if (table != 0) {
        const auto found = domainColumns().constFind(keyOf(table, column));
        if (found != domainColumns().cend())
            return *found;
    }
    switch (type) {
    case booleanType:
        return FieldKind::YesNo;
    case 20: // bigint
    case 21: // smallint
    case 23: // integer
        return FieldKind::Integer;
    case 700:  // real
    case 701:  // double precision
    case 1700: // numeric
        return FieldKind::Floating;
    default:
        return FieldKind::Text;
    }
}

bool loadServerTypes(QSqlDatabase& database, QString* error)
{
    QSqlQuery query(database);
    if (!query.exec(uR"(SELECT a.attrelid::bigint, a.attnum, t.typname FROM pg_attribute a
JOIN pg_type t ON t.oid = a.atttypid
WHERE t.typname IN ('yesno', 'longtext') AND t.typnamespace = current_schema()::regnamespace
  AND a.attnum > 0 AND NOT a.attisdropped)"_s)) {
        *error = query.lastError().text();
        return false;
    }
    domainColumns().clear();
    while (query.next())
        domainColumns().insert(keyOf(query.value(0).toUInt(), query.value(1).toInt()),
                               query.value(2).toString() == u"yesno"_s ? FieldKind::YesNo
                                                                       : FieldKind::LongText);
    return true;
}

} // namespace db
