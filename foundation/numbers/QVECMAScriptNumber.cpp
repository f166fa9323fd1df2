/*
 * Formats a double by ECMAScript's rules and wraps one to 32 bits. The formatter settles NaN,
 * zero, sign and infinity first, then splits the shortest digits from their exponent and places
 * the point by magnitude. The two functions share no state.
 */
#include "foundation/numbers/QVECMAScriptNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

QString QVECMAScriptNumberToString(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (value == 0)
        return QStringLiteral("0"); // both zeros
    if (value < 0)
        return QLatin1Char('-') + QVECMAScriptNumberToString(-value);
    if (std::isinf(value))
        return QStringLiteral("Infinity");

    // The shortest round-trip digits, in the form d.ddde±x.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    if (digits.size() > 1)
        digits.erase(1, 1); // the decimal point
    const int k = int(digits.size());
    // 1234.5 prints as 1.2345e+03, so digits is 12345, k is 5, n is 4, and the point goes after
    // the fourth digit.
    const int n = std::atoi(scientific.c_str() + e + 1) + 1; // value = 0.digits × 10^n

    std::string text;
    if (k <= n && n <= 21) {
        text = digits + std::string(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, size_t(n)) + '.' + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        // 1e-6 has n = -5 and gives 0.000001; 1e-7 has n = -6 and falls through to the exponent
        // form.
        text = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        const int exponent = n - 1;
        text = digits.substr(0, 1);
        if (k > 1)
            text += '.' + digits.substr(1);
        text += 'e';
        text += exponent < 0 ? '-' : '+';
        text += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

int32_t QVECMAScriptToInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    // fmod keeps the sign of its first operand, so -1 stays -1 here and becomes 4294967295 below,
    // which the final cast reads as -1.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return int32_t(uint32_t(wrapped));
}
