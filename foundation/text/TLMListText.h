// Lists of names as English-style enumerations ("a, b, and c"), and the phrases that describe
// repeat rules by their sets of days, weekdays and months.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// "" for no strings, the one string alone, else "a, b, and c" (a comma before "and" also for two).
QString TLMJoinStringsWithAnd(const QStringList &strings);

// The localized ordinal "1st" to "31st" of a number from 1 to 31; the empty text for any other.
QString TLMOrdinalText(int number);
// The ordinals "1st" to "31st" of the set bits (bit 0 = "1st"), as a list ("1st, 2nd and 3rd").
QString TLMOrdinalDaysPhrase(uint32_t dayMask);
// Ordinals "1st" to "13th" (bits 0-12) and "last" (bit 15) of the first mask, a space, then the days
// of the second: bits 0-6 the weekday names from Sunday, 7 "day", 8 "weekday", 9 "weekend day".
QString TLMOrdinalWeekdaysPhrase(uint32_t ordinalMask, uint32_t dayMask);
// The month names of the set bits (bit 0 = January), as a list.
QString TLMMonthsPhrase(uint32_t monthMask);
