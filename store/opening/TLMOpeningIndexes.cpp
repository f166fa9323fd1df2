/*
 * Runs each creation statement in table order and stops at the first that fails, leaving the
 * indexes already made.
 */
#include "store/opening/TLMOpeningIndexes.h"

#include "sqlite/QVsqlite3.h"

#include <sqlite3.h>

bool TLMMakeOpeningIndexes(sqlite3 *database)
{
    for (const TLMOpeningIndex &index : TLMOpeningIndexes) {
        if (QVsqlite3_exec_andAddError(database, index.statement) != SQLITE_OK)
            return false;
    }
    return true;
}
