/*
 * Copies an entry for display in a group, and keeps group names non-null so that a group without a
 * name still compares as empty text.
 */
#include "model/summaries/TLMAccountSummarySubtotalPeriodEntryGroup.h"

#include "platform/QVLocalizedStandardCompare.h"

TLMAccountSummarySubtotalPeriodEntryGroupEntry::TLMAccountSummarySubtotalPeriodEntryGroupEntry(
    const TLMAccountEntry &entry)
{
    initWithEntry(entry);
}

void TLMAccountSummarySubtotalPeriodEntryGroup::setName(const QString &name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
}

int TLMAccountSummarySubtotalPeriodEntryGroup::nameIsGreaterThan(
    const TLMAccountSummarySubtotalPeriodEntryGroup &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(m_name, other.m_name);
}
