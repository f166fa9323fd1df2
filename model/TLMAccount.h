// A bank or credit-card account of a document. Only the account's identity, its name, its owning
// document and its active entry types are here so far: what its entries need to name their
// account, its type and its categories. The rest of the account grows around these members.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/TLMAccountEntryType.h"

#include <QList>
#include <QString>

#include <memory>

class TLMAccountsDocumentServices;
class TLMCurrency;

class TLMAccount
{
public:
    TLMAccount();
    TLMAccount(const TLMAccount &) = delete;
    TLMAccount &operator=(const TLMAccount &) = delete;

    // The owning document; not owned.
    TLMAccountsDocumentServices *accountsController() const { return m_accountsController; }
    void setAccountsController(TLMAccountsDocumentServices *document) { m_accountsController = document; }

    QVUIID idee() const { return m_idee; }
    void setIdee(const QVUIID &idee) { m_idee = idee; }
    QString name() const { return m_name; }
    // A null text stores the empty text.
    void setName(const QString &name);

    // The active types, in display order.
    const QList<std::shared_ptr<TLMAccountEntryType>> &types() const { return m_types; }
    void setTypes(const QList<std::shared_ptr<TLMAccountEntryType>> &types) { m_types = types; }
    // The active type with that identifier; null for the null creator or when there is none.
    TLMAccountEntryType *typeWithIdee(const QVUIID &idee) const;

    // The currency of the account's amounts, one of the document's; null until one is set.
    std::shared_ptr<TLMCurrency> currency() const { return m_currency; }
    // Null stores a new "USD" currency.
    void setCurrency(const std::shared_ptr<TLMCurrency> &currency);

private:
    TLMAccountsDocumentServices *m_accountsController = nullptr;
    QVUIID m_idee;
    QString m_name = QStringLiteral("Account");
    QList<std::shared_ptr<TLMAccountEntryType>> m_types;
    std::shared_ptr<TLMCurrency> m_currency;
};
