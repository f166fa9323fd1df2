// Rounding to cents and small numeric helpers. Every amount the model stores or shows passes
// through QVRoundToCents; its exact double arithmetic is part of the stored data.
#pragma once

#include <QString>

#include <cstdint>

// Rounds to cents, halves away from zero: offset by ±0.005, times 100, truncated, times 0.01.
// A value that is not finite, or too large for cents to fit in 64 bits, is answered unchanged.
double QVRoundToCents(double value);

// The value's decimal rounded to `places` decimals (negative: to tens, hundreds…), halves away
// from zero, as the double nearest that decimal. The decimal is the shortest text that reads back
// as the same double, the number as it was written: 1.005 gives 1.01, where rounding the double
// itself (1.00499999999999989…) would give 1.00. A value that is not finite is answered unchanged.
double QVRoundDecimalToPlaces(double value, int32_t places);

// The multiple of `step` nearest to `value`, halves away from zero. Steps 0 and 1 (and -1) answer
// the value; a negative step counts as its magnitude.
int64_t QVRoundToNearestMultiple(int64_t value, int64_t step);
int64_t QVRoundUpToMultiple(int64_t value, int64_t step);
int64_t QVRoundDownToMultiple(int64_t value, int64_t step);

// The hexadecimal number at the start of the text (white space and "0x" allowed); 0 when none.
uint64_t QVHexStringToUInt64(const QString &text);

double QVZeroIfNegligible(double value);
double QVTruncateToDecimals(int32_t places, double value);
double QVFloatRemainder(double a, double m);
