// All Accounts: the entries of every member account (unlocked and not excluded), cached once
// built, the lookups among them, and the totals of the All Accounts view in the document currency.
// Each addend is converted from its account's currency and rounded to cents, as the account's own
// amounts are, and every total is rounded once more.
#include "store/TLMAccountsDocument.h"

#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"

namespace {

using AccountList = QList<std::shared_ptr<TLMAccount>>;

bool isMember(const TLMAccount &account)
{
    return account.authenticated() && !account.excludedFromAllAccounts();
}

double converted(double amount, const TLMCurrency *from, const TLMCurrency &to)
{
    return from ? from->convertAmount(amount, to) : QVRoundToCents(amount);
}

// The sum over the members of one of their values, each converted; unconverted where the member's
// currency is `sameAs` itself.
template <typename Value>
double membersTotal(const AccountList &accounts, const TLMCurrency &documentCurrency, Value value,
                    const TLMCurrency *sameAs = nullptr)
{
    double total = 0;
    for (const auto &account : accounts) {
        if (!isMember(*account))
            continue;
        const std::shared_ptr<TLMCurrency> currency = account->currency();
        total += sameAs && currency.get() == sameAs
                     ? value(*account)
                     : converted(value(*account), currency.get(), documentCurrency);
    }
    return total;
}

// The unrounded sum of the amounts of the entries that have `flag` and are not void, each converted
// from its account's currency. The cache holds each account's entries together, so the currency is
// looked up once per run of one account.
double entriesTotal(const TLMAccountEntryList &entries, const TLMCurrency &documentCurrency, int32_t flag)
{
    double total = 0;
    const TLMAccount *account = nullptr;
    std::shared_ptr<TLMCurrency> currency;
    for (const auto &entry : entries) {
        const int32_t flags = entry->entryFlags();
        if (!(flags & flag) || (flags & TLMAccountEntry::VoidFlag))
            continue;
        if (entry->account() != account || !currency) {
            account = entry->account();
            currency = account ? account->currency() : nullptr;
        }
        total += converted(entry->amount(), currency.get(), documentCurrency);
    }
    return total;
}

// The entry that `better` prefers to every other, the first met among equals; null for none.
template <typename Better>
std::shared_ptr<TLMAccountEntry> bestEntry(const TLMAccountEntryList &entries, Better better)
{
    std::shared_ptr<TLMAccountEntry> best;
    for (const auto &entry : entries) {
        if (!best || better(*entry, *best))
            best = entry;
    }
    return best;
}

} // namespace

TLMAccountEntryList TLMAccountsDocument::allAccountsEntries()
{
    if (m_allAccountsEntriesBuilt)
        return m_allAccountsEntries;
    // Sized first: the list of a large document is copied once, not grown account by account.
    qsizetype count = 0;
    for (const auto &account : std::as_const(m_accounts)) {
        if (!isMember(*account))
            continue;
        count += account->entries().size();
        for (const auto &folder : account->folders())
            count += folder->entries().size();
    }
    TLMAccountEntryList entries;
    entries.reserve(count);
    for (const auto &account : std::as_const(m_accounts)) {
        if (!isMember(*account))
            continue;
        entries.append(account->entries());
        for (const auto &folder : account->folders())
            entries.append(folder->entries());
    }
    m_allAccountsEntries = std::move(entries);
    m_allAccountsEntriesBuilt = true;
    return m_allAccountsEntries;
}

void TLMAccountsDocument::resetAllAccountsEntries()
{
    m_allAccountsEntries = {};
    m_allAccountsEntriesBuilt = false;
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::entryWithIdee(const QVUIID &idee)
{
    for (const auto &entry : allAccountsEntries()) {
        if (QVUIIDEqual(entry->idee(), idee))
            return entry;
    }
    return nullptr;
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::allAccountsFirstEntry()
{
    return bestEntry(allAccountsEntries(),
                     [](const TLMAccountEntry &a, const TLMAccountEntry &b) { return a.date() < b.date(); });
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::allAccountsLastEntry()
{
    return bestEntry(allAccountsEntries(),
                     [](const TLMAccountEntry &a, const TLMAccountEntry &b) { return a.date() > b.date(); });
}

double TLMAccountsDocument::allAccountsBalance()
{
    // A locked document shows no balance, though its accounts' own locks may be open.
    if (!m_authenticated)
        return 0;
    const std::shared_ptr<TLMCurrency> documentCurrency = currency();
    return QVRoundToCents(membersTotal(m_accounts, *documentCurrency,
                                       [](const TLMAccount &account) { return account.balance(); }));
}

double TLMAccountsDocument::allAccountsTodaysBalance()
{
    const std::shared_ptr<TLMCurrency> documentCurrency = currency();
    return QVRoundToCents(membersTotal(
        m_accounts, *documentCurrency, [](const TLMAccount &account) { return account.todaysBalance(); },
        documentCurrency.get()));
}

double TLMAccountsDocument::allAccountsStartingBalance()
{
    const std::shared_ptr<TLMCurrency> documentCurrency = currency();
    return QVRoundToCents(membersTotal(m_accounts, *documentCurrency,
                                       [](const TLMAccount &account) { return account.startingBalance(); }));
}

double TLMAccountsDocument::allAccountsResolvedBalance()
{
    const TLMAccountEntryList entries = allAccountsEntries();
    const std::shared_ptr<TLMCurrency> documentCurrency = currency();
    return QVRoundToCents(allAccountsStartingBalance() +
                          entriesTotal(entries, *documentCurrency, TLMAccountEntry::ClearedFlag));
}

double TLMAccountsDocument::allAccountsUnresolvedBalance()
{
    return QVRoundToCents(allAccountsBalance() - allAccountsResolvedBalance());
}

double TLMAccountsDocument::allAccountsDebitsTotal()
{
    const TLMAccountEntryList entries = allAccountsEntries();
    return QVRoundToCents(entriesTotal(entries, *currency(), TLMAccountEntry::DebitFlag));
}

double TLMAccountsDocument::allAccountsDepositsTotal()
{
    const TLMAccountEntryList entries = allAccountsEntries();
    return QVRoundToCents(entriesTotal(entries, *currency(), TLMAccountEntry::DepositFlag));
}
