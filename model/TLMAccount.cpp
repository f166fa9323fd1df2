/*
 * Keeps an account's identity, name, types and currency; setName and setCurrency replace null with
 * a default.
 */
#include "model/TLMAccount.h"

#include "model/TLMCurrency.h"

TLMAccount::TLMAccount() : m_idee(QVUIIDNull()) {}

void TLMAccount::setName(const QString &name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
}

TLMAccountEntryType *TLMAccount::typeWithIdee(const QVUIID &idee) const
{
    // A null creator finds nothing, even if a type in the list has that same identifier.
    if (idee.creator == QVUIIDNullCreator)
        return nullptr;
    for (const auto &type : m_types) {
        if (type && QVUIIDEqual(type->idee(), idee))
            return type.get();
    }
    return nullptr;
}

void TLMAccount::setCurrency(const std::shared_ptr<TLMCurrency> &currency)
{
    if (currency) {
        m_currency = currency;
        return;
    }
    // Each null call makes its own currency object, so accounts don't share the default.
    m_currency = std::make_shared<TLMCurrency>();
    m_currency->setCode(QStringLiteral("USD"));
    m_currency->setDescription(QStringLiteral("US Dollar"));
    m_currency->setSymbol(QStringLiteral("$"));
}
