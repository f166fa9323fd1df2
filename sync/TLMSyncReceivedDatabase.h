// The checks a database received from the other computer of a sync passes before anything of it is
// used: it arrived whole (as long as the other side announced), it is an Accounts database of the
// current data version with no trigger or view, its pages pass the full integrity check, and it is
// the expected document's. Each refusal adds an error naming what failed, with the file's path.
#pragma once

#include <QString>

enum class TLMSyncReceivedDatabaseState {
    accepted,
    // "unableToSyncIncompleteDatabase": its size is not the announced one.
    incomplete,
    // "unableToSyncForeignDatabase": no Accounts database of the current data version (an older
    // one included), one with a trigger or a view, one that keeps a write-ahead log, or one
    // without exactly one general row.
    foreign,
    // "unableToSyncDamagedDatabase": the integrity check fails.
    damaged,
    // "unableToSyncOtherDocumentDatabase": its general row names another document.
    otherDocument,
};

// `announcedSize` is the byte count the other side's message announced (64-bit: files of 4 GiB and
// more are fine); `expectedDocumentID` the identifier the file's general row must hold: the
// other document's proven identity for its data, this document's own for the merged data.
[[nodiscard]] TLMSyncReceivedDatabaseState
TLMSyncCheckReceivedDatabase(const QString &path, qint64 announcedSize, const QString &expectedDocumentID);
