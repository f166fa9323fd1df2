// Lenient number reading.

#include "foundation/numbers/QVLenientNumbers.h"

#include <algorithm>
#include <limits>

namespace {

qsizetype skipSpace(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

} // namespace

int64_t QVLenientLongLongValue(const QString &text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Accumulated as a negative number, whose range is one larger, then flipped.
    int64_t value = 0;
    // The test keeps value * 10 - digit from passing the lowest int64. With -922337203685477580 so
    // far, a next digit of 8 lands exactly on the limit, while 9 saturates. Once there the value
    // is below every bound, so further digits leave it saturated.
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so a positive text that reached it answers the
    // largest int64 instead of being negated.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t QVLenientIntValue(const QString &text)
{
    // Clamped while still 64 bits wide, so the narrowing cannot wrap: "3000000000" gives
    // 2147483647.
    return int32_t(std::clamp<int64_t>(QVLenientLongLongValue(text), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

double QVLenientDoubleValue(const QString &text)
{
    const qsizetype start = skipSpace(text);
    qsizetype i = start;
    const auto isDigit = [&](qsizetype at) {
        return at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9');
    };
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    // Set by a digit on either side of the point, so ".5" is a number while "-" and "." answer 0.
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The exponent is taken only if a digit follows it, so "2e+" reads as 2 and "12e3x" as 12000.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype exponent = i + 1;
        if (exponent < text.size() &&
            (text[exponent] == QLatin1Char('-') || text[exponent] == QLatin1Char('+')))
            ++exponent;
        if (isDigit(exponent)) {
            i = exponent;
            while (isDigit(i))
                ++i;
        }
    }
    // Conversion can still fail on a well-formed number: "1e999" overflows and answers 0, not
    // infinity.
    bool ok = false;
    const double value = QStringView(text).sliced(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}
