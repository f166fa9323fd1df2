/*
 * Derives a hexadecimal answer from a challenge text with a keyed hash and checks typed answers
 * against it. The key is read from the user defaults at each check, and without a usable one no
 * answer fits.
 */
#include "store/document/TLMPasswordResetScheme.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "platform/QVUserDefaults.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace TLMPasswordResetScheme {

namespace {

constexpr int formatVersion = 1;
constexpr int editionCode = 1;
constexpr int responseBytes = 20;

bool isHexadecimal(const QString &text)
{
    // Whole byte pairs only: "0aFF" passes, "abc" and empty text do not. QByteArray::fromHex skips
    // invalid characters silently, so callers check first.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    return hex.match(text).hasMatch();
}

} // namespace

QString challenge(const QString &documentID, int32_t date)
{
    return QStringLiteral("%1-%2-%3-%4").arg(formatVersion).arg(editionCode).arg(documentID).arg(date);
}

QByteArray key()
{
    const QString text = QVUserDefaults::objectForKey(QString::fromLatin1(keyDefault)).toString().trimmed();
    // A key that does not read wholly is no key: nothing would ever fit it as its owner meant.
    if (!isHexadecimal(text))
        return {};
    return QByteArray::fromHex(text.toLatin1());
}

bool isAvailable()
{
    return !key().isEmpty();
}

QString response(const QString &challenge, const QByteArray &key)
{
    const QByteArray mac =
        QMessageAuthenticationCode::hash(challenge.toUtf8(), key, QCryptographicHash::Sha256);
    // The first 20 of the hash's 32 bytes give 40 digits, the length fits demands.
    return QString::fromLatin1(mac.left(responseBytes).toHex());
}

bool fits(const QString &typed, const QString &challenge)
{
    const QByteArray secret = key();
    if (secret.isEmpty())
        return false;
    const QString trimmed = typed.trimmed();
    if (trimmed.size() != 2 * responseBytes || !isHexadecimal(trimmed))
        return false;
    const QByteArray given = QByteArray::fromHex(trimmed.toLatin1());
    // Comparing decoded bytes makes upper and lower case digits equal.
    const QByteArray expected = QByteArray::fromHex(response(challenge, secret).toLatin1());
    return QVNSDataAdditions::isEqualInConstantTime(given, expected);
}

} // namespace TLMPasswordResetScheme
