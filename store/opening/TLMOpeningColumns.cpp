/*
 * Asks the table's own description whether each listed column exists and adds the absent ones, so
 * a second run changes nothing.
 */
#include "store/opening/TLMOpeningColumns.h"

#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

namespace {

struct OpeningColumn
{
    const char *present;
    const char *add;
};

constexpr OpeningColumn openingColumns[] = {
    {"SELECT 1 FROM pragma_table_info('synceddocuments') WHERE name='pairSecret'",
     "ALTER TABLE synceddocuments ADD COLUMN pairSecret BLOB"},
};

} // namespace

bool TLMMakeOpeningColumns(sqlite3 *database)
{
    bool made = true;
    for (const OpeningColumn &column : openingColumns) {
        TLMSQLiteStatement present;
        if (!present.prepare(database, column.present)) {
            made = false;
            continue;
        }
        const int found = present.step();
        if (found == SQLITE_ROW)
            continue;
        TLMSQLiteStatement add;
        // The old value of made comes last in the chain so that a column is still added after an
        // earlier one failed, while that failure stays in the result.
        made = found == SQLITE_DONE && add.prepare(database, column.add) && add.stepDone() && made;
    }
    return made;
}
