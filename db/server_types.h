#pragma once

#include "db/query.h"

#include <QSqlDatabase>

namespace db {

// The server names a column's type by number; yes/no and long-text columns are domains of the schema,
// which the server reports by their base type, so they are known by the table column they come from.
constexpr unsigned booleanType = 16;
FieldKind serverKind(unsigned type, unsigned table, int column);
// Reads which table columns are yes/no and long texts; run once the schema is in place.
bool loadServerTypes(QSqlDatabase& database, QString* error);

} // namespace db
