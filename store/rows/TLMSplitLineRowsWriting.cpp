/*
 * Turns an entry's split lines into rows by running the caller's one prepared insert again for
 * each line.
 */
#include "store/rows/TLMSplitLineRowsWriting.h"

#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "sqlite/TLMSQLiteStatement.h"

bool TLMInsertSplitLineRows(TLMSQLiteStatement &insert, const TLMAccountEntry &entry)
{
    for (const auto &line : entry.splitLineItems()) {
        insert.bindUIID(entry.idee())
            .bindUIID(line->category())
            .bindText(line->toFrom())
            .bindText(line->description())
            .bindDouble(line->amount())
            .bindDouble(line->exchangedAmount());
        const bool stepped = insert.stepDone();
        // Reset before the result is checked, so that a failed step also leaves the statement
        // ready for new bindings.
        insert.reset();
        if (!stepped)
            return false;
    }
    return true;
}
