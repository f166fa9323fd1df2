// The platform's lenient reading of a number at the start of a text: leading white space, an
// optional sign, then as many digits as follow; no number reads as 0. Used where typed or imported
// text is read as a number without complaint.
#pragma once

#include <QString>

#include <cstdint>

// Saturates at the 32-bit limits.
int32_t QVLenientIntValue(const QString &text);
int64_t QVLenientLongLongValue(const QString &text);
// Decimal point "." whatever the locale, with an optional exponent.
double QVLenientDoubleValue(const QString &text);
