// The document's accounts seen across the document: the lists of locked, unlocked, included and
// excluded accounts, the lookups by name, by encoded identifier and by an owned smart folder or
// folder, and the sub-accounts of All Accounts, which are the document's smart folders.
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <algorithm>

namespace {

using AccountList = QList<std::shared_ptr<TLMAccount>>;

// The result keeps the order of `accounts` and shares its accounts rather than copying them. Every
// pointer is dereferenced unchecked, so the list must hold no null.
template <typename Test> AccountList accountsPassing(const AccountList &accounts, Test test)
{
    AccountList passing;
    for (const auto &account : accounts) {
        if (test(*account))
            passing.append(account);
    }
    return passing;
}

// Stops at the first match in list order, so of two accounts that both pass, the earlier one is
// the answer; null when none passes.
template <typename Test>
std::shared_ptr<TLMAccount> firstAccountPassing(const AccountList &accounts, Test test)
{
    const auto found =
        std::find_if(accounts.begin(), accounts.end(), [&](const auto &account) { return test(*account); });
    return found == accounts.end() ? nullptr : *found;
}

// Compares addresses, not contents: an equal but separate object does not count as held.
template <typename Item> bool holds(const QList<std::shared_ptr<Item>> &list, const Item *item)
{
    return std::any_of(list.begin(), list.end(), [item](const auto &each) { return each.get() == item; });
}

} // namespace

QList<std::shared_ptr<TLMAccount>> TLMAccountsDocument::accounts_Locked() const
{
    return accountsPassing(m_accounts, [](const TLMAccount &account) { return !account.authenticated(); });
}

QList<std::shared_ptr<TLMAccount>> TLMAccountsDocument::accounts_Unlocked() const
{
    return accountsPassing(m_accounts, [](const TLMAccount &account) { return account.authenticated(); });
}

// Looks at the exclusion setting alone, so a locked account can be listed here although
// `isAllAccountsMember` turns it away.
QList<std::shared_ptr<TLMAccount>> TLMAccountsDocument::accounts_IncludedInAllAccounts() const
{
    return accountsPassing(m_accounts,
                           [](const TLMAccount &account) { return !account.excludedFromAllAccounts(); });
}

QList<std::shared_ptr<TLMAccount>> TLMAccountsDocument::accounts_ExcludedFromAllAccounts() const
{
    return accountsPassing(m_accounts,
                           [](const TLMAccount &account) { return account.excludedFromAllAccounts(); });
}

// The comparison is exact, letter case included. A null `name` equals an empty one in Qt, so it
// finds an account whose name is empty.
std::shared_ptr<TLMAccount> TLMAccountsDocument::accountWithName(const QString &name) const
{
    return firstAccountPassing(m_accounts, [&](const TLMAccount &account) { return account.name() == name; });
}

std::shared_ptr<TLMAccount> TLMAccountsDocument::accountWithEncodedIdee(const QVEncodedUIID &encoded) const
{
    return firstAccountPassing(m_accounts, [&](const TLMAccount &account) {
        const QVUIID idee = account.idee();
        // An account's identifier holds its creator as an index into the controller's list, while
        // the encoded form is built from the creator's bytes, so the index is resolved before
        // comparing. An index without a creator is no match.
        const uint8_t *creator = m_creatorsController->creatorAtIndex(idee.creator);
        return creator && QVEncodedUIIDEqual(QVEncodedUIIDMake(creator, idee.number), encoded);
    });
}

// Searches the accounts' own smart folders, not the document's `m_smartFolders`.
std::shared_ptr<TLMAccount> TLMAccountsDocument::accounts_AccountWithFilter(const TLMFilter *filter) const
{
    if (!filter)
        return nullptr;
    return firstAccountPassing(
        m_accounts, [&](const TLMAccount &account) { return holds(account.smartFolders(), filter); });
}

std::shared_ptr<TLMAccount>
TLMAccountsDocument::accounts_AccountWithFolder(const TLMAccountFolder *folder) const
{
    if (!folder)
        return nullptr;
    return firstAccountPassing(m_accounts,
                               [&](const TLMAccount &account) { return holds(account.folders(), folder); });
}

// The pointer is borrowed from `m_smartFolders`, which keeps ownership. With three smart folders,
// indexes 0 to 2 give one, and -1 or 3 gives null.
TLMFilter *TLMAccountsDocument::subAccountAtIndex(qsizetype index) const
{
    return index >= 0 && index < m_smartFolders.size() ? m_smartFolders.at(index).get() : nullptr;
}
