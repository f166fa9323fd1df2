// The All Accounts view's quick filter: the document's eight stored settings made into a filter by
// the one builder every list uses, with the dates of the first and last All Accounts entries.
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"

#include <algorithm>

void TLMAccountsDocument::setAllAccountsFilterData(const QString &data)
{
    m_allAccountsFilterData = data.isNull() ? QStringLiteral("") : data;
}

std::shared_ptr<TLMFilter> TLMAccountsDocument::allAccountsFilter()
{
    const TLMQuickFilterSettings settings{
        m_allAccountsFilterType,           m_allAccountsFilterData,
        m_allAccountsResolvedFilterType,   m_allAccountsTaxDeductibleFilterType,
        m_allAccountsReconciledFilterType, m_allAccountsDateFilterType,
        m_allAccountsDateFilterStartDate,  m_allAccountsDateFilterEndDate};
    std::optional<TLMQuickFilterEntryDates> entryDates;
    // Only the two ranges that start (or end) at an entry ask for the entries' dates.
    if (settings.dateFilterType == 20 || settings.dateFilterType == 60)
        if (const auto dates = allAccountsFirstAndLastEntryDates())
            entryDates = TLMQuickFilterEntryDates{dates->first, dates->second};
    return TLMQuickFilterMake(settings, entryDates, true);
}

std::optional<std::pair<int32_t, int32_t>> TLMAccountsDocument::allAccountsFirstAndLastEntryDates()
{
    // Each member's balance walk keeps the first and last dates of its entries, its folders'
    // included, which are All Accounts' lists: no walk over every entry of the document.
    std::optional<std::pair<int32_t, int32_t>> dates;
    for (const auto &account : std::as_const(m_accounts)) {
        if (!isAllAccountsMember(*account))
            continue;
        if (const auto own = account->firstAndLastEntryDates())
            dates = dates ? std::pair(std::min(dates->first, own->first), std::max(dates->second, own->second))
                          : *own;
    }
    return dates;
}
