// Fields, dictionary form and formatters of a currency. Its rows are read and written in
// TLMCurrencyRows.cpp.
#include "model/currencies/TLMCurrency.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/numbers/QVCheckedNumbers.h"
#include "foundation/numbers/QVNumeric.h"
#include "foundation/text/QVNSCharacterSetAdditions.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <cmath>

using namespace QVNSCharacterSetAdditions;

namespace {

// Turns a null text into an empty one. The two compare equal in Qt but differ in isNull(), which
// this class uses to tell a missing separator from an empty one.
QString nonNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The text under `key`, or a null text when the value is not a text or is a null one. Only text is
// a separator: anything else leaves the default, as a missing key does. The dictionary form leaves
// out a separator the currency does not have, so a copy made through it takes the default as well.
QString separatorIn(const QVariantMap &dictionary, const char *key)
{
    // A missing key gives an invalid QVariant, whose type is not a text either, so one test covers
    // both cases. A number 44 under the key gives a null text, not "44".
    const QVariant value = dictionary.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Sets the rate, or adds the named error for a rate the currency refuses: the currency keeps its
// previous rate, and a conversion through it would be wrong without a word.
bool setRateOrAddError(TLMCurrency &currency, double rate)
{
    if (currency.setRate(rate))
        return true;
    // The message names the currency by its code, so callers set the code before the rate.
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToSetExchangeRate"),
        QVFormat(QStringLiteral("%@:  %@"), currency.code(), QString::number(rate)));
    return false;
}

} // namespace

const QString &TLMCurrency::reservedThousandsSeparator()
{
    // U+200B is the zero width space: it takes the place of a thousands separator without showing,
    // and differs from any visible decimal separator.
    static const QString separator(QChar(0x200B));
    return separator;
}

// The dictionary constructor starts from these values, so they are also what a missing key leaves
// in place.
TLMCurrency::TLMCurrency()
    : m_code(QStringLiteral("XQD")), m_description(QStringLiteral("Quorvex Software Dollar")),
      m_symbol(QStringLiteral("$")), m_thousandsSeparator(QStringLiteral(",")),
      m_decimalSeparator(QStringLiteral(".")), m_lastUpdate(QVNSDateAdditions::dateNumber(QVCurrentDate()))
{
}

TLMCurrency::TLMCurrency(const QVariantMap &dictionary) : TLMCurrency()
{
    if (dictionary.contains("code"))
        setCode(dictionary.value("code").toString());
    if (dictionary.contains("description"))
        setDescription(dictionary.value("description").toString());
    if (dictionary.contains("symbol"))
        setSymbol(dictionary.value("symbol").toString());
    if (dictionary.contains("symbolPrecedesAmounts"))
        setSymbolPrecedesAmounts(dictionary.value("symbolPrecedesAmounts").toBool());
    // The test is for null and not for empty, so an empty text in the dictionary does replace the
    // default.
    if (const QString separator = separatorIn(dictionary, "thousandsSeparator"); !separator.isNull())
        setThousandsSeparator(separator);
    if (const QString separator = separatorIn(dictionary, "decimalSeparator"); !separator.isNull())
        setDecimalSeparator(separator);
    // A constructor has no answer: a refused rate is reported in the error scope only.
    if (dictionary.contains("rate"))
        setRateOrAddError(*this, dictionary.value("rate").toDouble());
    if (dictionary.contains("lastUpdate"))
        setLastUpdate(
            QVIntegerFromNumber<int32_t>(dictionary.value("lastUpdate"), 0, "currency update date"));
    // Has to come after both separators, since one may be given and the other a default: a
    // dictionary with only thousandsSeparator "." meets the default decimal ".", and the thousands
    // separator becomes the reserved one.
    ensureSeparatorsAreUnique();
}

// Copying through the dictionary leaves the formatters behind. A memberwise copy would share the
// formatter objects between two currencies.
TLMCurrency::TLMCurrency(const TLMCurrency &other) : TLMCurrency(other.asDictionary()) {}

TLMCurrency &TLMCurrency::operator=(const TLMCurrency &other)
{
    if (this != &other) {
        // Goes through the copy constructor so that assigning and copying give the same result,
        // including the defaults for separators the other currency lacks.
        TLMCurrency copy(other);
        m_code = copy.m_code;
        m_description = copy.m_description;
        m_symbol = copy.m_symbol;
        m_symbolPrecedesAmounts = copy.m_symbolPrecedesAmounts;
        m_thousandsSeparator = copy.m_thousandsSeparator;
        m_decimalSeparator = copy.m_decimalSeparator;
        m_rate = copy.m_rate;
        m_lastUpdate = copy.m_lastUpdate;
        // The fields above are set directly and not through the setters, so the formatters built
        // from the old values are dropped here.
        dropFormatters();
    }
    return *this;
}

// Unlike the dictionary constructor, this can refuse: a bad rate adds the error and returns null,
// so callers must check the result. Null separators are kept as null here and not replaced by
// defaults.
std::shared_ptr<TLMCurrency> TLMCurrency::initWithCode(const QString &code, const QString &description,
                                                       const QString &symbol, bool symbolPrecedesAmounts,
                                                       const QString &thousandsSeparator,
                                                       const QString &decimalSeparator, double rate,
                                                       int32_t lastUpdate)
{
    auto currency = std::make_shared<TLMCurrency>();
    currency->setCode(code);
    currency->setDescription(description);
    currency->setSymbol(symbol);
    currency->setSymbolPrecedesAmounts(symbolPrecedesAmounts);
    currency->setThousandsSeparator(thousandsSeparator);
    currency->setDecimalSeparator(decimalSeparator);
    if (!setRateOrAddError(*currency, rate))
        return nullptr;
    currency->setLastUpdate(lastUpdate);
    currency->ensureSeparatorsAreUnique();
    return currency;
}

std::shared_ptr<TLMCurrency> TLMCurrency::copy() const
{
    return std::make_shared<TLMCurrency>(*this);
}

QVariantMap TLMCurrency::asDictionary() const
{
    QVariantMap dictionary{{"code", m_code},     {"description", m_description},
                           {"symbol", m_symbol}, {"symbolPrecedesAmounts", m_symbolPrecedesAmounts},
                           {"rate", m_rate},     {"lastUpdate", m_lastUpdate}};
    // An empty separator is not null, so it is written and comes back as empty.
    if (!m_thousandsSeparator.isNull())
        dictionary.insert("thousandsSeparator", m_thousandsSeparator);
    if (!m_decimalSeparator.isNull())
        dictionary.insert("decimalSeparator", m_decimalSeparator);
    return dictionary;
}

// The next request builds a new formatter with the current settings. Whoever still holds an old
// one keeps it alive, with its old symbol and separators.
void TLMCurrency::dropFormatters()
{
    m_formatter.reset();
    m_negativeFormatter.reset();
    m_positiveFormatter.reset();
}

void TLMCurrency::setCode(const QString &code)
{
    // The code, description, rate and update date play no part in makeFormatter, so their setters
    // leave the formatters alone.
    m_code = nonNull(code);
}

void TLMCurrency::setDescription(const QString &description)
{
    m_description = nonNull(description);
}

void TLMCurrency::setSymbol(const QString &symbol)
{
    m_symbol = nonNull(symbol);
    dropFormatters();
}

void TLMCurrency::setSymbolPrecedesAmounts(bool precedes)
{
    m_symbolPrecedesAmounts = precedes;
    dropFormatters();
}

void TLMCurrency::setThousandsSeparator(const QString &separator)
{
    // Stored as given, null included, and not compared with the decimal separator yet: on the way
    // from "," and "." to "." and "," both are "." for a moment. Once both are set,
    // ensureSeparatorsAreUnique settles a clash.
    m_thousandsSeparator = separator;
    dropFormatters();
}

void TLMCurrency::setDecimalSeparator(const QString &separator)
{
    m_decimalSeparator = separator;
    dropFormatters();
}

void TLMCurrency::ensureSeparatorsAreUnique()
{
    if (m_decimalSeparator.isNull())
        return;
    // This goes first so that the reserved separator is free for the thousands below. With a
    // reserved decimal and "." for thousands, the decimal becomes ".", which now clashes, and the
    // thousands separator becomes the reserved one.
    if (m_decimalSeparator == reservedThousandsSeparator())
        setDecimalSeparator(QStringLiteral("."));
    if (!m_thousandsSeparator.isNull() && m_thousandsSeparator == m_decimalSeparator)
        setThousandsSeparator(reservedThousandsSeparator());
}

// NaN compares false with every number, so the test for rate <= 0 would let it through; the
// isfinite test is what stops it, along with infinity.
bool TLMCurrency::setRate(double rate)
{
    // Amounts are divided by rates when converted: a rate that is not a positive number would
    // turn every converted total into infinity or NaN.
    if (!std::isfinite(rate) || rate <= 0)
        return false;
    m_rate = rate;
    return true;
}

double TLMCurrency::convertAmount(double amount, const TLMCurrency &toCurrency) const
{
    // Both rates are measured against the same base: 10 at rate 1.5 is 15 in the base, and 30 in a
    // currency at rate 0.5. Rounding happens once, at the end, so the step through the base loses
    // no cents.
    return QVRoundToCents(amount * m_rate / toCurrency.m_rate);
}

QString TLMCurrency::positiveFormatString() const
{
    // The ¤ marks the place of the symbol, and the comma and point mark those of the separators
    // set on the formatter, so one pattern suits every currency: 1234.5 gives "$ 1,234.50" or
    // "1.234,50 €".
    return m_symbolPrecedesAmounts ? QStringLiteral("¤ #,##0.00") : QStringLiteral("#,##0.00 ¤");
}

QString TLMCurrency::negativeFormatString() const
{
    // The minus comes before the symbol when the symbol leads: "-$ 5.00", otherwise "-5.00 $".
    return m_symbolPrecedesAmounts ? QStringLiteral("-¤ #,##0.00") : QStringLiteral("-#,##0.00 ¤");
}

QString TLMCurrency::zeroString() const
{
    // Zero is shown as this finished text and not through a pattern, so the separator and symbol
    // are put in by hand. It has to follow the layout of positiveFormatString: "$ 0.00" or "0,00
    // €".
    const QString zero = QLatin1Char('0') + m_decimalSeparator + QStringLiteral("00");
    return m_symbolPrecedesAmounts ? m_symbol + QLatin1Char(' ') + zero : zero + QLatin1Char(' ') + m_symbol;
}

std::shared_ptr<TLMAmountFormatter> TLMCurrency::makeFormatter(FormatterKind kind) const
{
    // The kind decides only the bounds: PositiveOnly starts at 0, NegativeOnly ends at 0 and Any
    // is open at both ends. The display and editing formatters get the same bounds.
    const std::optional<double> minimum = kind == PositiveOnly ? std::optional<double>(0) : std::nullopt;
    const std::optional<double> maximum = kind == NegativeOnly ? std::optional<double>(0) : std::nullopt;

    auto formatter = std::make_shared<TLMAmountFormatter>();
    formatter->setLocaleName(QVNumberFormatter::systemLocaleName());
    formatter->setNumberStyle(QVNumberFormatter::CurrencyStyle);
    formatter->setPositiveFormat(positiveFormatString());
    formatter->setNegativeFormat(negativeFormatString());
    formatter->setZeroSymbol(zeroString());
    formatter->setCurrencyDecimalSeparator(nonNull(m_decimalSeparator));
    formatter->setCurrencyGroupingSeparator(nonNull(m_thousandsSeparator));
    formatter->setCurrencySymbol(m_symbol);
    formatter->setMinimum(minimum);
    formatter->setMaximum(maximum);

    // The form for typing has neither symbol nor grouping, so an amount displayed as "$ 1,234.50"
    // is edited as "1234.50". It keeps the currency's decimal separator.
    auto editing = std::make_shared<TLMNumberFormatter>();
    editing->setLocaleName(QVNumberFormatter::systemLocaleName());
    editing->setNumberStyle(QVNumberFormatter::DecimalStyle);
    editing->setPositiveFormat(QStringLiteral("###0.00"));
    editing->setNegativeFormat(QStringLiteral("-###0.00"));
    editing->setZeroSymbol(QLatin1Char('0') + m_decimalSeparator + QStringLiteral("00"));
    editing->setDecimalSeparator(nonNull(m_decimalSeparator));
    editing->setGroupingSeparator(QString(QLatin1String("")));
    editing->setMinimum(minimum);
    editing->setMaximum(maximum);
    formatter->setEditingFormatter(editing);

    // Typing is limited to digits, the minus and the decimal separator, so the symbol is refused
    // unless it consists of those. Whitespace is added after the inversion and so stays refused
    // even if the decimal separator contains some.
    const QVCharacterSet allowed = decimalDigitCharacterSet().unionWith(
        QVCharacterSet::withCharactersInString(QStringLiteral("-") + m_decimalSeparator));
    formatter->setDisallowedCharacterSet(allowed.invertedSet().unionWith(whitespaceAndNewlineCharacterSet()));
    return formatter;
}

std::shared_ptr<TLMAmountFormatter> TLMCurrency::formatter() const
{
    // Built on first use and kept until a setter drops it. Callers get the shared object itself,
    // so a change made to it reaches every other holder.
    if (!m_formatter)
        m_formatter = makeFormatter(Any);
    return m_formatter;
}

std::shared_ptr<TLMAmountFormatter> TLMCurrency::negativeFormatter() const
{
    // Kept apart from the other two because the bounds are set in the formatter itself.
    if (!m_negativeFormatter)
        m_negativeFormatter = makeFormatter(NegativeOnly);
    return m_negativeFormatter;
}

std::shared_ptr<TLMAmountFormatter> TLMCurrency::positiveFormatter() const
{
    if (!m_positiveFormatter)
        m_positiveFormatter = makeFormatter(PositiveOnly);
    return m_positiveFormatter;
}

int TLMCurrency::codeIsGreaterThan(const TLMCurrency &other) const
{
    // The result is the comparison's own int, not a yes or no. Only the codes take part, so
    // currencies that differ just in rate or symbol compare as equal.
    return QVLocalizedStandardCompare::localizedStandardCompare(m_code, other.m_code);
}
