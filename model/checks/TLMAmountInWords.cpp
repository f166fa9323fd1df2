/*
 * Turns an amount into a line of text by rounding it to a count of cents, splitting that into
 * whole units and cents, and spelling the whole units with an ICU formatter. The formatter is
 * cached between calls and handed out as a borrowed pointer. Title case is applied last, to the
 * finished line, so it covers the fixed words as well as the spelled ones.
 */
#include "model/checks/TLMAmountInWords.h"

#include "foundation/numbers/QVNumeric.h"
#include "platform/QVICUString.h"
#include "platform/QVUserDefaults.h"

#include <unicode/locid.h>
#include <unicode/rbnf.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Beyond this the cents of a double are no longer exact.
constexpr double largestSpelledAmount = 1e15;

// One spell-out formatter, made again only when the user's locale changes.
icu::RuleBasedNumberFormat *spellOutFormatter()
{
    static std::unique_ptr<icu::RuleBasedNumberFormat> formatter;
    static std::string localeName;
    const icu::Locale &locale = icu::Locale::getDefault();
    // A null formatter also leads here, so a failed creation is tried again on the next call even
    // if the locale is the same.
    if (!formatter || localeName != locale.getName()) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, locale, status);
        formatter = U_SUCCESS(status) ? std::move(made) : nullptr;
        localeName = locale.getName();
    }
    return formatter.get();
}

QString spelledOut(icu::RuleBasedNumberFormat &formatter, int64_t value)
{
    icu::UnicodeString text;
    formatter.format(value, text);
    return QVQStringFromICUString(text);
}

} // namespace

QString TLMAmountInWords(double amount)
{
    const double magnitude = std::fabs(amount);
    // Checked before the rounding below, since llround has no defined result for NaN or values out
    // of range. Under this limit the count of cents stays below 10^17, which fits in 64 bits.
    if (!std::isfinite(magnitude) || magnitude >= largestSpelledAmount)
        return {};
    icu::RuleBasedNumberFormat *formatter = spellOutFormatter();
    if (!formatter)
        return {};
    // Whole and cents from one count of cents, so that the two always add up to the amount.
    const int64_t allCents = std::llround(QVRoundToCents(magnitude) * 100.0);
    // 1200.05 becomes 120005 cents, hence 1200 and 5, printed as "05". 12.999 rounds to 1300
    // cents, hence 13 and 0, never 12 and 100.
    const int64_t whole = allCents / 100;
    const int64_t cents = allCents % 100;

    const QString words = spelledOut(*formatter, whole);
    QString text;
    if (QVUserDefaults::integerForKey(QStringLiteral("expandedAmountsStyleTest")) != 0)
        text = QStringLiteral("%1 Pounds and %2 Pence Only").arg(words, spelledOut(*formatter, cents));
    else
        text = QStringLiteral("%1 & %2/100").arg(words).arg(cents, 2, 10, QLatin1Char('0'));

    icu::UnicodeString title = QVICUStringFromQString(text);
    // Title case also capitalizes the joining word, giving "Twelve Pounds And Fifty Pence Only";
    // the replacement below makes it lower case again.
    title.toTitle(nullptr, icu::Locale::getDefault());
    return QVQStringFromICUString(title).replace(QStringLiteral(" And "), QStringLiteral(" and "));
}
