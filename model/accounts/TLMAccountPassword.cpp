// The account's password check. A password only locks the account's views: the digest decides
// whether the account is shown and counted, and nothing of the account's data is encrypted with it.
#include "model/accounts/TLMAccount.h"

#include "foundation/collections/QVNSDataAdditions.h"

using namespace QVNSDataAdditions;

bool TLMAccount::authenticate(const QString &password)
{
    // Digests are compared in constant time, so that the time of a wrong guess tells nothing of
    // how much of it was right.
    if (m_password.isNull() || isEqualInConstantTime(m_password, passwordDigest(QString()))) {
        m_authenticated = true;
        return true;
    }
    if (password.isNull()) {
        m_authenticated = false;
        return false;
    }
    if (isEqualInConstantTime(passwordDigest(password), m_password))
        m_authenticated = true;
    // A wrong password leaves the account as it was: every caller asks a locked account.
    return m_authenticated;
}

QString TLMAccount::passwordPlaceholder()
{
    return QString(8, QChar(0x2022));
}

bool TLMAccount::hasPassword() const
{
    // The empty text's digest is made once: menus ask this every time they open.
    static const QByteArray noPassword = passwordDigest(QString());
    return !m_password.isEmpty() && m_password != noPassword;
}
