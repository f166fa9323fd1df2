// The text form that ECMAScript gives a number (Number::toString): the shortest digits that read
// back as the same double, in plain or exponent notation by the language's own thresholds.
// Results of typed arithmetic are shown this way: 0.30000000000000004, 1e+21, Infinity, NaN.
#pragma once

#include <QString>

#include <cstdint>

QString QVECMAScriptNumberToString(double value);

// ECMAScript ToInt32: truncated, wrapped modulo 2^32 into the signed range; NaN and infinities give 0.
int32_t QVECMAScriptToInt32(double value);
