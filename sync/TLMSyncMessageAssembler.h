// Rebuilds sync messages from the chunks a connection delivers and queues them, oldest first.
// Archive payloads are held in memory; a database file is written straight into a new file of the
// temporary folder. Anything outside the protocol's bounds is refused before it is kept: a length
// below the header's, an archive above 64 KiB, a file that would leave less than 64 MiB free, a
// file of a type that is not awaited, an unknown type, and bytes beyond a message's end. A refusal
// forgets the message being assembled and removes its file.
#pragma once

#include "sync/TLMSyncMessages.h"

#include <QFile>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

struct TLMSyncMessage
{
    qint32 type = -1;
    QByteArray data;              // the payload of an archive message
    QString filePath;             // the received file of types 610 and 710
    qint64 announcedFileSize = 0; // its byte count, as the header announced it
};

class TLMSyncMessageAssembler
{
public:
    enum class Result { Incomplete, Complete, Refused };

    explicit TLMSyncMessageAssembler(QString temporaryFolder);
    ~TLMSyncMessageAssembler();
    TLMSyncMessageAssembler(const TLMSyncMessageAssembler &) = delete;
    TLMSyncMessageAssembler &operator=(const TLMSyncMessageAssembler &) = delete;

    // The file type (610 or 710) that may arrive now; 0 refuses both.
    void setAcceptedFileType(qint32 type) { m_acceptedFileType = type; }
    // Answers the free bytes of a folder; tests replace it.
    void setFreeSpace(std::function<qint64(const QString &folder)> freeSpace)
    {
        m_freeSpace = std::move(freeSpace);
    }

    // Takes one chunk. Complete when it ended a message (now queued); Refused with the reason in
    // `refusal()`: the connection must be closed.
    Result receiveData(QByteArrayView chunk);
    [[nodiscard]] bool hasQueuedMessage() const { return !m_queue.empty(); }
    // The newest queued message; only while one is queued.
    [[nodiscard]] const TLMSyncMessage &lastMessage() const { return m_queue.back(); }
    void setTemporaryFolder(const QString &folder) { m_temporaryFolder = folder; }
    [[nodiscard]] std::optional<TLMSyncMessage> dequeueNextMessage();
    // Forgets the message being assembled and removes its unfinished file; queued messages stay.
    void resetReceivedData();
    // Forgets everything: the message being assembled and the queue, whose files are removed.
    void clear();

    [[nodiscard]] QString refusal() const { return m_refusal; }
    [[nodiscard]] bool isAssembling() const { return m_header.has_value() || !m_headerBytes.isEmpty(); }
    // File bytes received of the message being assembled, and the file's announced size.
    [[nodiscard]] qint64 receivedFileBytes() const { return m_fileBytes; }
    [[nodiscard]] qint64 announcedFileBytes() const;

private:
    Result refuse(const QString &reason);
    Result beginMessage();
    Result takePayload(QByteArrayView bytes);
    Result complete();

    QString m_temporaryFolder;
    qint32 m_acceptedFileType = 0;
    std::function<qint64(const QString &)> m_freeSpace;
    QByteArray m_headerBytes;
    std::optional<TLMSyncMessageHeader> m_header;
    QByteArray m_payload;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileBytes = 0;
    std::deque<TLMSyncMessage> m_queue;
    QString m_refusal;
};
