// The background save and the copy of the working database over the package's: the preparation
// every save runs first, the choice between a copy and a merge, the copy under an exclusive
// coordinated write of the package, and the errors a failed save shows.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/saving/TLMBackgroundCopy.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <thread>

using namespace QVNSFileManagerAdditions;

namespace {

constexpr int busyBackgroundSaveMilliseconds = 100;

QVErrorController &errorController()
{
    return QVErrorController::errorControllerForCurrentThread();
}

QString packageDatabasePath(const QString &packagePath)
{
    return QDir(packagePath).filePath(QStringLiteral("Accounts.db"));
}

// Whether the connection leaves its file as it is until it is used again: no transaction is open
// and no statement is part way through, so it holds no lock and has nothing left to write.
bool connectionIsIdle(sqlite3 *database)
{
    if (!sqlite3_get_autocommit(database))
        return false;
    for (sqlite3_stmt *statement = sqlite3_next_stmt(database, nullptr); statement;
         statement = sqlite3_next_stmt(database, statement))
        if (sqlite3_stmt_busy(statement))
            return false;
    return true;
}

// Whether the file system mounted at `volume` is still there: the folder exists and is still a
// mount point, not the empty folder an unmounted volume leaves behind.
bool volumeIsAvailable(const QString &volume)
{
    return QFileInfo::exists(volume) &&
           QDir::cleanPath(volumeOfItemAtPath(volume)) == QDir::cleanPath(volume);
}

} // namespace

void TLMAccountsDocument::recordDocumentVolume()
{
    const QString path = fileURL().toLocalFile();
    m_documentVolumePath = path.isEmpty() ? QString() : volumeOfItemAtPath(path);
}

bool TLMAccountsDocument::savePrep()
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s"), "savePrep");
    const auto finish = [](bool result) {
        if (TLMLoggingLevel >= 2)
            QVLog(QStringLiteral("finished %s"), "savePrep");
        return result;
    };
    ++m_ownWrites;
    const auto ownWritesDone = qScopeGuard([this] { --m_ownWrites; });

    const QString path = fileURL().toLocalFile();
    if (!QFileInfo::exists(path)) {
        const QString volume = m_documentVolumePath;
        if (!volume.isEmpty() && QDir::cleanPath(volume) != QStringLiteral("/") &&
            !volumeIsAvailable(volume)) {
            const QVariantMap paths{{QStringLiteral("documentPath"), path},
                                    {QStringLiteral("volumePath"), volume}};
            // The alert comes once this save is over; the save itself does not wait for it. Every
            // tick tries again while the edits are unsaved, but the alert is shown once until a
            // save gets through.
            if (!m_volumeAlertShown)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [paths] { presentDocumentVolumeNoLongerAvailable(paths); },
                    Qt::QueuedConnection);
            m_volumeAlertShown = true;
            errorController().addErrorNamed(
                QStringLiteral("volumeIsNoLongerAvailable"),
                QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("Volume"), QFileInfo(volume).fileName()));
            return finish(false);
        }
        if (!createAccountsPackageAtPath(path))
            return finish(false);
        updateLastAccountsFileBookmark();
    }
    return finish(writeSaveRecords());
}

bool TLMAccountsDocument::writeSaveRecords()
{
    // One transaction for the three writers: one commit, and so one round of syncs of the working
    // database instead of one per writer, and a failure of any leaves none of them written.
    // A writer that finds its table damaged has the working database repaired once this
    // transaction has rolled back, and the three run once more.
    bool controllerWrote = false;
    const bool written = runRepairingWorkingDatabaseOnce(
        QStringLiteral("The save's records could not be written"), [&](sqlite3 *handle) {
            // A second run follows a first that was rolled back, the controller's write with it.
            if (controllerWrote)
                m_accountPreferencesRolledBack = true;
            return QVsqlite3RunInSavepoint(handle, "savePrep", [&] {
                if (!general_Save())
                    return false;
                if (TLMAccountsDocumentWindowController *controller = windowController()) {
                    if (!controller->accountPreferences_SaveIfNecessary())
                        return false;
                    controllerWrote = true;
                    if (m_accountPreferencesRolledBack && !accountPreferences_Save())
                        return false;
                }
                return _writeModificationData();
            });
        });
    if (written)
        m_accountPreferencesRolledBack = false;
    else if (controllerWrote)
        m_accountPreferencesRolledBack = true;
    return written;
}

bool TLMAccountsDocument::_copyWorkingDatabaseToActualDatabase()
{
    return _copyWorkingDatabaseToActualDatabaseWithCoordination(false);
}

bool TLMAccountsDocument::_copyWorkingDatabaseToActualDatabaseWithCoordination(bool coordinate)
{
    QElapsedTimer elapsed;
    elapsed.start();
    if (!QFileInfo::exists(m_workingDatabasePath))
        return false;

    // Read while the connection is open and settled: the package will hold these records, and
    // the next save knows them without opening the package's database.
    const std::optional<TLMModificationData> records =
        m_database && connectionIsIdle(m_database) ? loadWorkingModificationData() : std::nullopt;
    bool copied = false;
    if (closeDatabase()) {
        const auto copy = [&](const QUrl &url) {
            if (url.isEmpty())
                return;
            const QString destination = packageDatabasePath(url.toLocalFile());
            QVError error;
            if (copyItemAtPathIntoItemAtPath(m_workingDatabasePath, destination, &error)) {
                recordPackageDatabaseWritten(destination, records);
                copied = true;
                return;
            }
            QVLog(QStringLiteral("%@"), error.localizedDescription());
            errorController().addErrorNamed(
                QStringLiteral("unableToCopyFile"),
                TLMDetailsForCopyItemAt(m_workingDatabasePath, destination, error));
        };
        if (coordinate && m_openingState == openingStateOpen)
            TLMWritePackageWithCoordination(fileURL(), "_copyWorkingDatabaseToActualDatabaseWithCoordination",
                                            copy);
        else
            copy(fileURL());
    }

    // Only a copy that reached the package records the working file's date, so that after a
    // failure the next tick tries again instead of leaving the edits until the next edit.
    if (copied) {
        updateWorkingDatabaseModifiedDateBeforeUserInteraction();
        m_copyFailureShown = false;
        m_volumeAlertShown = false;
    }
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("Time to copy working database to actual database:  %.4f"),
              elapsed.nsecsElapsed() / 1e9);
    return copied;
}

void TLMAccountsDocument::saveInBackground()
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s"), "saveInBackground");
    // A synchronous save under way may be merging under a generation of its own, which the cancel
    // below would make stale: wait for it without touching anything.
    if (savingThreaded()) {
        singleShotTimer(m_saveInBackgroundTimer, &TLMAccountsDocument::saveInBackground)
            .start(busyBackgroundSaveMilliseconds);
        return;
    }
    cancelSaveOrSync();
    QTimer &retry = singleShotTimer(m_saveInBackgroundTimer, &TLMAccountsDocument::saveInBackground);
    if (!canSaveOrSync() || savingOrSyncingInBackground() || savingThreaded()) {
        retry.start(busyBackgroundSaveMilliseconds);
        return;
    }
    retry.stop();
    setSavingOrSyncingInBackground(true);
    bool done = false;

    QVErrorController &errors = errorController();
    errors.removeAllErrors();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("savingAccountsDocument"));

    // Whether the save chose a copy, and the package's database as it was then.
    bool copy = false;
    std::optional<QVFileStamp> packageDatabaseBefore;
    if (!savePrep()) {
        setSavingOrSyncingInBackground(false);
    } else {
        TLMWritePackageWithCoordination(fileURL(), "saveInBackground", [&](const QUrl &url) {
            const QString packageDatabase = packageDatabasePath(url.toLocalFile());
            if (saveNecessityWithPackageDatabaseAtPath(packageDatabase) != 0) {
                // The two differ: a copy would lose what the package holds. The merge runs on a
                // thread of its own, and this save stays under way until its completion.
                const std::optional<QVariantMap> description = _preSyncActualDatabaseWithWorkingDatabase();
                if (!description)
                    return;
                setSaveOrSyncID(description->value(QStringLiteral("saveOrSyncID")).toInt());
                _syncActualDatabaseWithWorkingDatabaseInBackground(*description);
                done = true;
                return;
            }
            copy = true;
            packageDatabaseBefore = QVFileStampAtPath(packageDatabase);
        });
    }
    // The copy runs on a worker, which takes the package's coordinated write itself: started only
    // once this thread has let go of it, the worker never finds it taken and waits for its turn.
    // A change to the package in between shows in its stamp, and the worker copies nothing.
    if (copy)
        done = startBackgroundCopy(packageDatabaseBefore);

    errors.endErrorScope(scope);

    if (!done) {
        setSavingOrSyncingInBackground(false);
        showBackgroundSaveFailure();
    }
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("finished %s"), "saveInBackground");
}

void TLMAccountsDocument::showBackgroundSaveFailure()
{
    QVErrorController &errors = errorController();
    // A copy that keeps failing is retried every tick; its error is shown the first time only.
    const bool copyFailed = errors.containsErrorNamed(QStringLiteral("unableToCopyFile"));
    const bool repeated = copyFailed && m_copyFailureShown;
    if (copyFailed)
        m_copyFailureShown = true;
    if (!errors.containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")) && !repeated &&
        errors.hasActualErrors())
        errors.displayErrorsForParentWindow(nullptr);
}

bool TLMAccountsDocument::startBackgroundCopy(const std::optional<QVFileStamp> &packageDatabaseBefore)
{
    if (!QFileInfo::exists(m_workingDatabasePath))
        return false;
    // Read while the connection is open: the copy will hold these records, and the next save
    // knows them without opening the package's database.
    const std::optional<TLMModificationData> records = loadWorkingModificationData();
    // An idle connection stays open for the edits after the save (with its statements and its
    // cache); one in the middle of something is closed, so that nothing writes to the file while
    // it is copied.
    if (m_database && !connectionIsIdle(m_database) && !closeDatabase())
        return false;
    const TLMBackgroundCopyRequest request{.workingPath = m_workingDatabasePath,
                                           .package = fileURL(),
                                           .packageDatabaseBefore = packageDatabaseBefore,
                                           .modificationData = records,
                                           .documentID = m_documentID,
                                           .opened = !m_readingDocument};
    // Until the worker has copied it, the working file stays as it is: whatever needs the
    // document's connection on this thread waits for the copy (database()).
    m_copyingInBackground = true;
    try {
        m_backgroundMerges.run([this, request] {
            TLMBackgroundCopyResult result;
            QVReplacedFile replaced;
            try {
                result = TLMCopyWorkingDatabaseIntoPackage(request, &replaced);
            } catch (const std::exception &exception) {
                QVLog(QStringLiteral("%s"), exception.what());
            }
            m_copyingInBackground = false;
            m_backgroundMerges.post([this, result] { backgroundCopyCompleted(result); });
            // Best effort: without the record a crash loses only the recovery of later changes.
            if (result.workingCopyRecord)
                std::ignore = TLMWriteWorkingCopyRecord(request.workingPath, *result.workingCopyRecord);
            // The package's old database gives its space back only now that the save is over.
            replaced.release();
        });
    } catch (const std::system_error &error) {
        // No worker: the copy is made here, as it was chosen.
        QVLog(QStringLiteral("%s"), error.what());
        const TLMBackgroundCopyResult result = TLMCopyWorkingDatabaseIntoPackage(request);
        if (result.workingCopyRecord)
            std::ignore = TLMWriteWorkingCopyRecord(request.workingPath, *result.workingCopyRecord);
        backgroundCopyCompleted(result);
        m_copyingInBackground = false;
    }
    return true;
}

void TLMAccountsDocument::waitForBackgroundCopy() const
{
    while (m_copyingInBackground)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TLMAccountsDocument::backgroundCopyCompleted(const TLMBackgroundCopyResult &result)
{
    setSavingOrSyncingInBackground(false);
    if (result.copied) {
        // What the worker saw right after its copy: a change made since is not in the package.
        m_writtenPackageDatabasePath = result.packageDatabasePath;
        m_writtenPackageDatabaseStamp = result.packageDatabaseWritten;
        m_writtenPackageModificationData = result.modificationData;
        if (result.workingDate)
            m_workingDatabaseModifiedDateBeforeUserInteraction = *result.workingDate;
        m_copyFailureShown = false;
        m_volumeAlertShown = false;
        return;
    }
    // Another writer changed the package after the save chose to copy: the choice is made again,
    // and a merge takes what it wrote.
    if (result.packageChanged) {
        singleShotTimer(m_saveInBackgroundTimer, &TLMAccountsDocument::saveInBackground).start(0);
        return;
    }
    QVErrorController &errors = errorController();
    errors.removeAllErrors();
    errors.addErrors(result.errors);
    showBackgroundSaveFailure();
}
