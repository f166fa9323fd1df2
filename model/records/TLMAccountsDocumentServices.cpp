// The lookups among the document's check addresses and check payees, the same for every document.
#include "model/records/TLMAccountsDocumentServices.h"

#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckTo.h"

// Walks the list in order, so the first of any duplicates wins. The list must hold no null
// pointers, since its elements are dereferenced directly.
std::shared_ptr<TLMCheckAddress> TLMAccountsDocumentServices::checkAddressWithIdee(const QVUIID &idee)
{
    for (const auto &address : checkAddresses()) {
        if (QVUIIDEqual(address->idee(), idee))
            return address;
    }
    return nullptr;
}

TLMCheckAddressList TLMAccountsDocumentServices::checkAddressesWithTo(const QString &to)
{
    TLMCheckAddressList found;
    for (const auto &address : checkAddresses()) {
        // The whole name must match: "ACME" finds "Acme" but not "Acme Ltd".
        if (address->to().compare(to, Qt::CaseInsensitive) == 0)
            found.append(address);
    }
    return found;
}

std::shared_ptr<TLMCheckTo> TLMAccountsDocumentServices::checkToWithTo(const QString &to)
{
    for (const auto &checkTo : checkTos()) {
        // The same comparison as for addresses, so a payee's name finds both.
        if (checkTo->to().compare(to, Qt::CaseInsensitive) == 0)
            return checkTo;
    }
    return nullptr;
}
