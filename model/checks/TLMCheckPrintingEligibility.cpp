/*
 * Decides whether a list of entries holds at least one that can be printed as a check. Both list
 * functions stop at the first match, skip null pointers and answer false for an empty list.
 */
#include "model/checks/TLMCheckPrintingEligibility.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "model/entries/TLMAccountEntry.h"

#include <algorithm>

namespace TLMCheckPrintingEligibility {

bool isPrintableCheck(const TLMAccountEntry &entry)
{
    return entry.isDebit() && !entry.isVoid() && entry.amount() != 0;
}

bool canPrintChecks(const QList<std::shared_ptr<TLMAccountEntry>> &entries, const QDateTime &now)
{
    // Worked out once, before the search, so that every entry is held against the same day.
    const int32_t cutoff =
        QVNSDateAdditions::dateNumber(QVNSDateAdditions::dateByAddingYears(now, {.months = -12}));
    return std::any_of(entries.begin(), entries.end(),
                       [cutoff](const std::shared_ptr<TLMAccountEntry> &entry) {
                           // The null test must stay first, as the rest dereferences the entry.
                           return entry && entry->date() >= cutoff && isPrintableCheck(*entry);
                       });
}

bool canPrintChecksFromSelection(const QList<TLMAccountEntry *> &selectedEntries)
{
    return std::any_of(selectedEntries.begin(), selectedEntries.end(),
                       [](const TLMAccountEntry *entry) { return entry && isPrintableCheck(*entry); });
}

} // namespace TLMCheckPrintingEligibility
