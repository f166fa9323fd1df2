// The values a summary derives from its inputs: its accounts' currency and starting balances, its
// entries by kind and date, the balance table of its last computation, and its text filter.
#include "model/summaries/TLMAccountSummaryDerivedValues.h"

#include "foundation/numbers/QVNumeric.h"
#include "model/currencies/TLMCurrency.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <algorithm>

namespace {

// The entry whose date `better` prefers over every other; the first listed among equal dates.
template <typename Better>
std::shared_ptr<TLMAccountEntry> entryWithExtremeDate(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                                                      Better better)
{
    // Nulls are passed over, so the result is null only if the list has no real entry. Callers
    // pass strict comparisons; with `<=` the last of several equal dates would win.
    std::shared_ptr<TLMAccountEntry> found;
    for (const auto &entry : entries) {
        if (entry && (!found || better(entry->date(), found->date())))
            found = entry;
    }
    return found;
}

} // namespace

// A single account gives its own currency, several give that of the first account's controller,
// and the remaining cases get a new default one. The result can still be null, which
// startingBalance() and amountInCurrency() test for.
std::shared_ptr<TLMCurrency> TLMAccountSummary::currency() const
{
    if (m_accounts.size() == 1 && m_accounts.first())
        return m_accounts.first()->currency();
    if (m_accounts.size() > 1 && m_accounts.first() && m_accounts.first()->accountsController())
        return m_accounts.first()->accountsController()->currency();
    return std::make_shared<TLMCurrency>();
}

// Keeps the order of m_entries and leaves out nulls, so callers may dereference what they get.
QList<std::shared_ptr<TLMAccountEntry>> TLMAccountSummary::debits() const
{
    QList<std::shared_ptr<TLMAccountEntry>> found;
    std::copy_if(m_entries.cbegin(), m_entries.cend(), std::back_inserter(found),
                 [](const auto &entry) { return entry && entry->isDebit(); });
    return found;
}

QList<std::shared_ptr<TLMAccountEntry>> TLMAccountSummary::deposits() const
{
    QList<std::shared_ptr<TLMAccountEntry>> found;
    std::copy_if(m_entries.cbegin(), m_entries.cend(), std::back_inserter(found),
                 [](const auto &entry) { return entry && entry->isDeposit(); });
    return found;
}

std::shared_ptr<TLMAccountEntry> TLMAccountSummary::firstEntry() const
{
    return entryWithExtremeDate(m_entries, [](int32_t date, int32_t found) { return date < found; });
}

std::shared_ptr<TLMAccountEntry> TLMAccountSummary::lastEntry() const
{
    return entryWithExtremeDate(m_entries, [](int32_t date, int32_t found) { return date > found; });
}

// Each account is converted on its own before adding, since the accounts may differ in currency;
// the sum is then rounded once.
double TLMAccountSummary::startingBalance() const
{
    if (m_accounts.isEmpty())
        return 0;
    const std::shared_ptr<TLMCurrency> into = currency();
    double balance = 0;
    for (const TLMAccount *account : m_accounts) {
        if (!account)
            continue;
        // A document that answers no currency converts nothing rather than failing.
        balance += account->currency() && into
                       ? account->currency()->convertAmount(account->startingBalance(), *into)
                       : account->startingBalance();
    }
    return QVRoundToCents(balance);
}

// Carries the balance of the last row passed until `stop` accepts a row's date, so a date between
// two rows gets the earlier row's balance. This needs the table in date order. With no row passed,
// the starting balance is the answer.
template <typename Stop> double TLMAccountSummary::runningBalance(Stop stop) const
{
    double balance = startingBalance();
    for (const TLMAccountSummaryBalanceEntry &row : m_balanceEntries) {
        if (stop(row.date()))
            return balance;
        balance = row.balance();
    }
    return balance;
}

// With a starting balance of 100 and rows (20240301, 75) and (20240305, 95), asking for 20240305
// gives 75 and asking for 20240301 gives 100.
double TLMAccountSummary::runningBalanceBeforeDate(int32_t date) const
{
    return runningBalance([date](int32_t rowDate) { return rowDate >= date; });
}

// With the same rows, 20240305 gives 95 and 20240303 gives 75: the day asked for is included.
double TLMAccountSummary::runningBalanceThroughDate(int32_t date) const
{
    return runningBalance([date](int32_t rowDate) { return rowDate > date; });
}

// Turns the summary's filter type and text into one condition. The type picks only the field to
// search; the test is "contains" for all of them.
std::shared_ptr<TLMFilterCondition> TLMAccountSummary::filterCondition() const
{
    int32_t category;
    switch (m_filterType) {
    case FilterGeneral:
        category = TLMFilterConditionCategoryGeneral;
        break;
    case FilterEntryType:
        category = TLMFilterConditionCategoryType;
        break;
    case FilterDescription:
        category = TLMFilterConditionCategoryDescription;
        break;
    case FilterToFrom:
        category = TLMFilterConditionCategoryToFrom;
        break;
    case FilterCategory:
        category = TLMFilterConditionCategoryCategory;
        break;
    case FilterNotes:
        category = TLMFilterConditionCategoryNotes;
        break;
    // A type not listed above has no field to search, so there is no condition to return.
    default:
        return nullptr;
    }
    return std::make_shared<TLMFilterCondition>(category, TLMFilterConditionQualifierContain,
                                                TLMFilterConditionLogicIs, m_filterData);
}

// Hands back the comparison's int result, not a yes or no as the name suggests.
int TLMAccountSummary::nameIsGreaterThan(const TLMAccountSummary &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(m_name, other.m_name);
}
