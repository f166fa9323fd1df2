#include "model/TLMAccount.h"

TLMAccount::TLMAccount() : m_idee(QVUIIDNull()) {}

void TLMAccount::setName(const QString &name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
}

TLMAccountEntryType *TLMAccount::typeWithIdee(const QVUIID &idee) const
{
    if (idee.creator == QVUIIDNullCreator)
        return nullptr;
    for (const auto &type : m_types) {
        if (type && QVUIIDEqual(type->idee(), idee))
            return type.get();
    }
    return nullptr;
}
