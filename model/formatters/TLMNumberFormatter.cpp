// Arithmetic results are ECMAScript number texts ("12.5", "1e+21"), whatever the formatter's own
// separators are, so they are taken as numbers directly instead of being re-read as typed text,
// where a "," decimal separator would turn 12.5 into 12 or 125.
#include "model/formatters/TLMNumberFormatter.h"

#include "foundation/numbers/QVArithmeticStringEvaluator.h"
#include "foundation/text/QVNSCharacterSetAdditions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <tuple>

namespace {

// The number an evaluator answer stands for; NaN for "undefined" and other non-numbers.
double numberFromEvaluatorAnswer(const QString &answer)
{
    if (answer == QStringLiteral("Infinity"))
        return INFINITY;
    if (answer == QStringLiteral("-Infinity"))
        return -INFINITY;
    const QByteArray latin = answer.toLatin1();
    double value = NAN;
    auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (error != std::errc() || end != latin.constData() + latin.size())
        return NAN;
    return value;
}

// The run of decimal digits starting at `position`, as plain ASCII digits; `position` moves past it.
QString takeDigits(const QString &text, qsizetype &position)
{
    QString digits;
    while (position < text.size() && text[position].isDigit()) {
        digits.append(QChar('0' + text[position].digitValue()));
        ++position;
    }
    return digits;
}

QString takeNonDigits(const QString &text, qsizetype &position)
{
    const qsizetype start = position;
    while (position < text.size() && !text[position].isDigit())
        ++position;
    return text.mid(start, position - start);
}

} // namespace

const QVCharacterSet &TLMNumberFormatter::nonDecimalDigitCharacterSet()
{
    return QVNSCharacterSetAdditions::nonDecimalDigitCharacterSet();
}

double TLMNumberFormatter::clamped(double value) const
{
    if (minimum() && value < *minimum())
        value = *minimum();
    if (maximum() && value > *maximum())
        value = *maximum();
    return value;
}

// Takes the first digits it finds as the whole part and, after exactly the decimal separator, the
// next digits as the fraction; anything else is ignored, and text without digits is 0.
double TLMNumberFormatter::readCurrencyText(QString text) const
{
    if (!currencySymbol().isEmpty())
        text.remove(currencySymbol());
    const QString separator = currencyDecimalSeparator();

    qsizetype position = 0;
    const QString prefix = takeNonDigits(text, position);
    const bool digitsFollow = position < text.size();
    const bool negative = !prefix.isEmpty() && digitsFollow && prefix.contains(minusSign());

    QString whole, fraction;
    if (!prefix.isEmpty() && digitsFollow && !separator.isEmpty() && prefix.contains(separator)) {
        fraction = takeDigits(text, position); // ".5" and "-.5"
    } else {
        whole = takeDigits(text, position);
        if (whole.isEmpty())
            return 0;
        if (position < text.size() && takeNonDigits(text, position) == separator)
            fraction = takeDigits(text, position);
    }
    // The whole part is a signed 64-bit number, so a longer run of digits stops at its largest value
    // (and never runs past what a double holds, which would read as 0).
    static const QString largestWhole = QString::number(std::numeric_limits<qint64>::max());
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > largestWhole.size() || (whole.size() == largestWhole.size() && whole > largestWhole))
        whole = largestWhole;
    const QByteArray literal =
        ((whole.isEmpty() ? QStringLiteral("0") : whole) + '.' + fraction + '0').toLatin1();
    double value = 0;
    std::from_chars(literal.constData(), literal.constData() + literal.size(), value);
    return negative ? -value : value;
}

bool TLMNumberFormatter::getObjectValue(QVariant *value, const QString &text, QString *errorDescription) const
{
    if (text.isNull())
        return QVNumberFormatter::getObjectValue(value, QStringLiteral("0.00"), errorDescription);

    // Every answer but the platform's own is true with no error text.
    auto give = [&](const QVariant &result) {
        if (value)
            *value = result;
        if (errorDescription)
            errorDescription->clear();
        return true;
    };

    if (text.startsWith(QLatin1Char('='))) {
        const double result = numberFromEvaluatorAnswer(
            QVArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(text));
        if (numberStyle() == CurrencyStyle)
            return give(clamped(std::isfinite(result) ? result : 0.0));
        // Other styles treat a result as they treat typed digits: outside the bounds, the default.
        if (std::isfinite(result) && clamped(result) == result)
            return give(result);
        return give(defaultObjectValue());
    }

    QString cleaned = text;
    if (!currencyGroupingSeparator().isEmpty())
        cleaned.remove(currencyGroupingSeparator());
    cleaned.remove(QLatin1Char(' '));

    if (numberStyle() != CurrencyStyle) {
        QVariant parsed;
        const bool answer = QVNumberFormatter::getObjectValue(&parsed, cleaned, errorDescription);
        if (!parsed.isValid())
            return give(defaultObjectValue());
        if (value)
            *value = parsed;
        return answer;
    }
    return give(clamped(readCurrencyText(cleaned)));
}

QString TLMNumberFormatter::stringForObjectValue(const QVariant &value) const
{
    bool ok = false;
    if (!zeroSymbol().isNull() && value.isValid() && value.typeId() != QMetaType::QString &&
        value.toDouble(&ok) == 0.0 && ok)
        return zeroSymbol();
    return QVNumberFormatter::stringForObjectValue(value);
}

QString TLMNumberFormatter::editingStringForObjectValue(const QVariant &value) const
{
    if (value.typeId() == QMetaType::QString) {
        QVariant number;
        // Text that reads as nothing leaves the number empty, which shows as an empty field.
        std::ignore = getObjectValue(&number, value.toString(), nullptr);
        return stringForObjectValue(number);
    }
    return stringForObjectValue(value);
}

void TLMNumberFormatter::setDefaultObjectValue(const QVariant &value)
{
    if (value.isValid())
        m_defaultObjectValue = value;
}

QVariant TLMNumberFormatter::defaultObjectValue() const
{
    if (m_defaultObjectValue.isValid())
        return m_defaultObjectValue;
    return minimum() ? QVariant(*minimum()) : QVariant();
}
