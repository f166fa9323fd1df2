/*
 * Turns sync payloads into bytes and received bytes back into checked values. An outgoing map is
 * archived and prefixed with its header; an incoming archive, passed without that header, goes
 * through dictionaryOf for size and shape, then through a type and size or range check on the
 * named value. A failure at either stage gives an empty optional with no error reported. Nothing
 * is kept between calls, so their order is free.
 */
#include "sync/TLMSyncMessages.h"

#include "platform/QVKeyedArchive.h"

#include <QtEndian>

namespace {

// Builders and decoders share these keys, so the two cannot drift apart. They are part of what
// travels: a peer that used another spelling would have its value taken as absent.
const QString portNumberKey = QStringLiteral("portNumber");
const QString nameKey = QStringLiteral("name");
const QString challengeKey = QStringLiteral("challenge");
const QString proofKey = QStringLiteral("proof");
const QString pairSecretKey = QStringLiteral("pairSecret");
const QString controlTokenKey = QStringLiteral("controlToken");

// The size is tested before the archive is parsed, so an oversized one costs no decoding; exactly
// 65536 bytes still passes. An empty dictionary passes too, which leaves missing keys to the
// callers.
[[nodiscard]] std::optional<QVariantMap> dictionaryOf(const QByteArray &archive)
{
    if (archive.size() > k_TLMSyncMaximumArchiveSize)
        return std::nullopt;
    const QVariant root = QVKeyedArchiveObjectWithData(archive);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root.toMap();
}

// QVariant would also convert text, booleans and fractions to a number, so the stored type is
// tested before any conversion.
[[nodiscard]] bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// An absent key yields an invalid QVariant, whose type is not QByteArray, so it fails here like a
// value of the wrong type or length.
[[nodiscard]] std::optional<QByteArray> bytesOfSize(const QVariantMap &map, const QString &key, int size)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QByteArray || value.toByteArray().size() != size)
        return std::nullopt;
    return value.toByteArray();
}

} // namespace

QByteArray TLMSyncEncodeHeader(const TLMSyncMessageHeader &header)
{
    QByteArray bytes(k_TLMSyncMessageHeaderSize, '\0');
    // For example, length 108 and type 600 become 6C 00 00 00 58 02 00 00. The byte order is fixed
    // here, whatever the machine's own, and a negative type keeps its sign as two's complement.
    qToLittleEndian<quint32>(header.length, bytes.data());
    qToLittleEndian<qint32>(header.type, bytes.data() + 4);
    return bytes;
}

// Needs eight readable bytes. Neither field is judged here: the length may be below 8 and the type
// unknown.
TLMSyncMessageHeader TLMSyncDecodeHeader(const char *eightBytes)
{
    return {qFromLittleEndian<quint32>(eightBytes), qFromLittleEndian<qint32>(eightBytes + 4)};
}

// A type added to the enumeration must be listed here as well, or it counts as unknown.
bool TLMSyncIsKnownMessageType(qint32 type)
{
    switch (type) {
    case k_TLMSyncMessage_Refusal:
    case k_TLMSyncMessage_Challenge:
    case k_TLMSyncMessage_Proof:
    case k_TLMSyncMessage_ControlListenerPort:
    case k_TLMSyncMessage_SyncSuccess:
    case k_TLMSyncMessage_SyncPermissionRequest:
    case k_TLMSyncMessage_SyncPermission:
    case k_TLMSyncMessage_ActualDataRequest:
    case k_TLMSyncMessage_ActualData:
    case k_TLMSyncMessage_FinalData:
    case k_TLMSyncMessage_Cancel:
    case k_TLMSyncMessage_Error:
        return true;
    default:
        return false;
    }
}

bool TLMSyncIsFileMessageType(qint32 type)
{
    return type == k_TLMSyncMessage_ActualData || type == k_TLMSyncMessage_FinalData;
}

bool TLMSyncIsBareMessageType(qint32 type)
{
    return type == k_TLMSyncMessage_Refusal || type == k_TLMSyncMessage_Cancel ||
           type == k_TLMSyncMessage_Error;
}

QByteArray TLMSyncArchiveMessage(qint32 type, const QVariantMap &payload)
{
    const QByteArray archive = QVKeyedArchiveDataWithRootObject(payload);
    if (archive.isEmpty())
        return QByteArray();
    // The length counts the header too: a 100-byte archive is announced as 108.
    return TLMSyncEncodeHeader({quint32(archive.size() + k_TLMSyncMessageHeaderSize), type}) + archive;
}

QByteArray TLMSyncBareMessage(qint32 type)
{
    return TLMSyncEncodeHeader({quint32(k_TLMSyncMessageHeaderSize), type});
}

QByteArray TLMSyncConnectionGreeting()
{
    return QByteArrayLiteral("TLMS2");
}

QByteArray TLMSyncControlGreeting()
{
    return QByteArrayLiteral("TLMSControl");
}

QVariantMap TLMSyncPortPayload(int portNumber, const QByteArray &controlToken)
{
    QVariantMap map{{portNumberKey, portNumber}};
    // Without a token the key is left out, so the port still decodes while
    // TLMSyncDecodeControlTokenPayload answers nothing.
    if (!controlToken.isEmpty())
        map.insert(controlTokenKey, controlToken);
    return map;
}

std::optional<QByteArray> TLMSyncDecodeControlTokenPayload(const QByteArray &archive)
{
    const auto map = dictionaryOf(archive);
    if (!map)
        return std::nullopt;
    return bytesOfSize(*map, controlTokenKey, k_TLMSyncSecretSize);
}

std::optional<int> TLMSyncDecodePortPayload(const QByteArray &archive)
{
    const auto map = dictionaryOf(archive);
    if (!map)
        return std::nullopt;
    const QVariant value = map->value(portNumberKey);
    if (!isInteger(value))
        return std::nullopt;
    // Widened before the range test, so that a large value is not cut down to a plausible port:
    // 65616 is refused, not read as 80. An unsigned value too big for qlonglong turns negative and
    // fails as well.
    const qlonglong port = value.toLongLong();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

QVariantMap TLMSyncNamePayload(const QString &name)
{
    return {{nameKey, name}};
}

std::optional<QString> TLMSyncDecodeNamePayload(const QByteArray &archive)
{
    const auto map = dictionaryOf(archive);
    if (!map)
        return std::nullopt;
    const QVariant value = map->value(nameKey);
    // The limit counts UTF-16 units, not bytes or visible characters. An empty name is accepted.
    if (value.typeId() != QMetaType::QString || value.toString().size() > k_TLMSyncMaximumNameLength)
        return std::nullopt;
    return value.toString();
}

QVariantMap TLMSyncPermissionPayload()
{
    return {{QStringLiteral("sync permission"), QStringLiteral("permission")}};
}

QVariantMap TLMSyncSuccessPayload()
{
    return {{QStringLiteral("sync success state"), QStringLiteral("finished")}};
}

// Tests the shape alone; which keys the dictionary holds makes no difference.
bool TLMSyncIsDictionaryPayload(const QByteArray &archive)
{
    return dictionaryOf(archive).has_value();
}

QVariantMap TLMSyncChallengePayload(const QByteArray &challenge)
{
    return {{challengeKey, challenge}};
}

std::optional<QByteArray> TLMSyncDecodeChallengePayload(const QByteArray &archive)
{
    const auto map = dictionaryOf(archive);
    if (!map)
        return std::nullopt;
    return bytesOfSize(*map, challengeKey, k_TLMSyncChallengeSize);
}

QVariantMap TLMSyncEncodeProofPayload(const TLMSyncProofPayload &payload)
{
    QVariantMap map{{proofKey, payload.proof}};
    if (!payload.pairSecret.isEmpty())
        map.insert(pairSecretKey, payload.pairSecret);
    return map;
}

std::optional<TLMSyncProofPayload> TLMSyncDecodeProofPayload(const QByteArray &archive)
{
    const auto map = dictionaryOf(archive);
    if (!map)
        return std::nullopt;
    const auto proof = bytesOfSize(*map, proofKey, 32);
    if (!proof)
        return std::nullopt;
    TLMSyncProofPayload payload{*proof, {}};
    // The secret may be absent, but one that is present with the wrong type or size refuses the
    // whole payload instead of passing for absent.
    if (map->contains(pairSecretKey)) {
        const auto secret = bytesOfSize(*map, pairSecretKey, k_TLMSyncSecretSize);
        if (!secret)
            return std::nullopt;
        payload.pairSecret = *secret;
    }
    return payload;
}
