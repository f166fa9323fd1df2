// Finding one of the document's accounts by its identifier.
#include "store/TLMAccountsDocument.h"

#include "model/TLMAccount.h"

std::shared_ptr<TLMAccount> TLMAccountsDocument::accountWithIdee(const QVUIID &idee) const
{
    for (const std::shared_ptr<TLMAccount> &account : m_accounts) {
        if (account->idee() == idee)
            return account;
    }
    return nullptr;
}
