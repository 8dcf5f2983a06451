#pragma once

#include "db/query.h"

#include <QString>
#include <QVariant>

namespace db {

// A list ordered by one of its columns as the database orders it: texts in byte order whatever
// collation the column declares, empty cells first going up and last going down, as a list sorted in
// memory has them; rows that tie go by their "fid" when the list has one, so that every row has one
// place in the order.
struct SortOrder
{
    QString field;
    bool descending = false;
    bool text = false;
    bool byId = false;
};

// The terms of the order, for db::reordered().
QString orderBy(const SortOrder& order);

// Where a row lands in the order without sorting the list: how many rows come before the one holding
// `value` in the sorted column and `id` as its "fid" (the order must go by id).
Query countedBefore(const Query& query, const SortOrder& order, const QVariant& value, const QVariant& id);
// The list in the order from that row on.
Query fromRow(const Query& query, const SortOrder& order, const QVariant& value, const QVariant& id);

} // namespace db
