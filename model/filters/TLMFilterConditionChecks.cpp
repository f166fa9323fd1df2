// The evaluators of an entry's flags: whether it is a check, its check number, and the entry
// attributes (deposit, debit, linked, check, cleared, reconciled, void, tax-deductible, imported,
// split). None of them looks at split line items.
#include "model/filters/TLMFilterCondition.h"

#include "foundation/numbers/QVLenientNumbers.h"

namespace {

// True when the text begins, after white space, with Y, y, T, t or a digit other than 0.
bool truthValue(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') ||
               c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    return false;
}

bool hasAttribute(const TLMAccountEntry &entry, int32_t qualifier)
{
    switch (qualifier) {
    case TLMFilterConditionQualifierDeposit:
        return entry.isDeposit();
    case TLMFilterConditionQualifierDebit:
        return entry.isDebit();
    case TLMFilterConditionQualifierLinked:
        return entry.isLinked();
    case TLMFilterConditionQualifierCheck:
        return entry.isCheck();
    case TLMFilterConditionQualifierResolved:
        return entry.cleared();
    case TLMFilterConditionQualifierReconciled:
        return entry.reconciled();
    case TLMFilterConditionQualifierVoid:
        return entry.isVoid();
    case TLMFilterConditionQualifierTaxDeductible:
        return entry.isTaxDeductible();
    case TLMFilterConditionQualifierImported:
        return entry.isImported();
    case TLMFilterConditionQualifierSplit:
        return entry.isSplit();
    default:
        return false;
    }
}

} // namespace

TLMFilterEntryTest TLMFilterCondition::checkTest() const
{
    return [this, wanted = truthValue(m_data)](const TLMAccountEntry &entry) {
        return retained(m_qualifier == TLMFilterConditionQualifierEqual && entry.isCheck() == wanted);
    };
}

TLMFilterEntryTest TLMFilterCondition::checkStringTest() const
{
    if (m_qualifier == TLMFilterConditionQualifierGreaterThan ||
        m_qualifier == TLMFilterConditionQualifierLessThan)
        return checkNumberTest();
    if (m_data.isEmpty())
        return [](const TLMAccountEntry &) { return true; };
    // An entry that is no check has no number to test, so negation does not bring it in either.
    return [this](const TLMAccountEntry &entry) {
        return entry.isCheck() && retained(textMatches(QString::number(entry.checkNumber())));
    };
}

TLMFilterEntryTest TLMFilterCondition::checkNumberTest() const
{
    if (m_data.isEmpty())
        return [](const TLMAccountEntry &) { return true; };
    return [this, value = QVLenientDoubleValue(m_data)](const TLMAccountEntry &entry) {
        if (!entry.isCheck())
            return false;
        const double number = entry.checkNumber();
        const bool matches = m_qualifier == TLMFilterConditionQualifierGreaterThan ? number > value
                             : m_qualifier == TLMFilterConditionQualifierLessThan  ? number < value
                                                                                   : false;
        return retained(matches);
    };
}

TLMFilterEntryTest TLMFilterCondition::entryAttributeTest() const
{
    return [this](const TLMAccountEntry &entry) { return retained(hasAttribute(entry, m_qualifier)); };
}

TLMFilterEntryList TLMFilterCondition::filter_Check(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, checkTest());
}

TLMFilterEntryList TLMFilterCondition::filter_CheckString(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, checkStringTest());
}

TLMFilterEntryList TLMFilterCondition::filter_CheckNumber(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, checkNumberTest());
}

TLMFilterEntryList TLMFilterCondition::filter_Entry(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, entryAttributeTest());
}
