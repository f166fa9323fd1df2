// The amount line of a check: the whole units in words and the cents as a fraction of 100
// ("One Thousand Two Hundred & 05/100"), or, when the user default "expandedAmountsStyleTest" is
// non-zero, in pounds and pence ("Twelve Pounds and Fifty Pence Only"), in the user's locale.
#pragma once

#include <QString>

// A negative amount is written as its magnitude. An amount that cannot be written in words (not
// finite, or 10^15 and above) gives the null text: a check must never carry a guess in words.
QString TLMAmountInWords(double amount);
