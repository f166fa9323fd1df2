// The All Accounts view's quick filter: the document's eight stored settings made into a filter by
// the one builder every list uses, with the dates of the first and last All Accounts entries.
#include "store/TLMAccountsDocument.h"

#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"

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
    // Only the two ranges that start (or end) at an entry walk the entries.
    if (settings.dateFilterType == 20 || settings.dateFilterType == 60) {
        if (const auto first = allAccountsFirstEntry())
            entryDates = TLMQuickFilterEntryDates{first->date(), allAccountsLastEntry()->date()};
    }
    return TLMQuickFilterMake(settings, entryDates, true);
}
