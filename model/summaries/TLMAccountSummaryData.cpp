/*
 * Starts a period on today's date and answers questions about its entries by walking the groups
 * afresh on each call.
 */
#include "model/summaries/TLMAccountSummaryData.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

#include <algorithm>
#include <vector>

// Copying the start reads the clock once, so both dates agree even around midnight; m_startDate
// must stay declared before m_endDate.
TLMAccountSummarySubtotalPeriod::TLMAccountSummarySubtotalPeriod()
    : m_startDate(QVNSDateAdditions::dateNumber(QVCurrentDate())), m_endDate(m_startDate)
{
}

QList<std::shared_ptr<TLMAccountEntry>> TLMAccountSummarySubtotalPeriod::entries() const
{
    QList<std::shared_ptr<TLMAccountEntry>> all;
    for (const auto &group : m_entryGroups)
        all.append(group->entries());
    return all;
}

qsizetype TLMAccountSummarySubtotalPeriod::numberOfEntries() const
{
    std::vector<QVUIID> identifiers;
    for (const auto &group : m_entryGroups) {
        for (const auto &entry : group->entries())
            identifiers.push_back(entry->idee());
    }
    const auto before = [](const QVUIID &a, const QVUIID &b) {
        return a.creator != b.creator ? a.creator < b.creator : a.number < b.number;
    };
    // std::unique drops only equal neighbours, so the sort must come first: A, B, A becomes A, A,
    // B and counts as 2.
    std::sort(identifiers.begin(), identifiers.end(), before);
    return std::unique(identifiers.begin(), identifiers.end()) - identifiers.begin();
}

std::shared_ptr<TLMAccountSummarySubtotalPeriodEntryGroup>
TLMAccountSummarySubtotalPeriod::entryGroupWithName(const QString &name) const
{
    for (const auto &group : m_entryGroups) {
        if (group->name().compare(name, Qt::CaseInsensitive) == 0)
            return group;
    }
    return nullptr;
}
