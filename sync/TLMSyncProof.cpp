/*
 * Derives what two peers need to show that they hold the same secret, and supplies the random
 * values for it. The identity tells the responder which document is calling and which kind of
 * secret to use; the connection key and the proofs are then computed from that secret. Both sides
 * must feed in identical bytes in the same order, so a change to any literal or to the order
 * breaks agreement with peers that lack it.
 */
#include "sync/TLMSyncProof.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <vector>

namespace {

const QByteArray identityPrefix = QByteArrayLiteral("TLMSync2");
const QByteArray passcodeKind = QByteArrayLiteral("passcode");
const QByteArray pairKind = QByteArrayLiteral("pair");

} // namespace

QByteArray TLMSyncEncodeIdentity(const TLMSyncIdentity &identity)
{
    return identityPrefix + ';' + identity.initiatorDocumentID.toUtf8() + ';' +
           (identity.kind == TLMSyncSecretKind::Passcode ? passcodeKind : pairKind);
}

std::optional<TLMSyncIdentity> TLMSyncDecodeIdentity(const QByteArray &identity)
{
    // "TLMSync2;A;pair" gives three parts. An identifier with a semicolon in it would give more
    // and be refused, so document identifiers must not contain one.
    const QList<QByteArray> parts = identity.split(';');
    if (parts.size() != 3 || parts[0] != identityPrefix || parts[1].isEmpty())
        return std::nullopt;
    if (parts[2] != passcodeKind && parts[2] != pairKind)
        return std::nullopt;
    return TLMSyncIdentity{QString::fromUtf8(parts[1]), parts[2] == passcodeKind
                                                            ? TLMSyncSecretKind::Passcode
                                                            : TLMSyncSecretKind::PairSecret};
}

QByteArray TLMSyncConnectionKey(const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("Tallomir sync connection key"), secret,
                                            QCryptographicHash::Sha256);
}

// Challenges and identifiers are ordered by role, not by who is calling, so both sides compute the
// same value for a given role.
QByteArray TLMSyncProofOf(TLMSyncRole role, const QByteArray &secret, const QByteArray &initiatorChallenge,
                          const QByteArray &responderChallenge, const QString &initiatorDocumentID,
                          const QString &responderDocumentID)
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, secret);
    code.addData(role == TLMSyncRole::Initiator ? QByteArrayLiteral("initiator")
                                                : QByteArrayLiteral("responder"));
    code.addData(initiatorChallenge);
    code.addData(responderChallenge);
    code.addData(initiatorDocumentID.toUtf8());
    // Separates two texts of varying length: without it "ab" and "c" would give the same bytes as
    // "a" and "bc".
    code.addData(QByteArray(1, '\0'));
    code.addData(responderDocumentID.toUtf8());
    return code.result();
}

bool TLMSyncProofsAreEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Gathers the differing bits of all bytes instead of stopping at the first mismatch.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QByteArray TLMSyncRandomBytes(int count)
{
    // Rounds up to whole 32-bit words: 32 bytes take 8 words, 5 bytes take 2, of which the first 5
    // bytes are copied out.
    std::vector<quint32> words(size_t(count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), count);
}

QString TLMSyncNewPasscode()
{
    // The upper bound is excluded. The passcode stays text because its leading zeros count: 42
    // becomes "00042".
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(100000), 5, 10, QLatin1Char('0'));
}
