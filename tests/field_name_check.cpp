// Compiled, never linked, by the field-name tests: FIELD names a field for
// the table TABLE_FIELD checks it against, and a name that table lacks must
// stop the build.
#include "tables/SchemaFields.h"

constexpr tables::schema::TABLE_FIELD checked(FIELD);
static_assert(checked != nullptr);
