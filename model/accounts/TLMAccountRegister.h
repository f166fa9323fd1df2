// What the sources of an account's register share. The register's operations are the account's
// own (declared in TLMAccount.h), but their sources (TLMAccountEntries.cpp, TLMAccountBalances.cpp,
// TLMAccountCheckNumbers.cpp, TLMAccountCompletionLists.cpp, TLMAccountReconcile.cpp,
// TLMAccountQuickFilters.cpp, and for the lists of other records TLMAccountFolders.cpp,
// TLMAccountFolderEntries.cpp, TLMAccountSchedules.cpp, TLMAccountSummaries.cpp, the dictionary
// form, TLMAccountDictionary.cpp, and its reading from rows, TLMAccountRowLoading.cpp) build on both the
// account and its entries, and an entry reads its account back (its name, identifier, types and folder). So
// the register stands as a unit of its own above the records: its sources include this header first.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"

namespace TLMAccountRegister {

// Calls `visit` with every entry of the account, in all-entries order: the own list (read first
// when it is not yet), then each folder's list, folders in order. `visit` must not change the
// account's lists.
template <typename Visit> void forEachEntry(TLMAccount &account, Visit visit)
{
    for (const auto &entry : account.entries())
        visit(*entry);
    for (const auto &folder : account.folders()) {
        for (const auto &entry : folder->entries())
            visit(*entry);
    }
}

// Whether any entry, in the same order, passes `test`; stops at the first that does.
template <typename Test> bool anyEntry(TLMAccount &account, Test test)
{
    for (const auto &entry : account.entries())
        if (test(*entry))
            return true;
    for (const auto &folder : account.folders()) {
        for (const auto &entry : folder->entries())
            if (test(*entry))
                return true;
    }
    return false;
}

// The same, with the lists' own holders of the entries.
template <typename Visit> void forEachEntryHolder(TLMAccount &account, Visit visit)
{
    for (const auto &entry : account.entries())
        visit(entry);
    for (const auto &folder : account.folders()) {
        for (const auto &entry : folder->entries())
            visit(entry);
    }
}

} // namespace TLMAccountRegister
