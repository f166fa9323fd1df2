/*
 * Wraps the database merge in the three forms the document store calls. Two of them end in a
 * file-level merge that copies both inputs, merges the copies and puts the result in place of the
 * working file; the third merges the caller's files directly and passes on whether it was
 * cancelled. The last function hands all three to the document class, which needs to happen before
 * the store can use them.
 */
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMFileErrorDetails.h"
#include "sync/TLMDatabaseMerge.h"

#include <QDir>
#include <QUuid>

namespace {

// A fresh path in this run's temporary folder; empty, so that copying to it fails, without one.
QString scratchPath()
{
    const QString folder = QVTemporaryDirectory();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Copies `source` to `destination` (atomically: beside it, then renamed over it); a failure is
// logged and added as "unableToCopyFile".
bool copyFile(const QString &source, const QString &destination, bool atomically)
{
    // `error` may stay null even though the copy failed, so only the log line depends on it; the
    // named error is added either way.
    QVError error;
    if (QVNSFileManagerAdditions::copyItemAtPathAtomically(source, destination, atomically, &error))
        return true;
    if (!error.isNull())
        QVLog(QStringLiteral("%@"), error.description());
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToCopyFile"), TLMDetailsForCopyItemAt(source, destination, error));
    return false;
}

// Removes the scratch copies whatever happened to them.
class ScratchCopies
{
public:
    ~ScratchCopies()
    {
        for (const QString &path : {receiving, incoming})
            std::ignore =
                QVFileManagerPrivate::removeItem(path); // best effort: a leftover goes with the run's folder
    }
    // Each member calls `scratchPath` itself, so the two copies get different names.
    const QString receiving = scratchPath();
    const QString incoming = scratchPath();
};

} // namespace

bool TLMMergeIntoWorkingDatabase(const QString &workingPath, const QString &path)
{
    // Declared before the first copy, so its destructor clears up on every return below, including
    // after a half-finished copy.
    const ScratchCopies scratch;
    if (!copyFile(workingPath, scratch.receiving, false) || !copyFile(path, scratch.incoming, false))
        return false;
    // A cancelled merge answers false just like a failed one, and the working file has not been
    // touched yet.
    if (TLMDatabaseMerge::syncDatabase(scratch.receiving, scratch.incoming) != TLMDatabaseMergeResult::merged)
        return false;
    return copyFile(scratch.receiving, workingPath, true);
}

bool TLMSyncWithDatabaseAtPath(TLMAccountsDocument &document, const QString &path)
{
    // The close comes first, and && skips the merge if it fails, so the working file is not
    // replaced under a connection that is still open.
    return document.closeDatabase() && TLMMergeIntoWorkingDatabase(document.workingDatabasePath(), path);
}

TLMAccountsDocumentMergeResult TLMMergeDatabaseInPlace(const QString &path, const QString &otherPath,
                                                       qint64 saveOrSyncID,
                                                       const std::function<bool(qint64)> &shouldContinue)
{
    // Errors are not displayed from here, since the caller collects them.
    TLMDatabaseMergeOptions options;
    options.saveOrSyncID = saveOrSyncID;
    options.saveOrSyncShouldContinue = shouldContinue;
    options.displaysErrors = false;
    switch (TLMDatabaseMerge::syncDatabase(path, otherPath, options)) {
    case TLMDatabaseMergeResult::merged:
        return TLMAccountsDocumentMergeResult::merged;
    case TLMDatabaseMergeResult::cancelled:
        return TLMAccountsDocumentMergeResult::cancelled;
    case TLMDatabaseMergeResult::failed:
        break;
    }
    // Reached for `failed`, and for any value the switch does not name.
    return TLMAccountsDocumentMergeResult::failed;
}

void TLMInstallDatabaseMerger()
{
    // The functions are matched by position, so their order has to follow the merger's members.
    TLMAccountsDocument::setDatabaseMerger(
        {TLMSyncWithDatabaseAtPath, TLMMergeIntoWorkingDatabase, TLMMergeDatabaseInPlace});
}
