// What the sync does with the databases it exchanges, and where the pair's secret is kept. The
// received databases are not merged here yet: this machine offers no data of its own when asked
// (so its send fails and the sync ends there), and a database that arrives all the same ends the
// sync with an error that the other device hears of.

#include "syncwindow/TLMSyncFlowController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sync/TLMSyncPairSecrets.h"
#include "sync/TLMSyncServer.h"

#include <QTimer>

#include <sqlite3.h>

namespace {

QVErrorController &errors()
{
    return QVErrorController::errorControllerForCurrentThread();
}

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
    QVLog(QStringLiteral("processActualDataRequestDictionary:  no data is offered"));
    return QString();
}

bool TLMSyncFlowController::syncServerDidReceiveActualDataDatabase(TLMSyncServer &, const QString &path)
{
    m_syncActualDataDatabasePath = path;
    processingFailed(QStringLiteral("syncProcessActualData:  the received data was not merged"));
    return true;
}

bool TLMSyncFlowController::syncServerDidReceiveFinalDataDatabase(TLMSyncServer &, const QString &)
{
    processingFailed(QStringLiteral("syncProcessFinalData:  the received data was not taken"));
    return false;
}

void TLMSyncFlowController::processingFailed(const QString &logLine)
{
    QVLog(logLine);
    m_syncError = true;
    if (m_phase != Phase::syncing)
        return;
    m_phase = Phase::ended;
    endSyncProgress();
    TLMSyncServer *server = &m_server;
    m_server.sendSyncError([server] { server->stop(); });
    errors().addErrorNamed(QStringLiteral("syncDataNotProcessed"));
    showCollectedErrorsSoon();
    finish();
}

void TLMSyncFlowController::syncServerDidReceivePairSecret(TLMSyncServer &, const QString &otherDocumentID,
                                                           const QByteArray &secret)
{
    const WorkingDatabase database(m_tempWorkingDatabasePath);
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
