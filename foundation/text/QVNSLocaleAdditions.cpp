// Currency settings from ICU's locale data.

#include "foundation/text/QVNSLocaleAdditions.h"

#include "foundation/diagnostics/QVLog.h"

#include <QRegularExpression>

#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <tuple>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucurr.h>

namespace QVNSLocaleAdditions {

namespace {

// Both string types hold UTF-16 units, so the buffer and its length carry over without conversion.
// The characters are copied, so the result may outlive `text`.
QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

struct CurrencyFormat
{
    QString grouping;
    QString decimal;
    // The pattern for positive amounts, such as "¤#,##0.00" or "#,##0.00 ¤", where ¤ stands for
    // the currency symbol.
    QString positiveFormat;
};

// Writes to `format` only after the formatter has proved usable, so a false answer leaves the
// caller's fields as they were.
[[nodiscard]] bool currencyFormat(const QString &localeIdentifier, CurrencyFormat *format)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeIdentifier.toUtf8().constData());
    // The caller owns the formatter ICU makes, hence the smart pointer. The symbols read below
    // belong to that formatter and are copied out before it goes.
    std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createCurrencyInstance(locale, status));
    // Separator symbols and patterns exist only on the decimal subclass, so any other kind of
    // formatter counts as a failure.
    auto *decimalFormat = dynamic_cast<icu::DecimalFormat *>(formatter.get());
    if (U_FAILURE(status) || !decimalFormat)
        return false;
    const icu::DecimalFormatSymbols *symbols = decimalFormat->getDecimalFormatSymbols();
    // The monetary separators are asked for, not the plain number ones, because a locale may write
    // amounts differently from other numbers.
    format->grouping =
        fromIcu(symbols->getSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol));
    format->decimal = fromIcu(symbols->getSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol));
    icu::UnicodeString pattern;
    decimalFormat->toPattern(pattern);
    // A pattern may carry a negative form after a semicolon: "¤#,##0.00;(¤#,##0.00)" is cut to
    // "¤#,##0.00". Left in, its ending would mislead currencySymbolPrecedesAmountInFormat.
    format->positiveFormat = fromIcu(pattern).section(QLatin1Char(';'), 0, 0);
    return true;
}

[[nodiscard]] QString currencyName(const QString &code, const QString &localeIdentifier, UCurrNameStyle style)
{
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    // This local must live until the name has been copied: for a currency it has no entry for, ICU
    // answers the very pointer it was given.
    const std::u16string currency = code.toStdU16String();
    const UChar *name = ucurr_getName(currency.c_str(), localeIdentifier.toUtf8().constData(), style,
                                      &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || !name)
        return QString();
    return QString(reinterpret_cast<const QChar *>(name), length);
}

// The separators of the user's LC_MONETARY setting; empty under the C locale, which has none.
void userMonetarySeparators(QString *grouping, QString *decimal)
{
    // The empty name takes the setting from the environment, in a locale object of its own, so the
    // process-wide locale stays untouched. On failure the outputs are not written, and empty
    // separators later mean that the user has no setting.
    locale_t monetary = newlocale(LC_MONETARY_MASK, "", locale_t(nullptr));
    if (!monetary)
        return;
    *grouping = QString::fromUtf8(nl_langinfo_l(MON_THOUSANDS_SEP, monetary));
    *decimal = QString::fromUtf8(nl_langinfo_l(MON_DECIMAL_POINT, monetary));
    // The strings read above belong to the locale object, so they have to be converted before it
    // is freed.
    freelocale(monetary);
}

// A script subtag is four letters ("Hant", "Latn"); a region is two letters or three digits.
bool isScriptSubtag(const QString &subtag)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{4}$"));
    return pattern.match(subtag).hasMatch();
}

// Builds a map with the same keys as the regular result, so callers need not tell the two apart.
// Each text value falls back on its own: a locale with a known country but no currency keeps its
// country and gets "USD".
QVariantMap fallbackSettings(const QLocale &current, const QString &failure)
{
    QVLog(QStringLiteral("Exception in %s:  %@"), "preferredLocaleCurrencySettings", failure);
    auto orElse = [](const QString &value, const char *fallback) {
        return value.isEmpty() ? QString::fromUtf8(fallback) : value;
    };
    const QString language = orElse(QLocale::languageToCode(current.language()), "en");
    const QString country = orElse(QLocale::territoryToCode(current.territory()), "US");
    const QString identifier = orElse(current.name(), "en_US");
    const QString currency = orElse(current.currencySymbol(QLocale::CurrencyIsoCode), "USD");
    CurrencyFormat format;
    std::ignore = currencyFormat(identifier, &format); // a failure leaves it empty: the fields fall back
    const QVariantMap settings{
        {QStringLiteral("language"), language},
        {QStringLiteral("country"), country},
        {QStringLiteral("localeIdentifier"), identifier},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("currencySymbol"), orElse(current.currencySymbol(QLocale::CurrencySymbol), "$")},
        {QStringLiteral("currencyDescription"),
         orElse(currencyName(currency, identifier, UCURR_LONG_NAME), "US Dollar")},
        {QStringLiteral("currencyGroupingSeparator"), orElse(format.grouping, ",")},
        {QStringLiteral("currencyDecimalSeparator"), orElse(format.decimal, ".")},
        {QStringLiteral("currencySymbolPrecedesAmounts"),
         currencySymbolPrecedesAmountInFormat(format.positiveFormat)}};
    QStringList pairs;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        pairs.append(it.key() + QStringLiteral(" = ") + it.value().toString());
    QVLog(QStringLiteral("Returning %@"), pairs.join(QStringLiteral("; ")));
    return settings;
}

} // namespace

// LANGUAGE is a colon-separated list in order of preference, so "de:en" gives "de". When it is
// unset or begins with an empty entry, the first interface language of the default locale is used,
// or an empty text if there is none.
QString preferredLanguage()
{
    const QString preferred = qEnvironmentVariable("LANGUAGE").section(QLatin1Char(':'), 0, 0);
    return preferred.isEmpty() ? QLocale().uiLanguages().value(0) : preferred;
}

// Gathers what depends on the environment and passes it on, so the overload below works from its
// arguments and the locale data alone.
QVariantMap preferredLocaleCurrencySettings()
{
    QString grouping, decimal;
    userMonetarySeparators(&grouping, &decimal);
    return preferredLocaleCurrencySettings(QLocale(), preferredLanguage(), grouping, decimal);
}

QVariantMap preferredLocaleCurrencySettings(const QLocale &current, const QString &preferredLanguage,
                                            const QString &userGroupingSeparator,
                                            const QString &userDecimalSeparator)
{
    // These three codes make up the identifiers used below, so a single empty one leads to the
    // fallback.
    const QString country = QLocale::territoryToCode(current.territory());
    const QString currency = current.currencySymbol(QLocale::CurrencyIsoCode);
    const QString language = QLocale::languageToCode(current.language());
    if (country.isEmpty() || currency.isEmpty() || language.isEmpty())
        return fallbackSettings(current, QStringLiteral("the current locale has no country or currency"));

    // The base locale is the current one without the user's own settings; the preferred locale
    // speaks the user's language with the current country and currency.
    const QString base = language + QLatin1Char('_') + country;
    // The replacement works in place, hence the copy of the const argument. A name QLocale does
    // not recognise becomes the C locale, which the next steps take as "no usable language" and
    // answer with the current one.
    const QLocale preferredLocale(QString(preferredLanguage).replace(QLatin1Char('-'), QLatin1Char('_')));
    const QString preferredLanguageCode =
        preferredLanguage.isEmpty() || preferredLocale.language() == QLocale::C
            ? language
            : QLocale::languageToCode(preferredLocale.language());
    // A script the language names ("zh-Hant") stays with it: the country changes, the writing does not.
    QString script = preferredLanguage.section(QRegularExpression(QStringLiteral("[-_]")), 1, 1);
    // The second subtag may also be a region: "zh-Hant-TW" gives "Hant", which is kept, while
    // "de-DE" gives "DE", which is dropped.
    if (preferredLocale.language() == QLocale::C || !isScriptSubtag(script))
        script.clear();
    // With the country US, "zh-Hant" becomes "zh_Hant_US" and "de-DE" becomes "de_US".
    const QString preferred = preferredLanguageCode +
                              (script.isEmpty() ? QString() : QLatin1Char('_') + script) + QLatin1Char('_') +
                              country;
    CurrencyFormat baseFormat, preferredFormat;
    // The keyword makes ICU format for the current currency even where the country's default is
    // another. The base format goes without it, as only its separators are used.
    if (!currencyFormat(base, &baseFormat) ||
        !currencyFormat(preferred + QStringLiteral("@currency=") + currency, &preferredFormat))
        return fallbackSettings(current, QStringLiteral("no currency format for ") + preferred);
    const QString symbol = currencyName(currency, preferred, UCURR_SYMBOL_NAME);
    const QString description = currencyName(currency, preferred, UCURR_LONG_NAME);
    if (symbol.isEmpty() || description.isEmpty())
        return fallbackSettings(current, QStringLiteral("no currency names for ") + currency);

    // An empty user separator is replaced by the base one, so below it counts as not customised.
    const QString userGrouping =
        userGroupingSeparator.isEmpty() ? baseFormat.grouping : userGroupingSeparator;
    const QString userDecimal = userDecimalSeparator.isEmpty() ? baseFormat.decimal : userDecimalSeparator;
    // A separator equal to the base locale's is taken as a default and follows the preferred
    // language; a different one is the user's own and stays. With base en_US and preferred de_US,
    // a grouping of "," turns into ".", but "'" remains "'". Grouping and decimal are decided
    // separately.
    return {{QStringLiteral("language"), preferredLanguageCode},
            {QStringLiteral("country"), country},
            {QStringLiteral("localeIdentifier"), preferred},
            {QStringLiteral("currency"), currency},
            {QStringLiteral("currencySymbol"), symbol},
            {QStringLiteral("currencyDescription"), description},
            {QStringLiteral("currencyGroupingSeparator"),
             userGrouping == baseFormat.grouping ? preferredFormat.grouping : userGrouping},
            {QStringLiteral("currencyDecimalSeparator"),
             userDecimal == baseFormat.decimal ? preferredFormat.decimal : userDecimal},
            {QStringLiteral("currencySymbolPrecedesAmounts"),
             currencySymbolPrecedesAmountInFormat(preferredFormat.positiveFormat)}};
}

QString displayNameForCurrencyCode(const QString &code, const QString &localeIdentifier)
{
    // Without a name the library answers the code itself.
    const QString name = code.isEmpty() ? QString() : currencyName(code, localeIdentifier, UCURR_LONG_NAME);
    // An empty code never reaches the library; its null name equals the code and gives null as
    // well.
    return name == code ? QString() : name;
}

// A format ending in a digit has nothing after the amount, so the symbol must come first:
// "¤#,##0.00" gives true, "#,##0.00 ¤" false. Pass only the positive part of a pattern.
bool currencySymbolPrecedesAmountInFormat(const QString &format)
{
    return format.endsWith(QLatin1Char('0'));
}

} // namespace QVNSLocaleAdditions
