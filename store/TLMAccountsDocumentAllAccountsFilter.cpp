// The All Accounts view's quick filter: the document's eight stored settings made into a filter by
// the one builder every list uses, with the dates of the first and last All Accounts entries.
#include "store/TLMAccountsDocument.h"

#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMEntryBalanceRevision.h"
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
        // One walk finds both dates; they hold until the lists are dropped or an entry changes.
        const QList<TLMAccountEntryList> &lists = allAccountsLists();
        const uint64_t revision = TLMEntryBalanceRevision();
        if (!m_allAccountsDates || m_allAccountsDates->revision != revision) {
            std::optional<TLMQuickFilterEntryDates> dates;
            for (const auto &list : lists)
                for (const auto &entry : list) {
                    const int32_t date = entry->date();
                    if (!dates)
                        dates = TLMQuickFilterEntryDates{date, date};
                    else if (date < dates->first)
                        dates->first = date;
                    else if (date > dates->last)
                        dates->last = date;
                }
            m_allAccountsDates.reset();
            if (dates)
                m_allAccountsDates = AllAccountsDates{revision, dates->first, dates->last};
            else
                return TLMQuickFilterMake(settings, std::nullopt, true);
        }
        entryDates = TLMQuickFilterEntryDates{m_allAccountsDates->first, m_allAccountsDates->last};
    }
    return TLMQuickFilterMake(settings, entryDates, true);
}
