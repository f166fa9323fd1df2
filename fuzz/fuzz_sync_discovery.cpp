// Other machines on the network publish a sync service with a TXT record and serve their picture in
// an icon message; both arrive from anyone. A TXT record must give values only as the strict rules
// allow (UTF-8 of at most 255 bytes, numbers only when the whole value is one), a peer is syncable
// exactly when both versions equal ours, and its status line is one of the known texts. An icon
// message, however its bytes are cut, must complete exactly at its announced length within 16 bytes
// and 256 KiB, or be refused.
//
// Input: one byte choosing the reader (even: a TXT record, odd: an icon message).
// - TXT record: this document's data version and sync version (one byte each), then the peer's name,
//   this document's synced documents (lines of "identifier" or "identifier<TAB>date number") and the
//   record as it travels (strings of "key=value" or "key", each after its length byte), cut at NULs.
// - Icon message: one byte for the chunk size, then the bytes as they come off the connection.
#include "FuzzSupport.h"

#include "sync/TLMSyncIconMessage.h"
#include "sync/TLMSyncPeerRecord.h"

#include <QRegularExpression>
#include <QtEndian>

namespace {

constexpr qsizetype maximumTXTValueLength = 255;

// The record as the discovery layer hands it over: a later key replaces an earlier one.
TLMSyncTXTRecord txtRecordOf(const QByteArray &bytes)
{
    TLMSyncTXTRecord record;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = static_cast<unsigned char>(bytes[at]);
        const QByteArray entry = bytes.mid(at + 1, length);
        at += 1 + length;
        if (entry.isEmpty())
            continue;
        const qsizetype equals = entry.indexOf('=');
        record.insert(QString::fromUtf8(entry.left(equals < 0 ? entry.size() : equals)),
                      equals < 0 ? QByteArray() : entry.mid(equals + 1));
    }
    return record;
}

QList<TLMSyncedDocument> syncedDocumentsOf(const QByteArray &bytes)
{
    QList<TLMSyncedDocument> documents;
    for (const QByteArray &line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        TLMSyncedDocument document;
        document.documentID = fuzzText(fields.value(0));
        bool ok = false;
        const qint64 date = fields.value(1).toLongLong(&ok);
        if (ok)
            document.syncedDate = date;
        documents.append(document);
    }
    return documents;
}

void checkValues(const TLMSyncTXTRecord &record)
{
    static const QRegularExpression wholeNumber(QStringLiteral("\\A-?[0-9]+\\z"));
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const QByteArray &raw = it.value();
        const std::optional<QString> text = TLMSyncTXTText(record, it.key());
        if (text) {
            fuzzCheck(raw.size() <= maximumTXTValueLength, "a text is at most 255 bytes");
            fuzzCheck(text->toUtf8() == raw, "a text is its bytes read as UTF-8");
        }
        const std::optional<int> number = TLMSyncTXTNumber(record, it.key());
        const bool looksWhole =
            raw.size() <= maximumTXTValueLength && wholeNumber.match(QString::fromLatin1(raw)).hasMatch();
        bool fits = false;
        const int expected = looksWhole ? raw.toInt(&fits) : 0;
        if (number) {
            fuzzCheck(looksWhole, "a number is read only when the whole value is one");
            fuzzCheck(fits && *number == expected, "a number is the value it reads");
        } else {
            fuzzCheck(!(looksWhole && fits), "a whole number that fits is read");
        }
    }
}

void checkStatus(const QByteArray &input)
{
    if (input.size() < 2)
        return;
    const int dataVersion = static_cast<unsigned char>(input[0]);
    const int syncVersion = static_cast<unsigned char>(input[1]) % 4;
    const QList<QByteArray> parts = fuzzParts(input.mid(2), 3);
    const QString peerName = fuzzText(parts[0]);
    const QList<TLMSyncedDocument> synced = syncedDocumentsOf(parts[1]);
    const TLMSyncTXTRecord record = txtRecordOf(parts[2]);
    checkValues(record);

    const bool syncable = TLMSyncPossibleForTXTRecord(record, dataVersion, syncVersion);
    fuzzCheck(syncable == (TLMSyncTXTNumber(record, QStringLiteral("dataVersion")) == dataVersion &&
                           TLMSyncTXTNumber(record, QStringLiteral("syncVersion")) == syncVersion),
              "syncable exactly when both versions equal ours");
    const QString line = TLMSyncPeerStatusLine(peerName, record, synced, dataVersion, syncVersion);
    if (syncable) {
        fuzzCheck(line == QStringLiteral("Ready to sync.") || line == QStringLiteral("Never synced.") ||
                      line.startsWith(QStringLiteral("Last synced on ")),
                  "a syncable peer's line says when it last synced");
        fuzzCheck(line != QStringLiteral("Last synced on ."), "a last sync is written with its date");
    } else {
        fuzzCheck(line.contains(peerName), "a peer that cannot sync is named");
        fuzzCheck(line.endsWith(QStringLiteral("Update both devices to the latest version before syncing.")),
                  "a peer that cannot sync asks for an update");
    }
    // Older or newer only by a version that was read and differs from ours.
    const std::optional<int> peerData = TLMSyncTXTNumber(record, QStringLiteral("dataVersion"));
    const std::optional<int> peerSync = TLMSyncTXTNumber(record, QStringLiteral("syncVersion"));
    if (line.startsWith(peerName + QStringLiteral(" has an older version of "))) {
        fuzzCheck((peerData && *peerData < dataVersion) || (peerSync && *peerSync < syncVersion),
                  "an older version is one that was read lower than ours");
    }
    if (line.startsWith(peerName + QStringLiteral(" has a newer version of "))) {
        fuzzCheck((peerData && *peerData > dataVersion) || (peerSync && *peerSync > syncVersion),
                  "a newer version is one that was read higher than ours");
    }
    // The line holds the peer's name, at most one TXT value and a sentence or two of its own.
    fuzzCheck(line.size() <= peerName.size() + maximumTXTValueLength + 200, "a status line is short");
}

TLMSyncIconMessageAssembler::State assemble(const QByteArray &stream, qsizetype chunk, QByteArray &imageData)
{
    TLMSyncIconMessageAssembler assembler;
    auto state = TLMSyncIconMessageAssembler::State::Incomplete;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        state = assembler.append(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)));
        fuzzCheck(state == assembler.state(), "the state is what append answered");
        if (state != TLMSyncIconMessageAssembler::State::Incomplete)
            break;
    }
    imageData = assembler.imageData();
    return state;
}

void checkIcon(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    using State = TLMSyncIconMessageAssembler::State;
    const qsizetype chunk = 1 + static_cast<unsigned char>(input[0]) * 61;
    const QByteArray stream = input.mid(1);
    QByteArray pieces;
    const State state = assemble(stream, chunk, pieces);
    QByteArray whole;
    const State wholeState = assemble(stream, std::max<qsizetype>(stream.size(), 1), whole);
    // A message that completes before its last chunk is followed by bytes beyond it, refused at
    // once; otherwise the cutting changes nothing.
    fuzzCheck(state == wholeState || (state == State::Complete && wholeState == State::Refused),
              "the cutting does not change the outcome");
    if (state != State::Complete)
        fuzzCheck(pieces.isEmpty(), "an incomplete or refused message gives no picture");
    if (wholeState == State::Complete) {
        const quint64 length = qFromLittleEndian<quint64>(stream.constData());
        fuzzCheck(length == quint64(stream.size()), "a message completes at its length");
        fuzzCheck(length >= quint64(TLMSyncIconMessageHeaderLength) &&
                      length <= quint64(TLMSyncIconMessageMaximumLength),
                  "a message is within its bounds");
        fuzzCheck(whole == stream.mid(TLMSyncIconMessageHeaderLength) && pieces == whole,
                  "the picture is the bytes after the header");
    }
    // Whatever the bytes, framed as a message of ours they come back whole.
    if (stream.size() <= TLMSyncIconMessageMaximumLength - TLMSyncIconMessageHeaderLength) {
        QByteArray again;
        fuzzCheck(assemble(TLMSyncIconMessageWithImageData(stream), chunk, again) == State::Complete &&
                      again == stream,
                  "a framed picture comes back whole");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input = fuzzBytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        checkStatus(input);
    else
        checkIcon(input);
    return 0;
}
