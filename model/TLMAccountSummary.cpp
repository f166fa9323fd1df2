/*
 * Starts a summary with a null identifier and the current time; keeps names non-null.
 */
#include "model/TLMAccountSummary.h"

#include "foundation/dates/QVClock.h"

TLMAccountSummary::TLMAccountSummary()
    : m_idee(QVUIIDNull()), m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
}

void TLMAccountSummary::setName(const QString &name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
}
