// Conversions between QString and ICU's UnicodeString; both hold UTF-16, so nothing is re-encoded.
#pragma once

#include <QString>

#include <unicode/unistr.h>

inline icu::UnicodeString QVICUStringFromQString(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

inline QString QVQStringFromICUString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}
