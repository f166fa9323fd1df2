// The comparators that sort lists of accounts: by name as people read names, by identifier and by
// balance. Each answers -1 when this account comes first, 1 when it comes after, 0 when equal.
#include "model/accounts/TLMAccount.h"

#include "platform/QVLocalizedStandardCompare.h"

namespace {

int compareValues(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int TLMAccount::nameIsGreaterThan(const TLMAccount &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(m_name, other.m_name);
}

int TLMAccount::nameIsGreaterThan_Reversed(const TLMAccount &other) const
{
    return -nameIsGreaterThan(other);
}

int TLMAccount::ideeIsGreaterThan(const TLMAccount &other) const
{
    // QVUIIDCompare orders identifiers from the greatest down.
    return -QVUIIDCompare(m_idee, other.m_idee);
}

int TLMAccount::ideeIsGreaterThan_Reversed(const TLMAccount &other) const
{
    return QVUIIDCompare(m_idee, other.m_idee);
}

int TLMAccount::balanceIsGreaterThan(const TLMAccount &other) const
{
    return compareValues(balance(), other.balance());
}

int TLMAccount::balanceIsGreaterThan_Reversed(const TLMAccount &other) const
{
    return -balanceIsGreaterThan(other);
}
