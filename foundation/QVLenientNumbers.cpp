/*
 * Reads a leading integer and ignores what follows, so " -12abc" gives -12.
 */
#include "foundation/QVLenientNumbers.h"

int32_t QVLenientIntValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        value = value * 10 + text.at(i).digitValue();
        // Stopping here keeps the next multiplication within int64_t; the remaining digits of such
        // a number are dropped.
        if (value > INT64_MAX / 100)
            break;
    }
    return int32_t(uint32_t(uint64_t(negative ? -value : value)));
}
