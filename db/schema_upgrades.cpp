#include "db/schema.h"

using namespace Qt::StringLiterals;

namespace db {

// Each step brings the schema one version on. A new step goes at the end; a step that has been released
// is never changed, because shops' files have already taken it.
const QList<SchemaUpgrade>& schemaUpgrades()
{
    static const QList<SchemaUpgrade> steps{};
    return steps;
}

} // namespace db
