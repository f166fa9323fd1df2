// The merge of two Accounts databases: the incoming file is folded into the receiving file record
// by record, so that the receiving file ends with the union of both. It runs headless on the
// caller's thread, on one connection with the receiving file as main and the incoming file
// attached as "syncDatabase". Both files change in place, so callers always pass scratch copies,
// keep the receiving copy only when the merge answers `merged`, and discard both otherwise.
//
// Errors are collected in the calling thread's error scope "syncingDatabase" inside an invisible
// scope of the merge's own, and shown only when the merge failed.
#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

struct sqlite3;

struct TLMDatabaseMergeOptions
{
    // The caller's save-or-sync generation. Above 0, the merge asks `saveOrSyncShouldContinue`
    // with it at each checkpoint and stops as cancelled on false; at 0 or below it never asks.
    qint64 saveOrSyncID = -1;
    std::function<bool(qint64 saveOrSyncID)> saveOrSyncShouldContinue;
    // Whether a failed merge shows its errors itself; without, they stay in the calling thread's
    // error list for the caller to carry where it shows them.
    bool displaysErrors = true;

    // The generation of a job dictionary ("saveOrSyncID"; -1 without the key) with its checkpoint.
    static TLMDatabaseMergeOptions withJob(const QVariantMap &job,
                                           std::function<bool(qint64)> saveOrSyncShouldContinue);
};

enum class TLMDatabaseMergeResult {
    // Every phase ran and the receiving file passed its final integrity check.
    merged,
    // A checkpoint said no; both files are in whatever state the interrupted phase left.
    cancelled,
    // A step failed or a file was refused; the errors have been shown (unless asked otherwise).
    failed,
};

class TLMDatabaseMerge
{
public:
    // Refuses, before it writes anything, a file that is no Accounts database of the current data
    // version ("unableToMergeForeignDatabase") or that fails its integrity check
    // ("unableToMergeDamagedDatabase").
    [[nodiscard]] static TLMDatabaseMergeResult syncDatabase(const QString &receivingPath,
                                                             const QString &incomingPath,
                                                             const TLMDatabaseMergeOptions &options = {});
};
