// What travels on the two connections of a peer sync: the 8-byte little-endian header of every
// message, the message types, the greetings, and the property-list payloads with the checks that
// a received one must pass before its values are used.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

enum TLMSyncMessageType : qint32 {
    k_TLMSyncMessage_Refusal = 0,
    // The two proof messages come first on every sync connection, before anything else is taken.
    k_TLMSyncMessage_Challenge = 3,
    k_TLMSyncMessage_Proof = 4,
    k_TLMSyncMessage_ControlListenerPort = 5,
    k_TLMSyncMessage_SyncSuccess = 100,
    k_TLMSyncMessage_SyncPermissionRequest = 500,
    k_TLMSyncMessage_SyncPermission = 510,
    k_TLMSyncMessage_ActualDataRequest = 600,
    k_TLMSyncMessage_ActualData = 610,
    k_TLMSyncMessage_FinalData = 710,
    k_TLMSyncMessage_Cancel = -1,
    k_TLMSyncMessage_Error = -2,
};

struct TLMSyncMessageHeader
{
    quint32 length = 0; // the whole message, these 8 bytes included
    qint32 type = -1;
};

constexpr qsizetype k_TLMSyncMessageHeaderSize = 8;
// No archive message of the protocol comes near this; anything longer is refused unread.
constexpr qsizetype k_TLMSyncMaximumArchiveSize = 64 * 1024;
// A received file must leave this much free in the temporary folder.
constexpr qint64 k_TLMSyncFreeSpaceReserve = 64ll * 1024 * 1024;

[[nodiscard]] QByteArray TLMSyncEncodeHeader(const TLMSyncMessageHeader &header);
[[nodiscard]] TLMSyncMessageHeader TLMSyncDecodeHeader(const char *eightBytes);

[[nodiscard]] bool TLMSyncIsKnownMessageType(qint32 type);
[[nodiscard]] bool TLMSyncIsFileMessageType(qint32 type);
[[nodiscard]] bool TLMSyncIsBareMessageType(qint32 type); // refusal, cancel, error: header only

// Header and archived payload of one message; empty when the payload cannot be archived.
[[nodiscard]] QByteArray TLMSyncArchiveMessage(qint32 type, const QVariantMap &payload);
// A header-only message (refusal, cancel, error).
[[nodiscard]] QByteArray TLMSyncBareMessage(qint32 type);

// The greetings that open the sync and the control connection, without a header.
[[nodiscard]] QByteArray TLMSyncConnectionGreeting();
[[nodiscard]] QByteArray TLMSyncControlGreeting();

// The payloads. Each decoder answers nothing unless the archive holds a dictionary whose named
// values have the expected types and ranges.
// The control listener's port, and the token that the control connection must present.
[[nodiscard]] QVariantMap TLMSyncPortPayload(int portNumber, const QByteArray &controlToken = QByteArray());
[[nodiscard]] std::optional<int> TLMSyncDecodePortPayload(const QByteArray &archive);
[[nodiscard]] std::optional<QByteArray> TLMSyncDecodeControlTokenPayload(const QByteArray &archive);
[[nodiscard]] QVariantMap TLMSyncNamePayload(const QString &name);
[[nodiscard]] std::optional<QString> TLMSyncDecodeNamePayload(const QByteArray &archive);
[[nodiscard]] QVariantMap TLMSyncPermissionPayload();
[[nodiscard]] QVariantMap TLMSyncSuccessPayload();
// An archive of any property-list dictionary (permission, success, the empty data request).
[[nodiscard]] bool TLMSyncIsDictionaryPayload(const QByteArray &archive);

constexpr int k_TLMSyncChallengeSize = 32;
constexpr int k_TLMSyncSecretSize = 32;
constexpr int k_TLMSyncMaximumNameLength = 255;

[[nodiscard]] QVariantMap TLMSyncChallengePayload(const QByteArray &challenge);
[[nodiscard]] std::optional<QByteArray> TLMSyncDecodeChallengePayload(const QByteArray &archive);

struct TLMSyncProofPayload
{
    QByteArray proof;      // 32 bytes
    QByteArray pairSecret; // 32 bytes from the responder on a first sync, else empty
};
[[nodiscard]] QVariantMap TLMSyncEncodeProofPayload(const TLMSyncProofPayload &payload);
[[nodiscard]] std::optional<TLMSyncProofPayload> TLMSyncDecodeProofPayload(const QByteArray &archive);
