// Reducing a locale's date pattern to its day, month and year tokens in the locale's order, for
// reading typed and imported dates, and reading a month from a number or a name.
#pragma once

#include <QString>

#include <cstdint>

// The pattern's day, month (M or L) and year (y, Y or u) in its order, as the given tokens (null
// ones are "d", "M" and "yy"), joined by the pattern's first character that is neither a letter
// nor a digit ("/" when there is none): "d. MMMM y" gives "d.M.yy".
QString TLMDateFormatWithTokens(const QString &pattern, const QString &dayToken, const QString &monthToken,
                                const QString &yearToken);
QString TLMNormalizedDateFormat(const QString &pattern);
QString TLMNormalizedDateFormatTwin(const QString &pattern);

// As TLMDateFormatWithTokens, but the separator is the whole first run of punctuation and spaces
// (". " in "d. MMMM y") unless one is given, and a null token keeps the pattern's own letters
// ("MMMM").
QString QVDateFormatWithComponentTokens(const QString &pattern, const QString &dayToken,
                                        const QString &monthToken, const QString &yearToken,
                                        const QString &separator);
QString QVNormalizedDateFormat(const QString &pattern);
QString QVNormalizedDateFormatTwin(const QString &pattern);

// 1-12 from a number or a short or full month name of the user's locale (ignoring case); 0 else.
// The names are those of the locale in use at the first call.
[[nodiscard]] int32_t QVMonthNumberFromString(const QString &text);
