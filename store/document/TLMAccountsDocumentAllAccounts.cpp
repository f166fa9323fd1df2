// All Accounts: the entries of every member account (unlocked and not excluded), cached once
// built, the lookups among them, and the totals of the All Accounts view in the document currency.
// Each addend is converted from its account's currency and rounded to cents, as the account's own
// amounts are, and every total is rounded once more.
//
// The cache keeps each member's lists as they were, shared with the account: building it copies
// no entry, and a list the account changes later is copied by the account then, so the cache stays
// as it was built. The totals walk those lists; the one joined list is made only for whoever asks
// for it.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"

namespace {

using AccountList = QList<std::shared_ptr<TLMAccount>>;
using EntryLists = QList<TLMAccountEntryList>;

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
        if (!TLMAccountsDocument::isAllAccountsMember(*account))
            continue;
        const std::shared_ptr<TLMCurrency> currency = account->currency();
        total += sameAs && currency.get() == sameAs
                     ? value(*account)
                     : converted(value(*account), currency.get(), documentCurrency);
    }
    return total;
}

// What the totals take from the entries, each converted from its account's currency and summed
// unrounded: the cleared entries, the debits and the deposits, void ones left out.
struct EntrySums
{
    double cleared = 0;
    double debits = 0;
    double deposits = 0;
};

EntrySums entrySums(const EntryLists &lists, const TLMCurrency &documentCurrency)
{
    constexpr int32_t counted =
        TLMAccountEntry::ClearedFlag | TLMAccountEntry::DebitFlag | TLMAccountEntry::DepositFlag;
    EntrySums sums;
    // The lists hold one account's entries each, so the currency is looked up once per account.
    const TLMAccount *account = nullptr;
    std::shared_ptr<TLMCurrency> currency;
    bool looked = false;
    for (const auto &list : lists) {
        const qsizetype count = list.size();
        for (qsizetype i = 0; i < count; ++i) {
            // Entries lie apart in memory: asking for one a few places ahead hides the wait for it.
            if (i + 8 < count)
                __builtin_prefetch(list.at(i + 8).get());
            const auto &entry = list.at(i);
            const int32_t flags = entry->entryFlags();
            if (!(flags & counted) || (flags & TLMAccountEntry::VoidFlag))
                continue;
            if (!looked || entry->account() != account) {
                account = entry->account();
                currency = account ? account->currency() : nullptr;
                looked = true;
            }
            const double amount = converted(entry->amount(), currency.get(), documentCurrency);
            if (flags & TLMAccountEntry::ClearedFlag)
                sums.cleared += amount;
            if (flags & TLMAccountEntry::DebitFlag)
                sums.debits += amount;
            if (flags & TLMAccountEntry::DepositFlag)
                sums.deposits += amount;
        }
    }
    return sums;
}

// The entry that `better` prefers to every other, the first met among equals; null for none.
template <typename Better> std::shared_ptr<TLMAccountEntry> bestEntry(const EntryLists &lists, Better better)
{
    std::shared_ptr<TLMAccountEntry> best;
    for (const auto &list : lists) {
        for (const auto &entry : list) {
            if (!best || better(*entry, *best))
                best = entry;
        }
    }
    return best;
}

} // namespace

bool TLMAccountsDocument::isAllAccountsMember(const TLMAccount &account)
{
    return account.authenticated() && !account.excludedFromAllAccounts();
}

const QList<TLMAccountEntryList> &TLMAccountsDocument::allAccountsLists()
{
    if (!m_allAccountsLists) {
        EntryLists lists;
        for (const auto &account : std::as_const(m_accounts)) {
            if (!isAllAccountsMember(*account))
                continue;
            lists.push_back(account->entries());
            for (const auto &folder : account->folders())
                lists.push_back(std::as_const(folder->entries()));
        }
        m_allAccountsLists = std::move(lists);
    }
    return *m_allAccountsLists;
}

TLMAccountEntryList TLMAccountsDocument::allAccountsEntries()
{
    if (!m_allAccountsEntriesJoined) {
        const EntryLists &lists = allAccountsLists();
        qsizetype count = 0;
        for (const auto &list : lists)
            count += list.size();
        TLMAccountEntryList joined;
        joined.reserve(count);
        for (const auto &list : lists)
            joined.append(list);
        m_allAccountsEntries = std::move(joined);
        m_allAccountsEntriesJoined = true;
    }
    return m_allAccountsEntries;
}

void TLMAccountsDocument::resetAllAccountsEntries()
{
    m_allAccountsLists.reset();
    m_allAccountsEntries = {};
    m_allAccountsEntriesJoined = false;
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::entryWithIdee(const QVUIID &idee)
{
    for (const auto &list : allAccountsLists()) {
        for (const auto &entry : list) {
            if (QVUIIDEqual(entry->idee(), idee))
                return entry;
        }
    }
    return nullptr;
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::allAccountsFirstEntry()
{
    return bestEntry(allAccountsLists(),
                     [](const TLMAccountEntry &a, const TLMAccountEntry &b) { return a.date() < b.date(); });
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::allAccountsLastEntry()
{
    return bestEntry(allAccountsLists(),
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
    const EntrySums sums = entrySums(allAccountsLists(), *currency());
    return QVRoundToCents(allAccountsStartingBalance() + sums.cleared);
}

double TLMAccountsDocument::allAccountsUnresolvedBalance()
{
    return QVRoundToCents(allAccountsBalance() - allAccountsResolvedBalance());
}

double TLMAccountsDocument::allAccountsDebitsTotal()
{
    return QVRoundToCents(entrySums(allAccountsLists(), *currency()).debits);
}

double TLMAccountsDocument::allAccountsDepositsTotal()
{
    return QVRoundToCents(entrySums(allAccountsLists(), *currency()).deposits);
}

TLMAccountsDocument::AllAccountsTotals TLMAccountsDocument::allAccountsTotals()
{
    AllAccountsTotals totals;
    totals.balance = allAccountsBalance();
    totals.todaysBalance = allAccountsTodaysBalance();
    totals.startingBalance = allAccountsStartingBalance();
    const EntrySums sums = entrySums(allAccountsLists(), *currency());
    totals.resolvedBalance = QVRoundToCents(totals.startingBalance + sums.cleared);
    totals.unresolvedBalance = QVRoundToCents(totals.balance - totals.resolvedBalance);
    totals.debitsTotal = QVRoundToCents(sums.debits);
    totals.depositsTotal = QVRoundToCents(sums.deposits);
    return totals;
}
