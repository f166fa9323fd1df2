// Whether a check address may be removed: only an entry of an account's own list, the register a
// check is printed from, keeps it in use. Entries filed in folders and schedules are not looked at.
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include <algorithm>

bool TLMAccountsDocument::checkAddressIsInUse(const QVUIID &idee)
{
    for (const auto &account : std::as_const(m_accounts)) {
        const TLMAccountEntryList &entries = account->entries();
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const auto &entry) { return QVUIIDEqual(entry->checkAddress(), idee); }))
            return true;
    }
    return false;
}
