/*
 * Runs the database steps of a peer sync, for the side that sends its data first and for the side
 * that merges. Each entry point opens a ProcessingScope and runs its steps as one && chain that
 * stops at the first failure; on failure it marks the scope, whose end then shows the collected
 * errors. Scratch copies pass to the caller on success and are removed on failure. The working
 * database is replaced only through TLMSyncInstallDatabase, after the received file was accepted.
 */
#include "sync/TLMSyncExchangedData.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "store/document/TLMFileErrorDetails.h"
#include "sync/TLMDatabaseMerge.h"
#include "sync/TLMSyncDatabaseInstall.h"
#include "sync/TLMSyncExchangedFiles.h"
#include "sync/TLMSyncReceivedDatabase.h"

#include <QDir>
#include <QUuid>

namespace {

QVErrorController &errors()
{
    return QVErrorController::errorControllerForCurrentThread();
}

// The named scope of one call inside an invisible one; the errors are shown when the call failed.
class ProcessingScope
{
public:
    explicit ProcessingScope(const char *name)
        : m_invisible(errors().beginInvisibleErrorScope()),
          m_scope(errors().beginErrorScope(QString::fromLatin1(name)))
    {
    }
    ~ProcessingScope()
    {
        // The scopes nest, so the inner one ends first; the errors are shown only once both have
        // ended, outside the invisible scope.
        errors().endErrorScope(m_scope);
        errors().endErrorScope(m_invisible);
        if (m_failed)
            errors().displayErrorsForParentWindow(nullptr);
    }
    // A copy would end the same two scopes a second time.
    ProcessingScope(const ProcessingScope &) = delete;
    ProcessingScope &operator=(const ProcessingScope &) = delete;

    void fail() { m_failed = true; }

private:
    // Members are initialised in the order of their declaration, so m_invisible must stay ahead of
    // m_scope for the named scope to open inside the invisible one.
    QVErrorEntryRef m_invisible, m_scope;
    bool m_failed = false;
};

// A fresh path in the run's temporary folder; empty, so that copying to it fails, without one.
QString scratchPath()
{
    const QString folder = QVTemporaryDirectory();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool workingDatabaseExists(const QString &workingPath)
{
    if (QVFileManagerPrivate::itemExists(workingPath))
        return true;
    errors().addErrorNamed(QStringLiteral("fileDoesNotExist"),
                           QVErrorController::detailsForItemAt(workingPath));
    return false;
}

// A scratch copy of the working database, or an empty path after a reported failure.
QString scratchCopyOf(const QString &workingPath)
{
    // Only the database file itself is copied, so a journal left beside it has to be rolled back
    // first; otherwise the copy could hold half of a write.
    TLMSyncSettleJournal(workingPath);
    const QString copy = scratchPath();
    QVError error;
    if (QVFileManagerPrivate::platformCopy(workingPath, copy, &error))
        return copy;
    // A failed copy may leave `error` null; the named error is added either way.
    if (!error.isNull())
        QVLog(QStringLiteral("%@"), error.description());
    errors().addErrorNamed(QStringLiteral("unableToCopyFile"),
                           TLMDetailsForCopyItemAt(workingPath, copy, error));
    return QString();
}

} // namespace

QString TLMSyncPrepareActualData(const QString &workingPath)
{
    ProcessingScope scope("syncPreparingActualData");
    // Assigned inside the condition below, so that after a stopped chain it tells whether there
    // may be a scratch file to remove.
    QString copy;
    if (workingDatabaseExists(workingPath) && !(copy = scratchCopyOf(workingPath)).isEmpty() &&
        TLMSyncClearPairSecrets(copy))
        return copy;
    if (!copy.isEmpty())
        std::ignore = QVFileManagerPrivate::removeItem(copy); // best effort: it goes with the run's folder
    scope.fail();
    return QString();
}

QString TLMSyncProcessActualData(const QString &workingPath, const QString &actualDataPath,
                                 qint64 announcedSize, const QString &peerDocumentID)
{
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("syncProcessActualData"));
    ProcessingScope scope("syncProcessingActualData");
    QString merged;
    TLMDatabaseMergeOptions options;
    options.displaysErrors = false; // shown with this call's own
    // The order matters: the install puts its own copy of `merged` in place, and only then is
    // `merged` rewritten. The rewrite swaps in the other side's general row and list, which must
    // never reach this working database.
    if (workingDatabaseExists(workingPath) &&
        TLMSyncCheckReceivedDatabase(actualDataPath, announcedSize, peerDocumentID) ==
            TLMSyncReceivedDatabaseState::accepted &&
        !(merged = scratchCopyOf(workingPath)).isEmpty() &&
        TLMDatabaseMerge::syncDatabase(merged, actualDataPath, options) == TLMDatabaseMergeResult::merged &&
        TLMSyncInstallDatabase(merged, workingPath) && TLMSyncRewriteForPeer(merged, actualDataPath))
        return merged;
    if (!merged.isEmpty())
        std::ignore = QVFileManagerPrivate::removeItem(merged); // best effort: it goes with the run's folder
    scope.fail();
    return QString();
}

bool TLMSyncProcessFinalData(const QString &workingPath, const QString &finalDataPath, qint64 announcedSize,
                             const QString &documentID, const QString &peerDocumentID)
{
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("syncProcessFinalData"));
    ProcessingScope scope("syncProcessingFinalData");
    // The file has to carry this document's own identifier, since the initiator's rewrite put this
    // side's general row back into it.
    if (workingDatabaseExists(workingPath) &&
        TLMSyncCheckReceivedDatabase(finalDataPath, announcedSize, documentID) ==
            TLMSyncReceivedDatabaseState::accepted &&
        TLMSyncInstallDatabase(finalDataPath, workingPath, [&](const QString &copy) {
            // Runs before the rename, while workingPath still names the old database from which
            // the secrets are read.
            return TLMSyncPutBackPairSecrets(copy, workingPath, peerDocumentID);
        }))
        return true;
    scope.fail();
    return false;
}
