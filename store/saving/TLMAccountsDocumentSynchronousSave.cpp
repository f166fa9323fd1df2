// The synchronous save: the package holds the working database (copied over it, or merged with
// what the package holds) by the time the call returns. The decisions, and everything that uses
// the document's own connection or its window, run on the calling main thread under one
// coordinated write of the package; a worker thread does the slow part (compacting and copying, or
// the merge run) while the main thread turns its event loop for everything but user input, so that
// windows stay drawn. A save timer tick, background save, outside-change merge or merge completion
// that comes due meanwhile finds the document busy and tries again later.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace {

const QString resultKey = QStringLiteral("result");
const QString errorsKey = QStringLiteral("errors");
const QString mergedCopyKey = QStringLiteral("accountsDocumentSync_WorkingDatabaseTempFilePath");

void traceEntry(const char *method)
{
    if (TLMLoggingLevel < 2)
        return;
    const bool onMain =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    QVLog(QStringLiteral("%s %llx (%@)"), method,
          static_cast<unsigned long long>(reinterpret_cast<quintptr>(QThread::currentThread())),
          onMain ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// A database that cannot be compacted is still saved: the answer only says whether it was.
void vacuumBeforeSaving(const QString &path)
{
    std::ignore = TLMAccountsDocument::vacuumDatabaseAtFilePath(path);
}

} // namespace

bool TLMAccountsDocument::save()
{
    traceEntry("save");
    // A background save's copy finishes first: its rename must not land after this save's.
    waitForBackgroundCopy();
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const QVErrorEntryRef savingScope = errors.beginErrorScope(QStringLiteral("savingAccountsDocument"));
    TLMAccountsDocumentWindowController *controller = windowController();
    if (controller)
        controller->showSavingDocument();

    // A merge under way started from the working database as it was before this save: its result
    // is stale now.
    cancelSaveOrSync();
    updateLastAccountsFileBookmark();

    m_saveThreadedResults = QVariantMap();
    bool done = false;
    std::optional<QVariantMap> merge;
    bool mergeRan = false;
    try {
        TLMWritePackageWithCoordination(fileURL(), "save", [&](const QUrl &url) {
            // Asked before the preparation, whose modification record must not take part in the
            // answer.
            const int necessity = saveNecessityWithPackageDatabaseAtPath(
                QDir(url.toLocalFile()).filePath(QStringLiteral("Accounts.db")));
            // The worker compacts and copies the working file, or merges copies of it: the
            // document's connection is closed here, on the thread that owns it.
            if (!savePrep() || !closeDatabase())
                return;
            if (necessity == 0) {
                done = saveThreaded([this] {
                    vacuumBeforeSaving(m_workingDatabasePath);
                    return _copyWorkingDatabaseToActualDatabase();
                });
                return;
            }
            merge = _preSyncActualDatabaseWithWorkingDatabase();
            if (!merge)
                return;
            setSaveOrSyncID(merge->value(QStringLiteral("saveOrSyncID")).toLongLong());
            mergeRan = saveThreaded([this, &merge] {
                *merge = _syncActualDatabaseWithWorkingDatabase(*merge);
                vacuumBeforeSaving(merge->value(mergedCopyKey).toString());
                return true;
            });
        });
        // The placement takes a coordinated write of its own, which the save's write would keep
        // out, and it may ask the window to reload: it comes on this thread once the write is let go.
        if (merge && mergeRan)
            done = _syncActualDatabaseWithWorkingDatabaseCompleted(*merge);
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%s"), exception.what());
        done = false;
    }

    // The worker's errors join this thread's, inside the scope of the save, newest first as the
    // scope keeps them.
    const bool workerDone = m_saveThreadedResults.value(resultKey).toBool();
    const auto workerErrors = m_saveThreadedResults.value(errorsKey).value<QVErrorEntryList>();
    if (!workerDone && !workerErrors.isEmpty()) {
        if (savingScope)
            savingScope->errors = workerErrors + *savingScope->errors;
        else
            errors.addErrors(workerErrors);
    }
    errors.endErrorScope(scope);
    if (controller)
        controller->hideSavingDocument();
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("finished %s %llx"), "save",
              static_cast<unsigned long long>(reinterpret_cast<quintptr>(QThread::currentThread())));
    return done;
}

bool TLMAccountsDocument::saveThreaded(const std::function<bool()> &work)
{
    waitForBackgroundCopy();
    m_saveThreadedResults = QVariantMap();
    m_savingThreaded = true;
    // The calling thread turns its events in this loop while the worker runs; the worker ends the
    // loop as it finishes, so that the end is seen at once.
    const bool turnsEvents = QCoreApplication::instance() != nullptr;
    std::optional<QEventLoop> wait;
    if (turnsEvents)
        wait.emplace();
    std::thread worker;
    try {
        worker = std::thread([this, work, &wait] {
            saveThreadedWorker(work);
            if (wait)
                QMetaObject::invokeMethod(&*wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error &error) {
        // No worker, nothing saved; the flag must not stay set for the busy checks.
        QVLog(QStringLiteral("%s"), error.what());
        m_savingThreaded = false;
        return false;
    }
    // Whatever leaves this function, the worker is waited for: a thread left joinable ends the
    // program.
    const auto joinWorker = qScopeGuard([&worker] {
        if (worker.joinable())
            worker.join();
    });
    if (wait)
        wait->exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return m_saveThreadedResults.value(resultKey).toBool();
}

void TLMAccountsDocument::saveThreadedWorker(const std::function<bool()> &work)
{
    traceEntry("saveThreadedWorker");
    bool done = false;
    try {
        done = work();
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%s"), exception.what());
    } catch (...) {
        QVLog(QStringLiteral("Exception raised while saving"));
    }
    QVariantMap results{{resultKey, done}};
    if (!done) {
        const QVErrorEntryList collected = QVErrorController::errorControllerForCurrentThread().errors();
        if (!collected.isEmpty())
            results.insert(errorsKey, QVariant::fromValue(collected));
    }
    m_saveThreadedResults = results;
    // The waiting thread reads the results once it sees the flag clear.
    m_savingThreaded = false;
}
