// The document password: a digest of the password, kept in the general row, that must be given
// before the accounts are shown. It locks the views only; nothing of the document is encrypted
// with it. Which accounts are unlocked is each account's own business.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "model/accounts/TLMAccount.h"

void TLMAccountsDocument::setPassword(const QByteArray &digest)
{
    m_password = digest.isEmpty() ? TLMAccount::passwordDigest(QString()) : digest;
}

bool TLMAccountsDocument::authenticate(const QString &password)
{
    if (password.isNull())
        return false;
    // An empty stored digest is a document that never had a password: the empty text opens it.
    const QByteArray stored = m_password.isEmpty() ? TLMAccount::passwordDigest(QString()) : m_password;
    // Compared in constant time, so that the time of a wrong guess tells nothing of how much of it
    // was right.
    if (QVNSDataAdditions::isEqualInConstantTime(TLMAccount::passwordDigest(password), stored))
        m_authenticated = true;
    // A wrong password leaves an unlocked document unlocked.
    return m_authenticated;
}

QList<std::shared_ptr<TLMAccount>> TLMAccountsDocument::authenticatedAccounts() const
{
    return accounts_Unlocked();
}
