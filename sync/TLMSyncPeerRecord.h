// What this document makes of another machine's published sync service: whether the two can sync
// and the status line under the machine's name. Everything here comes from the network, so each
// TXT value is read as UTF-8 of at most 255 bytes and numbers only when the whole value is one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One row of `synceddocuments`: a document this one has synced with, and when (a date number).
struct TLMSyncedDocument
{
    QString documentID;
    std::optional<qint64> syncedDate;
    // Whether the two hold a pair secret, so that the passcode is not asked again.
    bool hasPairSecret = false;
};

using TLMSyncTXTRecord = QMap<QString, QByteArray>;

// The value as text; nothing when absent, longer than 255 bytes or not UTF-8.
[[nodiscard]] std::optional<QString> TLMSyncTXTText(const TLMSyncTXTRecord &record, const QString &key);
// The value as a decimal number, "-" allowed; nothing unless the whole value is one ("28abc" is not).
[[nodiscard]] std::optional<int> TLMSyncTXTNumber(const TLMSyncTXTRecord &record, const QString &key);

// A peer is syncable when its data and sync versions equal ours.
[[nodiscard]] bool TLMSyncPossibleForTXTRecord(const TLMSyncTXTRecord &record, int dataVersion,
                                               int syncVersion);

// The second line of a peer's row.
[[nodiscard]] QString TLMSyncPeerStatusLine(const QString &peerName, const TLMSyncTXTRecord &record,
                                            const QList<TLMSyncedDocument> &syncedDocuments, int dataVersion,
                                            int syncVersion);

// The document row of `syncedDocuments` with the identifier; nothing when not listed.
[[nodiscard]] std::optional<TLMSyncedDocument>
TLMSyncedDocumentWithID(const QList<TLMSyncedDocument> &documents, const QString &documentID);
