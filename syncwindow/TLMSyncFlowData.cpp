// What the sync does with the databases it exchanges, and where the pair's secret is kept: the
// machine that chose its peer merges the other's data into its own and sends the result back; the
// other installs that result whole. Nothing received is used before it has been checked.

#include "syncwindow/TLMSyncFlowController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sync/TLMSyncExchangedData.h"
#include "sync/TLMSyncPairSecrets.h"
#include "sync/TLMSyncServer.h"
#include "sync/TLMSyncServerExchange.h"

#include <QTimer>

#include <sqlite3.h>

namespace {

// The working database, closed by the document for the sync, opened for one read or write.
class WorkingDatabase
{
public:
    explicit WorkingDatabase(const QString &path)
    {
        if (path.isEmpty() ||
            QVsqlite3_open_v2_andAddError(path, &m_database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
            std::ignore = QVsqlite3_close(m_database);
            m_database = nullptr;
        }
    }
    ~WorkingDatabase() { std::ignore = QVsqlite3_close(m_database); }
    WorkingDatabase(const WorkingDatabase &) = delete;
    WorkingDatabase &operator=(const WorkingDatabase &) = delete;
    sqlite3 *handle() const { return m_database; }

private:
    sqlite3 *m_database = nullptr;
};

} // namespace

QString TLMSyncFlowController::syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap &)
{
    // A copy of the working database without the secrets of other pairs; an empty path (the
    // errors collected) makes the send fail, which ends the sync by its failure path.
    return TLMSyncPrepareActualData(m_tempWorkingDatabasePath);
}

bool TLMSyncFlowController::syncServerDidReceiveActualDataDatabase(TLMSyncServer &, const QString &path)
{
    m_syncActualDataDatabasePath = path;
    endSyncProgress();
    QTimer::singleShot(actualDataSummaryDelayMilliseconds, this, [this] { syncBeginActualDataSummary(); });
    return true;
}

void TLMSyncFlowController::syncBeginActualDataSummary()
{
    if (m_phase != Phase::syncing)
        return;
    QTimer::singleShot(stepDelayMilliseconds, this, [this] {
        if (m_phase == Phase::syncing)
            runSyncFinalDataProgress();
    });
    QTimer::singleShot(2 * stepDelayMilliseconds, this, [this] { postSyncProcessActualData(); });
}

void TLMSyncFlowController::postSyncProcessActualData()
{
    // A cancel or an error of the other side may have ended the sync meanwhile.
    if (m_phase != Phase::syncing)
        return;
    // On success the server sends the merged data back; on failure the errors are shown, the
    // other side has heard of it and the server has stopped.
    if (TLMSyncServerProcessActualData(m_server, m_tempWorkingDatabasePath, m_syncActualDataDatabasePath))
        return;
    endAfterProcessingFailed(QStringLiteral("syncProcessActualData:  failed"));
}

bool TLMSyncFlowController::syncServerDidReceiveFinalDataDatabase(TLMSyncServer &, const QString &path)
{
    if (TLMSyncServerProcessFinalData(m_server, m_tempWorkingDatabasePath, path)) {
        m_syncError = false;
        return true;
    }
    endAfterProcessingFailed(QStringLiteral("syncProcessFinalData:  failed"));
    return false;
}

void TLMSyncFlowController::endAfterProcessingFailed(const QString &logLine)
{
    QVLog(logLine);
    m_syncError = true;
    if (m_phase != Phase::syncing)
        return;
    m_phase = Phase::ended;
    endSyncProgress();
    // The errors saying why are on their way to the screen, which reads them once this call has
    // returned; the reload empties the collected errors, so they are kept aside across it.
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryList failures = errors.takeErrors();
    finish();
    errors.addErrors(failures);
}

void TLMSyncFlowController::syncServerDidReceivePairSecret(TLMSyncServer &, const QString &otherDocumentID,
                                                           const QByteArray &secret)
{
    const WorkingDatabase database(m_tempWorkingDatabasePath);
    if (database.handle() && !m_pairSecretBefore)
        m_pairSecretBefore.emplace(otherDocumentID.toUtf8(),
                                   TLMSyncPairSecretForDocument(database.handle(), otherDocumentID.toUtf8()));
    if (!database.handle() ||
        !TLMSyncSetPairSecretForDocument(database.handle(), otherDocumentID.toUtf8(), secret))
        QVLog(QStringLiteral("The pair's secret for %@ was not kept; the next sync asks for a passcode"),
              otherDocumentID);
}

QByteArray TLMSyncFlowController::syncServerPairSecretForDocument(TLMSyncServer &,
                                                                  const QString &otherDocumentID)
{
    const WorkingDatabase database(m_tempWorkingDatabasePath);
    return database.handle() ? TLMSyncPairSecretForDocument(database.handle(), otherDocumentID.toUtf8())
                             : QByteArray();
}

void TLMSyncFlowController::forgetPairSecretUnlessFinished()
{
    std::optional<std::pair<QByteArray, QByteArray>> before;
    std::swap(before, m_pairSecretBefore);
    if (!before || m_phase != Phase::ended || m_finished)
        return;
    const WorkingDatabase database(m_tempWorkingDatabasePath);
    if (!database.handle() ||
        !TLMSyncRestorePairSecretForDocument(database.handle(), before->first, before->second))
        QVLog(QStringLiteral("The pair's secret kept by the unfinished sync could not be taken back"));
}
