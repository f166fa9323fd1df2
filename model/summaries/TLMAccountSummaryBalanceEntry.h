// One row of an account summary's balance table: a day that has entries and the balance of the
// summary's accounts at the end of that day. The computation builds the table in date order; the
// running-balance walks of the summary read it.
#pragma once

#include "foundation/numbers/QVNumeric.h"

#include <cstdint>

class TLMAccountSummaryBalanceEntry
{
public:
    TLMAccountSummaryBalanceEntry() = default;
    TLMAccountSummaryBalanceEntry(int32_t date, double balance) : m_date(date) { setBalance(balance); }

    // A date number.
    int32_t date() const { return m_date; }
    void setDate(int32_t date) { m_date = date; }
    double balance() const { return m_balance; }
    // Rounded to cents.
    void setBalance(double balance) { m_balance = QVRoundToCents(balance); }

private:
    int32_t m_date = 0;
    double m_balance = 0;
};
