// Sync messages arrive from another machine. Any bytes, cut into any chunks, must give whole
// messages within the bounds or a refusal, leave no file behind once forgotten, and decode as the
// expected values or as nothing.
//
// Input: one byte choosing the reader (the assembler awaiting no file, 610 or 710; or the payload
// decoders), one byte for the chunk size, then the bytes as they come off the connection.
#include "FuzzSupport.h"

#include "sync/TLMSyncMessageAssembler.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

void decodePayload(const QByteArray &payload)
{
    if (const auto port = TLMSyncDecodePortPayload(payload))
        fuzzCheck(*port >= 1 && *port <= 65535, "a port is a port");
    if (const auto name = TLMSyncDecodeNamePayload(payload))
        fuzzCheck(name->size() <= k_TLMSyncMaximumNameLength, "a name is short");
    if (const auto challenge = TLMSyncDecodeChallengePayload(payload))
        fuzzCheck(challenge->size() == k_TLMSyncChallengeSize, "a challenge has its size");
    if (const auto proof = TLMSyncDecodeProofPayload(payload))
        fuzzCheck(proof->proof.size() == 32, "a proof has its size");
    if (const auto token = TLMSyncDecodeControlTokenPayload(payload))
        fuzzCheck(token->size() == k_TLMSyncSecretSize, "a token has its size");
    (void)TLMSyncIsDictionaryPayload(payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int reader = data[0] % 4;
    const qsizetype chunk = 1 + data[1] * 97;
    const QByteArray stream = fuzzBytes(data + 2, size - 2);
    static QTemporaryDir folder;
    {
        TLMSyncMessageAssembler assembler(folder.path());
        // A small disk, so that announced files beyond it are refused unwritten.
        assembler.setFreeSpace([](const QString &) { return k_TLMSyncFreeSpaceReserve + (1 << 20); });
        assembler.setAcceptedFileType(reader == 1   ? k_TLMSyncMessage_ActualData
                                      : reader == 2 ? k_TLMSyncMessage_FinalData
                                                    : 0);
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            const auto result =
                assembler.receiveData(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)));
            if (result == TLMSyncMessageAssembler::Result::Refused) {
                fuzzCheck(!assembler.refusal().isEmpty(), "a refusal says why");
                fuzzCheck(!assembler.isAssembling(), "a refusal forgets the message");
                break;
            }
            while (auto message = assembler.dequeueNextMessage()) {
                fuzzCheck(TLMSyncIsKnownMessageType(message->type), "only known types complete");
                fuzzCheck(message->data.size() <= k_TLMSyncMaximumArchiveSize, "archives are bounded");
                if (!message->filePath.isEmpty())
                    QFile::remove(message->filePath);
                if (reader == 3)
                    decodePayload(message->data);
            }
        }
    }
    fuzzCheck(QDir(folder.path()).isEmpty(), "nothing received stays behind");
    if (reader == 3)
        decodePayload(stream);
    return 0;
}
