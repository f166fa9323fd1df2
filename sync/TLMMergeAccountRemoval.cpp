/*
 * Removes an account and its smart folders as one unit: the folders' keys are read first, then the
 * account goes, then each folder, and the first step that fails ends the work with false.
 */
#include "sync/TLMMergeAccountRemoval.h"

#include "model/accounts/TLMAccount.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <vector>

namespace {

// The values stand in the order of the select's columns: creator is 0 and number is 1.
enum class IdeeColumn { creator, number };

bool collectSmartFolders(sqlite3 *database, const QVUIID &account, std::vector<QVUIID> &idees)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database,
                        "SELECT creator,number FROM filters WHERE accountCreator=? AND accountNumber=?"))
        return false;
    select.bindUIID(account);
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        idees.push_back(TLMSQLiteRow<IdeeColumn>(select).uiid(IdeeColumn::creator));
    // An error ends the loop just as the last row does. Only SQLITE_DONE proves that the list is
    // complete; a partial one would leave smart folders behind.
    return result == SQLITE_DONE;
}

} // namespace

bool TLMMergeRemoveAccount(sqlite3 *database, const QVUIID &idee)
{
    // The account record's removal leaves the account's smart folders; they go with it here.
    return QVsqlite3RunInSavepoint(database, "removeAccountForMerge", [&] {
        std::vector<QVUIID> smartFolders;
        if (!collectSmartFolders(database, idee, smartFolders) ||
            !TLMAccount::removeAccountIdee(idee, database, 0))
            return false;
        for (const QVUIID &smartFolder : smartFolders) {
            if (!TLMFilter::removeFilterIdee(smartFolder, database, 0))
                return false;
        }
        return true;
    });
}
