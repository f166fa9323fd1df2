// The amount evaluators: amounts compared with the data read as a number, and amounts written as
// text and searched like any other text. The data is read the same way in every locale, "," taken
// for grouping and "." for the decimal point: read through a locale whose grouping separator is
// ".", "12.50" would be 1250. Split entries are decided by their split line items.
#include "model/filters/TLMFilterCondition.h"

#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/numbers/QVNumeric.h"

#include <langinfo.h>

#include <cstdio>

namespace {

// The calling thread's decimal separator (its C locale's, as uselocale sets it).
QString currentDecimalSeparator()
{
    const char *separator = nl_langinfo(RADIXCHAR);
    return separator && *separator ? QString::fromUtf8(separator) : QStringLiteral(".");
}

// The text that split line items' amounts are searched in: "###0.00", rounded half away from zero,
// with the decimal separator of the locale at the time it was made. Made once for the run of the
// program, on whichever thread asks first; it holds nothing that changes, so any thread may use it.
class SplitAmountFormatter
{
public:
    SplitAmountFormatter() : m_decimalSeparator(currentDecimalSeparator()) {}

    QString stringFromAmount(double amount) const
    {
        QString text = QString::number(QVRoundToCents(amount), 'f', 2);
        if (text == QLatin1String("-0.00"))
            text = QStringLiteral("0.00");
        return text.replace(QLatin1Char('.'), m_decimalSeparator);
    }

private:
    const QString m_decimalSeparator;
};

const SplitAmountFormatter &sharedSplitAmountFormatter()
{
    static const SplitAmountFormatter formatter;
    return formatter;
}

bool isNumericQualifier(int32_t qualifier)
{
    return qualifier == TLMFilterConditionQualifierEqualTo ||
           qualifier == TLMFilterConditionQualifierGreaterThan ||
           qualifier == TLMFilterConditionQualifierLessThan;
}

} // namespace

bool TLMFilterCondition::amountMatches(int32_t qualifier, double amount, double value)
{
    switch (qualifier) {
    case TLMFilterConditionQualifierEqualTo:
        return value - 0.004 < amount && amount < value + 0.004;
    case TLMFilterConditionQualifierGreaterThan:
        return amount > value + 0.004;
    case TLMFilterConditionQualifierLessThan:
        return amount < value - 0.004;
    default:
        return false;
    }
}

QString TLMFilterCondition::amountText(double amount)
{
    // printf rounds an exact half to even and writes the thread's decimal separator, no grouping.
    char text[64] = {};
    std::snprintf(text, sizeof text, "%.2f", amount);
    return QString::fromUtf8(text);
}

double TLMFilterCondition::amountValue() const
{
    QString text = m_data;
    text.remove(QLatin1Char(','));
    return QVLenientDoubleValue(text);
}

TLMFilterCondition::ItemMatch TLMFilterCondition::itemAmountMatch() const
{
    return [qualifier = m_qualifier, value = amountValue()](const TLMAccountEntrySplitLineItem &item) {
        return amountMatches(qualifier, item.amount(), value);
    };
}

TLMFilterCondition::ItemMatch TLMFilterCondition::itemAmountTextMatch() const
{
    if (isNumericQualifier(m_qualifier))
        return itemAmountMatch();
    return [this, &formatter = sharedSplitAmountFormatter()](const TLMAccountEntrySplitLineItem &item) {
        return textMatches(formatter.stringFromAmount(item.amount()));
    };
}

TLMFilterEntryTest TLMFilterCondition::amountTest() const
{
    if (m_data.isEmpty())
        return [](const TLMAccountEntry &) { return true; };
    return [this, value = amountValue(), splitMatch = itemAmountMatch()](const TLMAccountEntry &entry) {
        if (!entry.splitLineItems().isEmpty())
            return anyItemKept(entry.splitLineItems(), splitMatch, false);
        return retained(amountMatches(m_qualifier, entry.amount(), value));
    };
}

TLMFilterEntryTest TLMFilterCondition::amountStringTest() const
{
    if (isNumericQualifier(m_qualifier))
        return amountTest();
    if (m_data.isEmpty())
        return [](const TLMAccountEntry &) { return true; };
    return [this, splitMatch = itemAmountTextMatch()](const TLMAccountEntry &entry) {
        if (!entry.splitLineItems().isEmpty())
            return anyItemKept(entry.splitLineItems(), splitMatch, false);
        return retained(textMatches(amountText(entry.amount())));
    };
}

TLMFilterEntryList TLMFilterCondition::filter_Amount(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, amountTest());
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitAmount(const TLMFilterSplitLineItemList &items) const
{
    return keptItems(items, itemAmountMatch(), false);
}

TLMFilterEntryList TLMFilterCondition::filter_AmountString(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, amountStringTest());
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitAmountString(const TLMFilterSplitLineItemList &items) const
{
    return keptItems(items, itemAmountTextMatch(), false);
}
