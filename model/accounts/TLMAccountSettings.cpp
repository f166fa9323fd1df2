// The account's settings accessors that do more than store: the text options that are never null
// and the category lookup through the document.
#include "model/accounts/TLMAccount.h"

#include "model/records/TLMAccountsDocumentServices.h"

namespace {

QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

std::shared_ptr<TLMAccountEntryCategory> TLMAccount::categoryWithIdee(const QVUIID &idee) const
{
    return m_accountsController ? m_accountsController->categoryWithIdee(idee) : nullptr;
}

void TLMAccount::setQIFImportDecimalSeparator(const QString &separator)
{
    m_QIFImportDecimalSeparator = nonNull(separator);
}

void TLMAccount::setQIFImportThousandsSeparator(const QString &separator)
{
    m_QIFImportThousandsSeparator = nonNull(separator);
}

void TLMAccount::setTextImportDecimalSeparator(const QString &separator)
{
    m_textImportDecimalSeparator = nonNull(separator);
}

void TLMAccount::setTextImportThousandsSeparator(const QString &separator)
{
    m_textImportThousandsSeparator = nonNull(separator);
}

void TLMAccount::setTextImportEntryKindRuleFieldName(const QString &name)
{
    m_textImportEntryKindRuleFieldName = nonNull(name);
}

void TLMAccount::setTextImportEntryKindRuleValue(const QString &value)
{
    m_textImportEntryKindRuleValue = nonNull(value);
}
