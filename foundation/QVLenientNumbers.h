// The platform's lenient reading of a number at the start of a text, as stored texts (identifier
// strings, version strings) are read: leading white space, an optional sign, the leading digits.
#pragma once

#include <QString>

#include <cstdint>

// 0 when the text does not start with digits; values beyond 32 bits wrap, as a C int conversion
// would.
int32_t QVLenientIntValue(const QString &text);
