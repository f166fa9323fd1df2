// The account's two quick filters: the stored settings of the register or of the reconcile list,
// with the dates of the account's first and last entry.
#include "model/accounts/TLMAccountRegister.h"

#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"

#include <algorithm>

std::shared_ptr<TLMFilter> TLMAccount::filterForViewType(int32_t viewType)
{
    const TLMQuickFilterSettings settings =
        viewType == 2
            ? TLMQuickFilterSettings{m_reconcileFilterType,           m_reconcileFilterData,
                                     m_reconcileResolvedFilterType,   m_reconcileTaxDeductibleFilterType,
                                     m_reconcileReconciledFilterType, m_reconcileDateFilterType,
                                     m_reconcileDateFilterStartDate,  m_reconcileDateFilterEndDate}
            : TLMQuickFilterSettings{m_entryFilterType,           m_entryFilterData,
                                     m_entryResolvedFilterType,   m_entryTaxDeductibleFilterType,
                                     m_entryReconciledFilterType, m_entryDateFilterType,
                                     m_entryDateFilterStartDate,  m_entryDateFilterEndDate};
    std::optional<TLMQuickFilterEntryDates> entryDates;
    // Only the two types that need them ask for the first entry's date (the earliest) and the last
    // entry's (the latest).
    if (settings.dateFilterType == 20 || settings.dateFilterType == 60)
        if (const auto dates = firstAndLastEntryDates())
            entryDates = TLMQuickFilterEntryDates{dates->first, dates->second};
    return TLMQuickFilterMake(settings, entryDates, false);
}

TLMAccountEntryList TLMAccount::filteredEntries(const std::shared_ptr<TLMFilter> &quickFilter)
{
    // The register's filter mostly keeps every entry of the account, whose dates it spans, folders'
    // entries among them: the list then stands as it is, without asking the filter about each
    // entry. A missing entry, which the filter leaves out, is looked for still.
    const auto filtered = [this, &quickFilter](const TLMAccountEntryList &list) {
        const auto dates = list.isEmpty() ? std::nullopt : firstAndLastEntryDates();
        const bool keepsEvery =
            dates && TLMQuickFilterKeepsEveryEntry(*quickFilter, dates->first, dates->second) &&
            std::none_of(list.cbegin(), list.cend(), [](const auto &entry) { return !entry; });
        return keepsEvery ? list : quickFilter->filterEntries(list);
    };
    if (TLMAccountFolder *const *folder = std::get_if<TLMAccountFolder *>(&m_subAccount); folder && *folder)
        return filtered((*folder)->entries());
    TLMAccountEntryList shown = filtered(entries());
    if (TLMFilter *const *smartFolder = std::get_if<TLMFilter *>(&m_subAccount); smartFolder && *smartFolder)
        shown = (*smartFolder)->filterEntries(shown);
    return shown;
}
