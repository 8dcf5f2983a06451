#pragma once

#include <QString>

namespace db {

// The order by one column with texts in byte order, whatever collation the column declares: how a list
// sorted in memory has them, so a list sorted by the database and one sorted in memory agree.
QString byteOrder(const QString& field, bool descending, bool text);

} // namespace db
