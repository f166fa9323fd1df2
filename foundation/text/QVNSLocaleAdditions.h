// The currency settings the program offers for new currencies: the user's own number settings
// (on Linux, the LC_MONETARY locale) combined with the language the user reads.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariantMap>

namespace QVNSLocaleAdditions {

// The first language the user reads ("fr", "de-CH"): the first of LANGUAGE, else the locale's.
QString preferredLanguage();

// Nine keys: "language", "country", "localeIdentifier", "currency", "currencySymbol",
// "currencyDescription", "currencyGroupingSeparator", "currencyDecimalSeparator",
// "currencySymbolPrecedesAmounts".
QVariantMap preferredLocaleCurrencySettings();

// The same from given inputs: the current locale, the first preferred language ("fr", "de-CH")
// and the user's monetary separators (empty when the user set none).
QVariantMap preferredLocaleCurrencySettings(const QLocale &current, const QString &preferredLanguage,
                                            const QString &userGroupingSeparator,
                                            const QString &userDecimalSeparator);

// The long name of a currency code in the language of a locale ("US Dollar" for "USD" in "en_US");
// empty when the locale data has no name for the code.
QString displayNameForCurrencyCode(const QString &code, const QString &localeIdentifier);

// True when the number format ends with the digit 0, that is the currency sign stands in front.
bool currencySymbolPrecedesAmountInFormat(const QString &format);

} // namespace QVNSLocaleAdditions
