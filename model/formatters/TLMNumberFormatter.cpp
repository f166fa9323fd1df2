// Arithmetic results are ECMAScript number texts ("12.5", "1e+21"), whatever the formatter's own
// separators are, so they are taken as numbers directly instead of being re-read as typed text,
// where a "," decimal separator would turn 12.5 into 12 or 125.
#include "model/formatters/TLMNumberFormatter.h"

#include "foundation/numbers/QVArithmeticStringEvaluator.h"
#include "foundation/text/QVNSCharacterSetAdditions.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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

bool isMinus(QChar c, const QString &minusSign)
{
    return c == QLatin1Char('-') || c == QChar(0x2212) || (minusSign.size() == 1 && c == minusSign.front());
}

QString tallomirText(const char *text)
{
    return QCoreApplication::translate("Tallomir", text);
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

// The whole text must be one amount of this formatter's currency: an optional currency symbol before
// or after it, one leading sign (or parentheses, where the formatter writes negatives so), digits with
// grouping separators only between digits of the whole part, and at most one decimal separator.
// Anything else is refused rather than guessed at, so that a typing mistake never becomes an amount.
std::optional<double> TLMNumberFormatter::readCurrencyText(const QString &typed, QString *why) const
{
    auto notAnAmount = [&]() -> std::optional<double> {
        *why = tallomirText("\u201c%1\u201d is not an amount.").arg(typed.trimmed());
        return std::nullopt;
    };
    QString text = typed.trimmed();
    if (text.isEmpty())
        return 0.0;
    if (const QString symbol = currencySymbol(); !symbol.isEmpty()) {
        if (const qsizetype at = text.indexOf(symbol); at >= 0)
            text.remove(at, symbol.size());
        if (text.contains(symbol))
            return notAnAmount();
        text = text.trimmed();
    }
    bool negative = false;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        if (!negativeFormat().trimmed().startsWith(QLatin1Char('(')))
            return notAnAmount();
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    } else if (!text.isEmpty() && (isMinus(text.front(), minusSign()) || text.front() == QLatin1Char('+'))) {
        negative = text.front() != QLatin1Char('+');
        text = text.mid(1).trimmed();
    }

    const QString decimal =
        currencyDecimalSeparator().isEmpty() ? QStringLiteral(".") : currencyDecimalSeparator();
    const QString grouping = currencyGroupingSeparator();
    // A locale that groups with a space (French writes a narrow no-break space) takes any space.
    const bool spaceGrouping = !grouping.isEmpty() && std::all_of(grouping.begin(), grouping.end(),
                                                                  [](QChar c) { return c.isSpace(); });
    QString whole, fraction;
    bool inFraction = false;
    bool afterGroup = false;
    for (qsizetype position = 0; position < text.size();) {
        const QChar c = text[position];
        if (c.isDigit()) {
            (inFraction ? fraction : whole).append(QChar('0' + c.digitValue()));
            afterGroup = false;
            ++position;
            continue;
        }
        if (!inFraction && !afterGroup && QStringView(text).mid(position).startsWith(decimal)) {
            inFraction = true;
            position += decimal.size();
            continue;
        }
        qsizetype groupSize = 0;
        if (!grouping.isEmpty() && QStringView(text).mid(position).startsWith(grouping))
            groupSize = grouping.size();
        else if (spaceGrouping && c.isSpace())
            groupSize = 1;
        if (groupSize == 0 || inFraction || whole.isEmpty() || afterGroup)
            return notAnAmount();
        afterGroup = true;
        position += groupSize;
    }
    if (afterGroup || (whole.isEmpty() && fraction.isEmpty()))
        return notAnAmount();

    // The whole part is a signed 64-bit number at most; a longer one is no amount anyone keeps.
    static const QString largestWhole = QString::number(std::numeric_limits<qint64>::max());
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > largestWhole.size() || (whole.size() == largestWhole.size() && whole > largestWhole)) {
        *why = tallomirText("\u201c%1\u201d is too large for an amount.").arg(typed.trimmed());
        return std::nullopt;
    }
    const QByteArray literal =
        ((whole.isEmpty() ? QStringLiteral("0") : whole) + '.' + fraction + '0').toLatin1();
    double value = 0;
    std::from_chars(literal.constData(), literal.constData() + literal.size(), value);
    return negative ? -value : value;
}

QString TLMNumberFormatter::outOfBoundsReason(double value) const
{
    if (minimum() && value < *minimum())
        return *minimum() == 0 ? tallomirText("An amount here can't be negative.")
                               : tallomirText("An amount here can't be less than %1.")
                                     .arg(QVNumberFormatter::stringForObjectValue(*minimum()));
    if (maximum() && *maximum() == 0)
        return tallomirText("An amount here can't be positive.");
    return tallomirText("An amount here can't be more than %1.")
        .arg(QVNumberFormatter::stringForObjectValue(maximum().value_or(0)));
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
    // Currency style refuses what it cannot read wholly, and says why.
    auto refuse = [&](const QString &why) {
        if (value)
            *value = QVariant();
        if (errorDescription)
            *errorDescription = why;
        return false;
    };

    if (text.startsWith(QLatin1Char('='))) {
        const double result = numberFromEvaluatorAnswer(
            QVArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(text));
        if (numberStyle() == CurrencyStyle) {
            if (!std::isfinite(result))
                return refuse(tallomirText("\u201c%1\u201d can't be worked out.").arg(text.mid(1)));
            if (clamped(result) != result)
                return refuse(outOfBoundsReason(result));
            return give(result);
        }
        // Other styles treat a result as they treat typed digits: outside the bounds, the default.
        if (std::isfinite(result) && clamped(result) == result)
            return give(result);
        return give(defaultObjectValue());
    }

    if (numberStyle() == CurrencyStyle) {
        QString why;
        const std::optional<double> read = readCurrencyText(text, &why);
        if (!read)
            return refuse(why);
        if (clamped(*read) != *read)
            return refuse(outOfBoundsReason(*read));
        return give(*read);
    }

    QString cleaned = text;
    if (!currencyGroupingSeparator().isEmpty())
        cleaned.remove(currencyGroupingSeparator());
    cleaned.remove(QLatin1Char(' '));

    QVariant parsed;
    const bool answer = QVNumberFormatter::getObjectValue(&parsed, cleaned, errorDescription);
    if (!parsed.isValid())
        return give(defaultObjectValue());
    if (value)
        *value = parsed;
    return answer;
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
        // Text that is no amount stays as typed, for the user to mend.
        if (!getObjectValue(&number, value.toString(), nullptr))
            return value.toString();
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
