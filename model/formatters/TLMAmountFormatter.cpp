// The partial-string check rewrites each keystroke: typed digits shift in from the right past a
// separator the formatter placed itself; once the user types the separator, digits stand as typed.
#include "model/formatters/TLMAmountFormatter.h"

#include "model/preferences/TLMModelPreferences.h"

#include <cmath>
#include <limits>

namespace {

// The integer at the start of the text, sign kept; 0 when there is none (empty text or a lone "-").
QString integerText(const QString &text)
{
    qsizetype position = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        ++position;
    QString digits;
    while (position < text.size() && text[position].isDigit())
        digits.append(QChar('0' + text[position++].digitValue()));
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits == QStringLiteral("0"))
        return QStringLiteral("0");
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

bool TLMAmountFormatter::automaticallyEnterDecimalSeparator()
{
    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    return preferences && preferences->automaticallyEnterDecimalSeparator();
}

void TLMAmountFormatter::beginEditing()
{
    if (m_editingFormatter)
        m_userEnteredDecimalSeparator = true;
}

QString TLMAmountFormatter::editingTextForFieldText(const QString &fieldText)
{
    if (automaticallyEnterDecimalSeparator())
        beginEditing();
    if (fieldText.startsWith(QLatin1Char('=')))
        return fieldText;
    // Read with the amount reader rather than the pattern parse: a text the pattern refuses
    // ("$1,234.50", "1234.5") would otherwise leave the field empty and lose the amount. Text that
    // is no amount stays as typed, for the user to mend.
    QVariant value;
    if (!getObjectValue(&value, fieldText, nullptr))
        return fieldText;
    return editingStringForObjectValue(value);
}

QString TLMAmountFormatter::editingStringForObjectValue(const QVariant &value) const
{
    if (!automaticallyEnterDecimalSeparator() || !m_editingFormatter)
        return TLMNumberFormatter::editingStringForObjectValue(value);
    if (value.typeId() == QMetaType::QString) {
        QVariant number;
        if (!getObjectValue(&number, value.toString(), nullptr))
            return value.toString(); // no amount: kept as typed
        return m_editingFormatter->stringForObjectValue(number);
    }
    return m_editingFormatter->stringForObjectValue(value);
}

bool TLMAmountFormatter::isPartialStringValid(QString *partialString, QVTextRange *proposedSelectedRange,
                                              const QString &originalString,
                                              QVTextRange originalSelectedRange, QString *errorDescription)
{
    if (!automaticallyEnterDecimalSeparator())
        return TLMNumberFormatter::isPartialStringValid(partialString, proposedSelectedRange, originalString,
                                                        originalSelectedRange, errorDescription);
    QString &text = *partialString;
    if (text.startsWith(QLatin1Char('=')) || !m_editingFormatter)
        return true;

    const QString separator = m_editingFormatter->decimalSeparator();
    qsizetype caret = proposedSelectedRange->location;
    const qsizetype selectionLength = proposedSelectedRange->length;
    const qsizetype start = originalSelectedRange.location;
    QString typed = caret > start ? text.mid(start, caret - start) : QString();
    bool changed = false;

    auto answer = [&](bool accepted) {
        if (!accepted)
            *proposedSelectedRange = {caret, selectionLength};
        return accepted;
    };
    auto acceptOrRewrite = [&] { return answer(!changed); };

    if (m_disallowedCharacterSet && m_disallowedCharacterSet->containsAnyCharacterOf(typed)) {
        const QString cleaned = m_disallowedCharacterSet->removingCharacters(typed);
        text = text.left(start) + cleaned + text.mid(caret);
        caret -= typed.size() - cleaned.size();
        typed = cleaned;
        changed = true;
    }

    if (typed.contains(QLatin1Char('-'))) {
        const bool signAllowed = start == 0 && typed.indexOf(QLatin1Char('-'), 1) < 0 &&
                                 !(m_editingFormatter->minimum() && *m_editingFormatter->minimum() >= 0);
        if (!signAllowed) {
            text = originalString;
            *proposedSelectedRange = originalSelectedRange;
            return false;
        }
    }

    if (text.isEmpty() || text == QStringLiteral("-"))
        return acceptOrRewrite();

    if (!separator.isEmpty() && typed.contains(separator)) {
        m_userEnteredDecimalSeparator = true;
        QString head = text.left(caret - typed.size());
        QString tail = text.mid(caret + selectionLength);
        // Only the first separator typed counts.
        const qsizetype first = typed.indexOf(separator);
        QString kept = typed.left(first + separator.size()) +
                       QString(typed.mid(first + separator.size())).remove(separator);
        caret -= typed.size() - kept.size();
        const qsizetype headLength = head.size();
        head.remove(separator);
        tail.remove(separator);
        const QString joined = head + kept + tail;
        const qsizetype at = joined.indexOf(separator);
        const QString whole = joined.left(at);
        const QString newWhole = integerText(whole);
        text = newWhole + separator + joined.mid(at + separator.size());
        caret = caret - headLength + head.size() + newWhole.size() - whole.size();
        return answer(false);
    }

    if (m_userEnteredDecimalSeparator && !text.contains(separator))
        m_userEnteredDecimalSeparator = false;
    if (caret != text.size() || m_userEnteredDecimalSeparator)
        return acceptOrRewrite();

    // Typing at the end while the separator is the formatter's own: the digits shift left by one.
    QString digits = text;
    if (!separator.isEmpty())
        digits.remove(separator);
    const std::optional<double> read = m_editingFormatter->numberFromString(digits);
    const double integer = read && std::isfinite(*read) ? std::trunc(*read) : 0.0;
    text = m_editingFormatter->stringForObjectValue(integer / 100.0);
    caret = text.size();
    return answer(false);
}
