// The keys of a sync connection and the proof each side gives of knowing the shared secret: the
// passcode on a first sync of two documents, their pair's secret afterwards.
//
// - Connection key: HMAC-SHA-256 keyed by the secret over "Tallomir sync connection key".
// - Identity of the pre-shared key: "TLMSync2;" + the initiator's document identifier + ";passcode"
//   or ";pair".
// - Proof: HMAC-SHA-256 keyed by the secret over the role ("initiator" or "responder"), the
//   initiator's challenge, the responder's challenge, the initiator's document identifier, a zero
//   byte and the responder's document identifier. The role keeps one side's answer from being sent
//   back as the other's.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

enum class TLMSyncSecretKind { Passcode, PairSecret };

struct TLMSyncIdentity
{
    QString initiatorDocumentID;
    TLMSyncSecretKind kind = TLMSyncSecretKind::Passcode;
};

[[nodiscard]] QByteArray TLMSyncEncodeIdentity(const TLMSyncIdentity &identity);
// Nothing for an identity that is not one of ours.
[[nodiscard]] std::optional<TLMSyncIdentity> TLMSyncDecodeIdentity(const QByteArray &identity);

// The secret's bytes: the passcode's UTF-8 text, or the pair's 32 bytes.
[[nodiscard]] QByteArray TLMSyncConnectionKey(const QByteArray &secret);

enum class TLMSyncRole { Initiator, Responder };
[[nodiscard]] QByteArray TLMSyncProofOf(TLMSyncRole role, const QByteArray &secret,
                                        const QByteArray &initiatorChallenge,
                                        const QByteArray &responderChallenge,
                                        const QString &initiatorDocumentID,
                                        const QString &responderDocumentID);
// Compares in a time that does not depend on where the two differ.
[[nodiscard]] bool TLMSyncProofsAreEqual(const QByteArray &a, const QByteArray &b);

// 32 bytes of the system's secure random source.
[[nodiscard]] QByteArray TLMSyncRandomBytes(int count = 32);
// A new five-digit passcode from the same source, "00000" to "99999".
[[nodiscard]] QString TLMSyncNewPasscode();
