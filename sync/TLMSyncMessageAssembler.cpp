/*
 * Turns a stream of chunks into queued messages through a small state machine. receiveData gathers
 * the header, beginMessage checks it and opens a file if the type needs one, takePayload stores
 * the bytes, and complete moves the result to the queue. A set m_header means that the payload is
 * being received. Refusals go through refuse, which drops the unfinished message and keeps the
 * reason until the next chunk.
 */
#include "sync/TLMSyncMessageAssembler.h"

#include "foundation/diagnostics/QVFormat.h"

#include <QDir>
#include <QStorageInfo>
#include <QUuid>

TLMSyncMessageAssembler::TLMSyncMessageAssembler(QString temporaryFolder)
    : m_temporaryFolder(std::move(temporaryFolder)),
      m_freeSpace([](const QString &folder) { return QStorageInfo(folder).bytesAvailable(); })
{
}

TLMSyncMessageAssembler::~TLMSyncMessageAssembler()
{
    // Files of messages that were never dequeued are deleted along with an unfinished one.
    clear();
}

qint64 TLMSyncMessageAssembler::announcedFileBytes() const
{
    // Also serves as the payload size of archive messages in takePayload, despite its name.
    return m_header ? qint64(m_header->length) - k_TLMSyncMessageHeaderSize : 0;
}

TLMSyncMessageAssembler::Result TLMSyncMessageAssembler::receiveData(QByteArrayView chunk)
{
    m_refusal.clear();
    if (!m_header) {
        // A header may arrive split over several chunks; only its missing bytes are taken, and the
        // rest of the chunk is payload.
        const qsizetype wanted = k_TLMSyncMessageHeaderSize - m_headerBytes.size();
        m_headerBytes.append(chunk.first(std::min(wanted, chunk.size())));
        chunk = chunk.sliced(std::min(wanted, chunk.size()));
        if (m_headerBytes.size() < k_TLMSyncMessageHeaderSize)
            return Result::Incomplete;
        const Result begun = beginMessage();
        if (begun == Result::Complete && !chunk.isEmpty()) {
            // complete() has already queued the message, so refuse() alone would leave it there.
            // clear() empties the whole queue, earlier messages included.
            clear();
            return refuse(QStringLiteral("bytes beyond the end of a message"));
        }
        if (begun != Result::Incomplete)
            return begun;
    }
    return takePayload(chunk);
}

TLMSyncMessageAssembler::Result TLMSyncMessageAssembler::beginMessage()
{
    const TLMSyncMessageHeader header = TLMSyncDecodeHeader(m_headerBytes.constData());
    // The length includes the header, so a smaller one would make the payload size below negative.
    if (header.length < k_TLMSyncMessageHeaderSize)
        return refuse(QVFormat(QStringLiteral("a message length of %u"), header.length));
    if (!TLMSyncIsKnownMessageType(header.type))
        return refuse(QVFormat(QStringLiteral("an unknown message type %d"), header.type));
    const qint64 payloadSize = qint64(header.length) - k_TLMSyncMessageHeaderSize;
    if (TLMSyncIsBareMessageType(header.type) && payloadSize != 0)
        return refuse(QVFormat(QStringLiteral("a payload on message type %d"), header.type));
    if (TLMSyncIsFileMessageType(header.type)) {
        if (header.type != m_acceptedFileType)
            return refuse(QVFormat(QStringLiteral("a file of type %d that was not awaited"), header.type));
        const qint64 free = m_freeSpace(m_temporaryFolder);
        // With a reserve of 64 MiB and 100 MiB free, a file of up to 36 MiB is taken. QStorageInfo
        // answers -1 for an invalid volume, which refuses even an empty file.
        if (payloadSize > free - k_TLMSyncFreeSpaceReserve)
            return refuse(
                QVFormat(QStringLiteral("a file of %lld bytes with %lld bytes free"), payloadSize, free));
        m_file = std::make_unique<QFile>(
            QDir(m_temporaryFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Dropped before refuse(), whose reset would otherwise delete whatever stands at that
            // path; NewOnly also fails when a file is already there.
            m_file.reset();
            return refuse(QStringLiteral("a received file that cannot be written"));
        }
    } else if (payloadSize > k_TLMSyncMaximumArchiveSize) {
        return refuse(QVFormat(QStringLiteral("an archive of %lld bytes"), payloadSize));
    }
    m_header = header;
    // No further chunk is needed to end a message without payload, so it is completed at once.
    if (payloadSize == 0)
        return complete();
    return Result::Incomplete;
}

TLMSyncMessageAssembler::Result TLMSyncMessageAssembler::takePayload(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return Result::Incomplete;
    const qint64 payloadSize = announcedFileBytes();
    const qint64 had = m_file ? m_fileBytes : m_payload.size();
    // Tested before anything is stored, so neither the file nor the archive grows beyond its
    // announced size.
    if (had + bytes.size() > payloadSize)
        return refuse(QStringLiteral("bytes beyond the end of a message"));
    if (m_file) {
        if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
            return refuse(QStringLiteral("a received file that cannot be written"));
        m_fileBytes += bytes.size();
    } else {
        m_payload.append(bytes);
    }
    if (had + bytes.size() == payloadSize)
        return complete();
    return Result::Incomplete;
}

TLMSyncMessageAssembler::Result TLMSyncMessageAssembler::complete()
{
    TLMSyncMessage message{m_header->type, m_payload, QString()};
    if (m_file) {
        // QFile buffers its writes, so a full disk may show only here; the message is queued only
        // after the flush succeeded.
        if (!m_file->flush())
            return refuse(QStringLiteral("a received file that cannot be written"));
        m_file->close();
        message.filePath = m_file->fileName();
        message.announcedFileSize = announcedFileBytes();
        // The file now belongs to the queued message. Were m_file still set, resetReceivedData()
        // below would delete the finished file.
        m_file.reset();
    }
    m_queue.push_back(std::move(message));
    resetReceivedData();
    return Result::Complete;
}

TLMSyncMessageAssembler::Result TLMSyncMessageAssembler::refuse(const QString &reason)
{
    resetReceivedData();
    m_refusal = reason;
    return Result::Refused;
}

std::optional<TLMSyncMessage> TLMSyncMessageAssembler::dequeueNextMessage()
{
    if (m_queue.empty())
        return std::nullopt;
    // The caller takes over the message's file: once out of the queue, neither clear() nor the
    // destructor removes it.
    TLMSyncMessage message = std::move(m_queue.front());
    m_queue.pop_front();
    return message;
}

void TLMSyncMessageAssembler::resetReceivedData()
{
    m_headerBytes.clear();
    m_header.reset();
    m_payload.clear();
    // m_file is set only while a file is unfinished, so what is removed here is never one that a
    // queued message refers to.
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
    m_fileBytes = 0;
}

void TLMSyncMessageAssembler::clear()
{
    resetReceivedData();
    for (const TLMSyncMessage &message : m_queue)
        if (!message.filePath.isEmpty())
            QFile::remove(message.filePath);
    m_queue.clear();
}
