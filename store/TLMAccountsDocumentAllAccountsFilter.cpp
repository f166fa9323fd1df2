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
    // Only the two ranges that start (or end) at an entry ask for the entries' dates.
    if (settings.dateFilterType == 20 || settings.dateFilterType == 60)
        if (const auto dates = allAccountsFirstAndLastEntryDates())
            entryDates = TLMQuickFilterEntryDates{dates->first, dates->second};
    return TLMQuickFilterMake(settings, entryDates, true);
}

std::optional<std::pair<int32_t, int32_t>> TLMAccountsDocument::allAccountsFirstAndLastEntryDates()
{
    // One walk finds both dates; they hold until the lists are dropped or an entry changes.
    const QList<TLMAccountEntryList> &lists = allAccountsLists();
    const uint64_t revision = TLMEntryBalanceRevision();
    if (!m_allAccountsDates || m_allAccountsDates->revision != revision) {
        m_allAccountsDates.reset();
        std::optional<std::pair<int32_t, int32_t>> dates;
        for (const auto &list : lists)
            for (const auto &entry : list) {
                if (!entry)
                    continue;
                const int32_t date = entry->date();
                if (!dates)
                    dates = std::pair(date, date);
                else if (date < dates->first)
                    dates->first = date;
                else if (date > dates->second)
                    dates->second = date;
            }
        if (!dates)
            return std::nullopt;
        m_allAccountsDates = AllAccountsDates{revision, dates->first, dates->second};
    }
    return std::pair(m_allAccountsDates->first, m_allAccountsDates->last);
}
