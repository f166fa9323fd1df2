// The account's two quick filters: the stored settings of the register or of the reconcile list,
// with the dates of the account's first and last entry.
#include "model/accounts/TLMAccountRegister.h"

#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"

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
    if (TLMAccountFolder *const *folder = std::get_if<TLMAccountFolder *>(&m_subAccount); folder && *folder)
        return quickFilter->filterEntries((*folder)->entries());
    TLMAccountEntryList shown = quickFilter->filterEntries(entries());
    if (TLMFilter *const *smartFolder = std::get_if<TLMFilter *>(&m_subAccount); smartFolder && *smartFolder)
        shown = (*smartFolder)->filterEntries(shown);
    return shown;
}
