// Rounding to cents, decimal rounding, rounding to multiples and the small numeric helpers.

#include "foundation/numbers/QVNumeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

double QVRoundToCents(double value)
{
    // The order of operations is the stored data's: offset, scale, truncate, multiply by 0.01.
    const double offset = value < 0 ? value + -0.005 : value + 0.005;
    const double scaled = offset * 100.0;
    // From 2^50 cents on (about 11 trillion) a double no longer holds cents well enough for a
    // second rounding to give the first one's answer: such a value is its own rounding, so that a
    // record read back from what it wrote keeps its amount. This also keeps the truncation below
    // inside int64.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p50)
        return value;
    const auto cents = static_cast<int64_t>(scaled);
    return static_cast<double>(cents) * 0.01;
}

double QVRoundDecimalToPlaces(double value, int32_t places)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // The shortest digits that read back as the value, as d.ddd…e±x.
    char scientific[64];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific - 1, std::fabs(value),
                                       std::chars_format::scientific);
    *written.ptr = '\0';
    const char *exponentMark = std::strchr(scientific, 'e');
    std::string digits(static_cast<const char *>(scientific), exponentMark);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // The digits kept are those down to the last decimal place; the next one decides the rounding.
    const int64_t kept = int64_t(std::atoi(exponentMark + 1)) + places + 1;
    if (kept >= int64_t(digits.size()))
        return value;
    if (kept < 0)
        return 0.0;
    const bool up = digits[size_t(kept)] >= '5';
    digits.resize(size_t(kept));
    if (up) {
        auto digit = digits.rbegin();
        for (; digit != digits.rend() && *digit == '9'; ++digit)
            *digit = '0';
        if (digit == digits.rend())
            digits.insert(digits.begin(), '1');
        else
            ++*digit;
    }
    if (digits.empty())
        return 0.0;
    // The kept digits count units of the last place: read them back with that exponent.
    const std::string decimal = digits + 'e' + std::to_string(-int64_t(places));
    double rounded = 0;
    if (std::from_chars(decimal.data(), decimal.data() + decimal.size(), rounded).ec != std::errc())
        return value;
    return value < 0 ? -rounded : rounded;
}

namespace {

// a + b clamped to the int64 range, so that values near the ends cannot overflow.
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return result;
}

int64_t magnitude(int64_t step)
{
    if (step == std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::max();
    return step < 0 ? -step : step;
}

} // namespace

int64_t QVRoundToNearestMultiple(int64_t value, int64_t step)
{
    step = magnitude(step);
    if (step <= 1)
        return value;
    const int64_t half = step / 2;
    const int64_t t = value >= 0 ? saturatingAdd(value, half) : saturatingAdd(value, -half);
    return t - (t % step);
}

int64_t QVRoundUpToMultiple(int64_t value, int64_t step)
{
    step = magnitude(step);
    if (step <= 1)
        return value;
    if (value >= 0) {
        const int64_t t = saturatingAdd(value, step - 1);
        return t - (t % step);
    }
    return value - (value % step);
}

int64_t QVRoundDownToMultiple(int64_t value, int64_t step)
{
    step = magnitude(step);
    if (step <= 1)
        return value;
    if (value >= 0)
        return value - (value % step);
    const int64_t t = saturatingAdd(value, -(step - 1));
    return t - (t % step);
}

uint64_t QVHexStringToUInt64(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')))
        i += 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(text.at(i).toLower());
        if (digit < 0)
            break;
        // Past 64 bits the scanner answers the largest value.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4))
            return std::numeric_limits<uint64_t>::max();
        value = (value << 4) | uint64_t(digit);
    }
    return value;
}

double QVZeroIfNegligible(double value)
{
    return (value > -0.001 && value < 0.001) ? 0.0 : value;
}

double QVTruncateToDecimals(int32_t places, double value)
{
    const double p = std::trunc(std::pow(10.0, places));
    if (p == 0.0 || !std::isfinite(p))
        return value;
    return std::trunc(value * p) / p;
}

double QVFloatRemainder(double a, double m)
{
    const double quotient = a / m;
    return (quotient - std::trunc(quotient)) * m;
}
