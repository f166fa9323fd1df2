#include "sync/TLMMergeRecordRemovals.h"

#include "model/TLMAccount.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <vector>

// The smart folder's removal deletes the rows the filter record's own removal deletes, in the
// same savepoint, with no tombstone.

namespace {

enum class IdeeColumn { creator, number };

// The identifiers `sql` selects for the owner bound as its two parameters.
bool collect(sqlite3 *database, const char *sql, const QVUIID &owner, std::vector<QVUIID> &idees)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database, sql))
        return false;
    select.bindUIID(owner);
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        idees.push_back(TLMSQLiteRow<IdeeColumn>(select).uiid(IdeeColumn::creator));
    return result == SQLITE_DONE;
}

// Runs `sql` once for each identifier.
bool deleteEach(sqlite3 *database, const char *sql, const std::vector<QVUIID> &idees)
{
    TLMSQLiteStatement remove;
    if (!remove.prepare(database, sql))
        return false;
    for (const QVUIID &idee : idees) {
        if (!remove.bindUIID(idee).stepDone())
            return false;
        remove.reset();
    }
    return true;
}

bool removeSmartFolderRows(sqlite3 *database, const QVUIID &idee)
{
    std::vector<QVUIID> groups;
    return deleteEach(database, "DELETE FROM filters WHERE creator=? AND number=?", {idee}) &&
           collect(
               database,
               "SELECT creator,number FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?",
               idee, groups) &&
           deleteEach(database, "DELETE FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?",
                      {idee}) &&
           deleteEach(database,
                      "DELETE FROM filterconditions WHERE conditiongroupCreator=? AND conditiongroupNumber=?",
                      groups);
}

} // namespace

bool TLMMergeRemoveAccount(sqlite3 *database, const QVUIID &idee)
{
    // The account's own removal leaves its smart folders; they go with it in the same savepoint.
    return QVsqlite3RunInSavepoint(database, "removeAccountForMerge", [&] {
        std::vector<QVUIID> smartFolders;
        if (!collect(database,
                     "SELECT creator,number FROM filters WHERE accountCreator=? AND accountNumber=?", idee,
                     smartFolders) ||
            !TLMAccount::removeAccountIdee(idee, database, 0))
            return false;
        for (const QVUIID &smartFolder : smartFolders) {
            if (!TLMMergeRemoveSmartFolder(database, smartFolder))
                return false;
        }
        return true;
    });
}

bool TLMMergeRemoveSmartFolder(sqlite3 *database, const QVUIID &idee)
{
    return QVsqlite3RunInSavepoint(database, "removeFromSQLite3",
                                   [&] { return removeSmartFolderRows(database, idee); });
}
