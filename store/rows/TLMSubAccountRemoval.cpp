#include "store/rows/TLMSubAccountRemoval.h"

#include "foundation/collections/QVPointerSet.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"


namespace {

// The folder removal's and the account's tombstone style: record the removal.
constexpr int32_t trackRemoves = 1;

void dropPreferredLists(TLMAccount &account)
{
    account.invalidateCachedPreferredDepositDescriptions();
    account.invalidateCachedPreferredDebitDescriptions();
    account.invalidateCachedPreferredTos();
    account.invalidateCachedPreferredFroms();
}

} // namespace

namespace TLMSubAccountRemoval {

bool removeFolder(TLMAccountsDocument &document, TLMAccount &account, TLMAccountFolder &folder,
                  QObject *window)
{
    TLMEntryWriteGuard guard(document, window);
    // The folder's list is read here when it has not been yet; a failed read shows its errors.
    const TLMAccountEntryList removed = folder.entries();
    // The folder's entries, then the other halves that stay: transfers between two entries of the
    // folder go together.
    QVPointerSet<TLMAccountEntry> listed(std::size_t(removed.size()));
    for (const auto &entry : removed)
        listed.insert(entry.get());
    TLMAccountEntryList linked;
    for (const auto &entry : document.entries_LinkedEntries(removed))
        if (listed.insert(entry.get()))
            linked.append(entry);
    // Only the other halves change: the folder's entries keep every value, and the lists they
    // leave are the account's and the folder's, recorded with the account.
    for (const auto &entry : linked)
        guard.recordEntry(*entry);
    guard.recordAccount(account);
    sqlite3 *database = document.database();
    const auto write = [&] {
        if (!guard.isOpen())
            return false;
        for (const auto &entry : linked) {
            entry->setIsLinked(false);
            entry->setLinkedEntry(QVUIIDNull());
            entry->setLinkedAccount(QVUIIDNull());
        }
        if (!linked.isEmpty() && !document.updateEntries(linked, database))
            return false;
        if (!TLMAccountEntry::removeEntriesFromSQLite3(removed, database))
            return false;
        if (!account.removeFolder(folder, database, trackRemoves))
            return false;
        // The balances without the folder's entries; the guard gives the list back on failure.
        folder.entries().clear();
        account.cacheRunningBalances();
        dropPreferredLists(account);
        return account.writePostEntryEditDataToSQLite3(database);
    };
    if (!guard.finish(write()))
        return false;
    account.removeFolder(&folder);
    document.resetAllAccountsEntries();
    return true;
}

bool removeSmartFolder(TLMAccountsDocument &document, TLMAccount *account, TLMFilter &smartFolder,
                       QObject *window)
{
    TLMEntryWriteGuard guard(document, window);
    if (!guard.finish(guard.isOpen() && smartFolder.removeFromSQLite3(document.database())))
        return false;
    const bool ownedByAccount =
        account && std::any_of(account->smartFolders().begin(), account->smartFolders().end(),
                               [&](const auto &each) { return each.get() == &smartFolder; });
    if (ownedByAccount)
        account->removeSmartFolder(&smartFolder);
    else
        document.removeSmartFolder(&smartFolder);
    return true;
}

} // namespace TLMSubAccountRemoval
