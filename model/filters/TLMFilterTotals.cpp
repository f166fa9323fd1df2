// The totals of what a filter passes: the sum shown beside a smart folder, in the accounts' own
// currency or converted into the document's. Void entries are shown but add nothing; a split entry
// adds only its items that pass the filter.
#include "model/filters/TLMFilter.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"

namespace {

// The amount in the account's currency converted into `base`; unchanged when the account has none.
double converted(double amount, const TLMAccount *account, const TLMCurrency &base)
{
    const auto currency = account ? account->currency() : nullptr;
    return currency ? currency->convertAmount(amount, base) : amount;
}

} // namespace

double TLMFilter::total(const TLMFilterEntryList &entries, const TLMCurrency *base, bool onlyUpToToday) const
{
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    TLMFilterEntryList passing = filterEntries(entries);
    // Entries of one account stand together, so that each run is converted once.
    if (base)
        TLMSortEntries(passing, &TLMAccountEntry::accountIsGreaterThan);
    const TLMAccount *current = passing.isEmpty() || !passing.first() ? nullptr : passing.first()->account();
    double total = 0.0;
    double subtotal = 0.0;
    for (const auto &entry : passing) {
        if (!entry || entry->isVoid() || (onlyUpToToday && entry->date() > today))
            continue;
        if (base && entry->account() != current) {
            total += converted(subtotal, current, *base);
            current = entry->account();
            subtotal = 0.0;
        }
        if (entry->splitLineItems().isEmpty()) {
            subtotal += entry->amount();
            continue;
        }
        for (const auto &item : filterSplitLineItems(entry->splitLineItems()))
            subtotal += item->amount();
    }
    if (!base)
        total += subtotal;
    else if (subtotal != 0.0)
        total += converted(subtotal, current, *base);
    return QVRoundToCents(total);
}

double TLMFilter::filterAndTotalEntries(const TLMFilterEntryList &entries) const
{
    return total(entries, nullptr, false);
}

double TLMFilter::filterAndTotalEntries(const TLMFilterEntryList &entries, const TLMCurrency *base) const
{
    return total(entries, base, false);
}

double TLMFilter::filterAndTodaysTotalEntries(const TLMFilterEntryList &entries) const
{
    return total(entries, nullptr, true);
}

double TLMFilter::filterAndTodaysTotalEntries(const TLMFilterEntryList &entries,
                                              const TLMCurrency *base) const
{
    return total(entries, base, true);
}
