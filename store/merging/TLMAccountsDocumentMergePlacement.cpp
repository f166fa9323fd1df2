// The end of a background merge, on the main thread: a result whose generation went stale is
// dropped without a word; a failed run is reported by its code; otherwise the merged copy is placed
// as the working database and the package's, the stray copies it took in are removed, and the
// window reloads when the result holds changes made elsewhere. A result is placed only while both
// databases are as the preparation left them, and each is replaced whole, never removed first.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVFileVersions.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/merging/TLMMergeDescription.h"
#include "store/opening/TLMNewerVersionPrompt.h"
#include "store/saving/TLMPackageWriteCoordination.h"
#include "store/merging/TLMStrayCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

using namespace TLMMergeDescription;

namespace {

constexpr int busyCompletionMilliseconds = 100;

QVErrorController &errorController()
{
    return QVErrorController::errorControllerForCurrentThread();
}

// Whether the file's date can be read and is no longer the one recorded.
bool dateChanged(const QString &path, const QVariant &recorded)
{
    const std::optional<double> date = QVFileModificationDateAtPath(path);
    return date && !(*date == recorded.toDouble());
}

// Removes the stray copies and resolves the conflict versions that the run folded in. A stray copy
// goes only when it is still as it was merged: one changed since (a syncing service still writing
// it) holds what the merge has not seen, and stays for the next save.
void resolveConflicts(const QString &package, const QVariantList &folded)
{
    for (const QVariant &item : folded) {
        const QVariantMap entry = item.toMap();
        if (entry.contains(conflictVersionURL)) {
            QVMarkFileVersionResolved(QVFileVersion{entry.value(conflictVersionURL).toUrl()});
            continue;
        }
        const QString name = entry.value(strayCopyName).toString();
        if (!TLMIsStrayCopyName(name))
            continue;
        const QString path = QDir(package).filePath(name);
        const TLMStrayCopyStamp merged{entry.value(strayCopySize).toLongLong(),
                                       entry.value(strayCopyModified).toLongLong()};
        if (TLMStrayCopyStampAtPath(path) == merged)
            std::ignore = QVFileManagerPrivate::removeItem(path); // best effort: merged again next time
    }
}

// Puts the merged copy in the working database's place in one step (a failure leaves the old
// working database whole): renamed, or with `keep` (or across file systems) copied beside it and
// renamed over it.
bool replaceWorkingDatabase(const QString &merged, const QString &working, bool keep, QVError *error)
{
    std::error_code failure;
    if (!keep) {
        std::filesystem::rename(QFile::encodeName(merged).constData(), QFile::encodeName(working).constData(),
                                failure);
        if (!failure)
            return true;
        if (failure != std::errc::cross_device_link) {
            QVSetError(error, QVError::posixError(failure.value(), working));
            return false;
        }
    }
    const QString sibling = QVFileManagerPrivate::siblingTemporaryPath(working);
    if (!QVFileManagerPrivate::platformCopy(merged, sibling, error))
        return false;
    std::filesystem::rename(QFile::encodeName(sibling).constData(), QFile::encodeName(working).constData(),
                            failure);
    if (!failure)
        return true;
    std::ignore = QVFileManagerPrivate::removeItem(sibling); // best effort: the failure is reported
    QVSetError(error, QVError::posixError(failure.value(), working));
    return false;
}

} // namespace

void TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompletedInBackground(
    const QVariantMap &description)
{
    // A synchronous save running counts as busy: Qt has no run-loop mode that would keep this out
    // of its wait.
    if (!canSaveOrSync() || savingThreaded()) {
        m_backgroundMerges.post(
            [this, description] { _syncActualDatabaseWithWorkingDatabaseCompletedInBackground(description); },
            busyCompletionMilliseconds);
        return;
    }
    std::ignore = _syncActualDatabaseWithWorkingDatabaseCompletedWorker(description);
    setSavingOrSyncingInBackground(false);
}

bool TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompleted(const QVariantMap &description)
{
    return _syncActualDatabaseWithWorkingDatabaseCompletedWorker(description);
}

bool TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompletedWorker(
    const QVariantMap &description)
{
    if (TLMLoggingLevel >= 1)
        TLMLogOperationBegan("_syncActualDatabaseWithWorkingDatabaseCompletedWorker:");
    bool placed = false;
    bool keepMergedCopy = false;
    const QVariant generation = description.value(saveOrSyncIDKey);
    if (generation.isValid() && !saveOrSyncShouldContinue(generation.toInt())) {
        // Stale: whatever made it so is saved by the next save. A run that gave up for that
        // reason reports a failure, which means nothing to the user.
    } else if (description.contains(error)) {
        _syncActualDatabaseWithWorkingDatabaseCompletedHandleError(description);
    } else {
        QVErrorController &controller = errorController();
        const QVErrorEntryRef scope = controller.beginInvisibleErrorScope();
        std::ignore = controller.beginErrorScope(QStringLiteral("savingAccountsDocument"));
        bool workingDatabaseReplaced = false;
        const auto place = [&](const QUrl &) {
            placed = _syncActualDatabaseWithWorkingDatabaseCompleted_PlaceResultsAndResolveConflicts(
                description, &workingDatabaseReplaced);
        };
        if (m_openingState == openingStateOpen)
            TLMWritePackageWithCoordination(fileURL(),
                                            "_syncActualDatabaseWithWorkingDatabaseCompletedWorker:", place);
        else
            place(fileURL());
        // A copy step that failed keeps the merged copy, which its error names, and is shown; the
        // checks that found a database changed are only collected.
        keepMergedCopy = !placed && controller.containsErrorNamed(QStringLiteral("unableToCopyFile"));
        controller.endErrorScope(scope);
        if (keepMergedCopy) {
            QVLog(QStringLiteral("The merged database is kept at %@"),
                  description.value(workingDatabaseTempFilePath).toString());
            controller.displayErrorsForParentWindow(nullptr);
        }
        // The working database may hold the result even though the package did not take it: the
        // window must show what the document now holds.
        if ((placed || workingDatabaseReplaced) && description.value(reopenDocument).toBool())
            m_backgroundMerges.post([this] {
                if (TLMAccountsDocumentWindowController *window = windowController())
                    window->syncReopenDocumentInline();
            });
    }

    std::ignore = QVFileManagerPrivate::removeItem(description.value(actualDatabaseTempFilePath).toString());
    if (!keepMergedCopy)
        std::ignore =
            QVFileManagerPrivate::removeItem(description.value(workingDatabaseTempFilePath).toString());
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("finished %s"), "_syncActualDatabaseWithWorkingDatabaseCompletedWorker:");
    return placed;
}

bool TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompleted_PlaceResultsAndResolveConflicts(
    const QVariantMap &description, bool *workingDatabaseReplaced)
{
    if (TLMLoggingLevel >= 2)
        TLMLogOperationBegan(
            "_syncActualDatabaseWithWorkingDatabaseCompleted_PlaceResultsAndResolveConflicts:");
    if (workingDatabaseReplaced)
        *workingDatabaseReplaced = false;
    QVErrorController &controller = errorController();
    const QString package = fileURL().toLocalFile();
    const QString actualPath = QDir(package).filePath(QStringLiteral("Accounts.db"));
    const QVariant generation = description.value(saveOrSyncIDKey);
    const int generationValue = generation.isValid() ? generation.toInt() : -1;
    const auto discard = [&](const char *reason, const char *name) {
        QVLog(QString::fromLatin1(reason), generationValue);
        controller.addErrorNamed(QString::fromLatin1(name),
                                 QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("Document"), package));
        return false;
    };

    if (generationValue >= 0 && generationValue != saveOrSyncID())
        return discard("Discarding sync results for sync %i because another sync has been initiated since "
                       "this sync began.",
                       "unableToSaveNewerSyncInProgress");
    if (dateChanged(actualPath, description.value(actualDatabaseFileModificationDate)))
        return discard("Discarding sync results for sync %i because the actual database has been modified.",
                       "unableToSaveActualDatabaseModified");
    if (dateChanged(m_workingDatabasePath, description.value(workingDatabaseFileModificationDate)))
        return discard("Discarding sync results for sync %i because the working database has been modified.",
                       "unableToSaveWorkingDatabaseModified");

    if (!closeDatabase())
        return false;
    // The package takes the merged copy first, durably: copied beside its database, synced,
    // renamed over it, the package folder synced. The working database then takes the same file by
    // a rename, with no second copy and no sync: it lives in this run's temporary folder, which no
    // later run reads, so only the package's copy has to survive a crash.
    const QString merged = description.value(workingDatabaseTempFilePath).toString();
    QVError copyError;
    const bool inPackage =
        QVNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(merged, actualPath, &copyError);
    if (inPackage) {
        recordPackageDatabaseWritten(actualPath);
    } else {
        QVLog(QStringLiteral("%@"), copyError.description());
        controller.addErrorNamed(QStringLiteral("unableToCopyFile"),
                                 TLMDetailsForCopyItemAt(merged, actualPath, copyError));
    }
    // A package that refused the result still gets the working database replaced, by a copy: the
    // merged copy stays where the error names it.
    if (!replaceWorkingDatabase(merged, m_workingDatabasePath, !inPackage, &copyError)) {
        QVLog(QStringLiteral("%@"), copyError.description());
        controller.addErrorNamed(QStringLiteral("unableToCopyFile"),
                                 TLMDetailsForCopyItemAt(merged, m_workingDatabasePath, copyError));
        return false;
    }
    if (workingDatabaseReplaced)
        *workingDatabaseReplaced = true;
    if (!inPackage)
        return false;
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    m_copyFailureShown = false;
    m_volumeAlertShown = false;
    resolveConflicts(package, description.value(conflictVersions).toList());
    return true;
}

void TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompletedHandleError(
    const QVariantMap &description)
{
    QVErrorController &controller = errorController();
    const int code = description.value(error).toInt();
    switch (code) {
    case mergeFailed:
        controller.setErrors(description.value(errors).value<QVErrorEntryList>());
        // An engine that stopped without a word still failed the save.
        if (!controller.hasActualErrors())
            controller.addErrorNamed(QStringLiteral("unableToMergeDatabases"));
        controller.displayErrorsForParentWindow(nullptr);
        return;
    case packageDatabaseFromNewerVersion:
    case strayCopyFromNewerVersion: {
        const bool saveAs =
            QVPromptUser(TLMNewerVersionPrompt(displayName(), code == strayCopyFromNewerVersion)) == 1;
        TLMAccountsDocumentWindowController *window = windowController();
        if (saveAs && window)
            window->backup();
        m_isClosingAbnormally = true;
        if (window)
            window->closeWindow();
        return;
    }
    case copyFailed: {
        controller.removeAllErrors();
        const QVErrorEntryRef scope = controller.beginInvisibleErrorScope();
        std::ignore = controller.beginErrorScope(QStringLiteral("syncingAccountsDocument"));
        controller.addErrorNamed(QStringLiteral("unableToCopyFile"),
                                 QVFormat(QStringLiteral("%@:  %@\n%@:  %@\n\n%@"), TLMLocalized("Source"),
                                          description.value(errorSourceFilePath).toString(),
                                          TLMLocalized("Destination"),
                                          description.value(errorDestinationFilePath).toString(),
                                          description.value(errorDescription).toString()));
        controller.endErrorScope(scope);
        controller.displayErrorsForParentWindow(nullptr);
        return;
    }
    default:
        return;
    }
}
