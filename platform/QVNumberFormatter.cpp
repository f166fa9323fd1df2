// The ICU formatter is rebuilt lazily from the settings, so setters stay cheap and a formatter
// made once per currency formats every row without rebuilding.
#include "platform/QVNumberFormatter.h"

#include "platform/QVICUString.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

// Defined here so that the header needs no ICU includes.
struct QVNumberFormatter::Engine
{
    std::unique_ptr<icu::DecimalFormat> format;
};

QString QVNumberFormatter::systemLocaleName()
{
    return QStringLiteral("en_US_POSIX");
}

QVNumberFormatter::QVNumberFormatter()
    : m_localeName(systemLocaleName()), m_currencySymbol(QStringLiteral("¤")),
      m_currencyDecimalSeparator(QStringLiteral(".")), m_currencyGroupingSeparator(QStringLiteral(",")),
      m_decimalSeparator(QStringLiteral(".")), m_groupingSeparator(QStringLiteral(",")),
      m_minusSign(QStringLiteral("-"))
{
}

QVNumberFormatter::~QVNumberFormatter() = default;

// Each setter whose value engine() reads calls this after storing it; a new setting that shapes
// the ICU formatter must do the same, or the old formatter stays in use. The minimum and maximum
// are compared after parsing and need no rebuild.
void QVNumberFormatter::invalidate()
{
    m_engine.engine.reset();
}

// Separators, currency symbol and minus sign keep their values when the locale changes, because
// engine() writes them over the locale's own.
void QVNumberFormatter::setLocaleName(const QString &name)
{
    m_localeName = name;
    invalidate();
}

void QVNumberFormatter::setNumberStyle(NumberStyle style)
{
    m_numberStyle = style;
    invalidate();
}

void QVNumberFormatter::setPositiveFormat(const QString &pattern)
{
    m_positiveFormat = pattern;
    invalidate();
}

void QVNumberFormatter::setNegativeFormat(const QString &pattern)
{
    m_negativeFormat = pattern;
    invalidate();
}

void QVNumberFormatter::setCurrencySymbol(const QString &symbol)
{
    m_currencySymbol = symbol;
    invalidate();
}

void QVNumberFormatter::setCurrencyDecimalSeparator(const QString &separator)
{
    m_currencyDecimalSeparator = separator;
    invalidate();
}

void QVNumberFormatter::setCurrencyGroupingSeparator(const QString &separator)
{
    m_currencyGroupingSeparator = separator;
    invalidate();
}

void QVNumberFormatter::setDecimalSeparator(const QString &separator)
{
    m_decimalSeparator = separator;
    invalidate();
}

void QVNumberFormatter::setGroupingSeparator(const QString &separator)
{
    m_groupingSeparator = separator;
    invalidate();
}

// Returns the cached formatter or builds one from the current settings. Being const, it writes to
// the mutable cache, so threads that share a formatter need a lock of their own.
QVNumberFormatter::Engine &QVNumberFormatter::engine() const
{
    if (m_engine.engine)
        return *m_engine.engine;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(m_localeName.toUtf8().constData());
    auto symbols = std::make_unique<icu::DecimalFormatSymbols>(locale, status);
    symbols->setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, QVICUStringFromQString(m_currencySymbol));
    symbols->setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol,
                       QVICUStringFromQString(m_currencyDecimalSeparator));
    symbols->setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol,
                       QVICUStringFromQString(m_currencyGroupingSeparator));
    symbols->setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol,
                       QVICUStringFromQString(m_decimalSeparator));
    symbols->setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol,
                       QVICUStringFromQString(m_groupingSeparator));
    symbols->setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol, QVICUStringFromQString(m_minusSign));

    // An explicit positive format wins over the style. With the style's pattern and "$" as the
    // symbol, 1234.5 reads "$1,234.50" in CurrencyStyle, and 1234.5678 reads "1,234.568" in
    // DecimalStyle.
    QString pattern = m_positiveFormat;
    if (pattern.isEmpty())
        pattern = m_numberStyle == CurrencyStyle  ? QStringLiteral("¤#,##0.00")
                  : m_numberStyle == DecimalStyle ? QStringLiteral("#,##0.###")
                                                  : QStringLiteral("0");
    // ICU takes both patterns in one text, split by a semicolon: "#,##0.00" and "(#,##0.00)"
    // become "#,##0.00;(#,##0.00)", and -5 reads "(5.00)". With no negative format, ICU puts the
    // minus sign before the positive form.
    if (!m_negativeFormat.isEmpty())
        pattern += QLatin1Char(';') + m_negativeFormat;

    auto engine = std::make_shared<Engine>();
    // DecimalFormat takes ownership of the symbols, hence release().
    engine->format =
        std::make_unique<icu::DecimalFormat>(QVICUStringFromQString(pattern), symbols.release(), status);
    // A pattern ICU rejects falls back to plain whole digits with the locale's own symbols, so
    // callers still get a formatter. The status is reset first because ICU calls do nothing when
    // handed a failed one.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        engine->format = std::make_unique<icu::DecimalFormat>(
            icu::UnicodeString(u"0"), new icu::DecimalFormatSymbols(locale, status), status);
    }
    // An empty separator means no grouping, even if the pattern asks for it. The style decides
    // which of the two separators counts.
    const bool groups =
        !(m_numberStyle == CurrencyStyle ? m_currencyGroupingSeparator : m_groupingSeparator).isEmpty();
    if (!groups)
        engine->format->setGroupingUsed(false);
    m_engine.engine = std::move(engine);
    return *m_engine.engine;
}

QString QVNumberFormatter::stringForObjectValue(const QVariant &value) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok || value.typeId() == QMetaType::QString)
        return QString();
    icu::UnicodeString text;
    engine().format->format(number, text);
    return QVQStringFromICUString(text);
}

// Goes through the virtual method, so a subclass that overrides stringForObjectValue() changes the
// editing text too.
QString QVNumberFormatter::editingStringForObjectValue(const QVariant &value) const
{
    return stringForObjectValue(value);
}

std::optional<double> QVNumberFormatter::numberFromString(const QString &text) const
{
    icu::Formattable result;
    icu::ParsePosition position(0);
    const icu::UnicodeString icuText = QVICUStringFromQString(text);
    engine().format->parse(icuText, result, position);
    // ICU stops at the first character it cannot use and still reports success: "12abc" ends at
    // index 2 of 5 and is refused here. Empty text leaves the index at 0.
    if (position.getIndex() == 0 || position.getIndex() != icuText.length() || position.getErrorIndex() >= 0)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const double number = result.getDouble(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Both limits are inclusive, and an unset one does not bound: with a maximum of 100, 100
    // passes and 100.5 does not.
    if ((m_minimum && number < *m_minimum) || (m_maximum && number > *m_maximum))
        return std::nullopt;
    return number;
}

// Either pointer may be null. On failure the value is overwritten with an invalid QVariant, so the
// caller's earlier value does not survive.
bool QVNumberFormatter::getObjectValue(QVariant *value, const QString &text, QString *errorDescription) const
{
    const std::optional<double> number = numberFromString(text);
    if (value)
        *value = number ? QVariant(*number) : QVariant();
    if (errorDescription)
        *errorDescription = number ? QString() : QStringLiteral("Invalid number");
    return number.has_value();
}

// Half-typed text such as "-" passes here; the number itself is checked in getObjectValue().
bool QVNumberFormatter::isPartialStringValid(QString *, QVTextRange *, const QString &, QVTextRange,
                                             QString *)
{
    return true;
}
