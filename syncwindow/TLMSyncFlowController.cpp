#include "syncwindow/TLMSyncFlowController.h"

#include "syncwindow/TLMSyncComputerName.h"
#include "syncwindow/TLMSyncProgressDisplay.h"
#include "syncwindow/TLMSyncServerBrowser.h"

#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVSystemVersion.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "sync/TLMSyncServer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTimer>

namespace {

// The alert of a sync the other device ended waits until the document window is back.
constexpr int peerAlertDelayMilliseconds = 100;

QVErrorController &errors()
{
    return QVErrorController::errorControllerForCurrentThread();
}

} // namespace

TLMSyncFlowController::TLMSyncFlowController(TLMSyncServer &server, std::unique_ptr<TLMSyncWindowHost> host)
    : m_server(server), m_host(std::move(host))
{
    m_alertPresenter = [](const QString &statement) {
        const QPixmap icon =
            QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon")).value(0));
        QVAlert *alert = QVAlert::alertWithTitle(QString(), statement, QString(), icon, {tr("OK")});
        if (!alert)
            return;
        alert->runModal();
        alert->deleteLater();
    };
}

TLMSyncFlowController::~TLMSyncFlowController()
{
    if (m_server.delegate() == this)
        m_server.setDelegate(nullptr);
    delete m_progressWindow.data();
}

QString TLMSyncFlowController::passcode() const
{
    return m_server.passcode();
}

bool TLMRunPeerSync(std::unique_ptr<TLMSyncWindowHost> host)
{
    // The sync under way, or the last one: one at a time, on the program's one sync server. The
    // application owns it, so it goes before the application does.
    static QPointer<TLMSyncFlowController> flow;
    if (flow && flow->isRunning())
        return false;
    // The last flow may still be inside a call that ended it.
    if (flow)
        flow->deleteLater();
    flow = new TLMSyncFlowController(TLMSyncServer::sharedSyncServer(), std::move(host));
    flow->setParent(QCoreApplication::instance());
    return flow->sync();
}

// ---- The command -------------------------------------------------------------------------------

bool TLMSyncFlowController::sync()
{
    TLMAccountsDocument *document = m_host->syncDocument();
    if (isRunning() || !document)
        return false;
    QVRecommendOSUpgradeForSandboxedFeatures();
    errors().removeAllErrors();
    const QVErrorEntryRef invisible = errors().beginInvisibleErrorScope();
    std::ignore = errors().beginErrorScope(QStringLiteral("syncSyncing"));
    // A failure here is in the scope; the sync goes on, as the preferences are saved again later.
    std::ignore = m_host->syncSaveAccountPreferencesIfNecessary();
    // The peer finds the document by its identifier: without one there is nothing to sync with.
    if (document->documentID().isEmpty()) {
        errors().addErrorNamed(QStringLiteral("syncDocumentHasNoIdentifier"));
        errors().endErrorScope(invisible);
        errors().displayErrorsForParentWindow(nullptr);
        return false;
    }
    m_tempWorkingDatabasePath = document->workingDatabasePath();
    document->updateLastAccountsFileBookmark();
    const bool saved = document->save();
    errors().endErrorScope(invisible);
    if (!saved) {
        errors().displayErrorsForParentWindow(nullptr);
        return false;
    }
    m_host->syncCloseDocument();
    document->cancelSaveTimer();

    // Saving stays held off until the sync has ended: a save would copy a working database that
    // the exchange is about to send or replace.
    m_agent = TLMLoggingLevel >= 2 ? QStringLiteral("TLMSyncFlowController::sync") : QString();
    document->preventCanSaveOrSyncWithAgent(m_agent);
    m_savingHeld = true;

    if (m_publishedName.isEmpty())
        m_publishedName = TLMSyncComputerName();
    m_server.setPublishedName(m_publishedName);
    m_browser = std::make_unique<TLMSyncServerBrowser>(m_server);
    m_browser->setPublishedName(m_publishedName);
    if (!m_browser->setDatabase(document->database()))
        QVLog(QStringLiteral("The synced documents could not be read; every peer is shown as never synced"));
    m_server.setDelegate(this);
    m_server.setAppName(QCoreApplication::applicationName());
    m_server.setDataVersion(document->databaseDataVersion());
    m_server.setDocumentID(document->documentID());
    m_syncError = false;
    m_finished = false;
    m_pairSecretBefore.reset();
    m_peerName.clear();
    m_chosenPeerHostName.clear();
    m_syncActualDataDatabasePath.clear();
    m_host->syncMarkPeerToPeerSyncing(true);
    if (!document->closeDatabase())
        QVLog(QStringLiteral("The working database stays open during the sync"));

    m_phase = Phase::browsing;
    // Running draws this sync's passcode, which the delegate shows in the window.
    m_server.run();
    m_browser->setPasscode(m_server.passcode());
    connect(m_browser.get(), &TLMSyncServerBrowser::runEnded, this, &TLMSyncFlowController::browsingEnded,
            Qt::QueuedConnection);
    m_browser->beginBrowsing();
    return true;
}

void TLMSyncFlowController::browsingEnded()
{
    if (m_phase != Phase::browsing || !m_browser || !m_browser->isBrowsing())
        return;
    const std::optional<TLMSyncBrowseResult> result = m_browser->endBrowsing();
    if (!result) {
        m_phase = Phase::ended;
        m_server.stop();
        QTimer::singleShot(stepDelayMilliseconds, this, [this] { finish(); });
        return;
    }
    m_phase = Phase::syncing;
    if (result->result == k_TLMSyncServerBrowser_SendingConnectionRequest) {
        m_peerName = result->name;
        m_chosenPeerHostName = result->hostName;
        m_server.connectToAddresses(result->addresses, result->documentID, result->typedPasscode);
    }
    // No other peer finds this machine any more. The server's own waits keep their time-outs.
    if (m_phase == Phase::syncing)
        m_server.server().stopListeningForConnections();
}

// ---- The endings -------------------------------------------------------------------------------

void TLMSyncFlowController::finish()
{
    if (m_browser) {
        if (m_browser->isBrowsing())
            std::ignore = m_browser->endBrowsing();
        m_browser.release()->deleteLater();
    }
    TLMAccountsDocument *document = m_host->syncDocument();
    if (m_savingHeld && document)
        document->allowCanSaveOrSyncWithAgent(m_agent);
    m_savingHeld = false;
    m_phase = Phase::ended;
    forgetPairSecretUnlessFinished();
    m_host->syncReopenDocument();
    m_host->syncMarkPeerToPeerSyncing(false);
}

void TLMSyncFlowController::stopServerSoon()
{
    // The server may be inside the call that ended the sync; it stops once that call is over.
    TLMSyncServer *server = &m_server;
    QTimer::singleShot(0, this, [server] { server->stop(); });
}

void TLMSyncFlowController::failedHere(const QString &logLine)
{
    QVLog(logLine);
    // While the Sync window is up, the server listens again by itself after a failed attempt.
    if (m_phase != Phase::syncing)
        return;
    m_phase = Phase::ended;
    endSyncProgress();
    stopServerSoon();
    showCollectedErrorsSoon();
    finish();
}

void TLMSyncFlowController::showCollectedErrorsSoon()
{
    // The reload empties the collected errors: they are kept aside for their display.
    const QVErrorEntryList failures = errors().takeErrors();
    QTimer::singleShot(stepDelayMilliseconds, qApp, [failures] {
        errors().addErrors(failures);
        errors().displayErrorsForParentWindow(nullptr);
    });
}

void TLMSyncFlowController::endedByPeer(void (TLMSyncFlowController::*display)())
{
    if (m_phase != Phase::syncing)
        return;
    m_phase = Phase::ended;
    endSyncProgress();
    finish();
    QTimer::singleShot(peerAlertDelayMilliseconds, this, [this, display] { (this->*display)(); });
}

void TLMSyncFlowController::displaySyncCanceled()
{
    if (m_alertPresenter)
        m_alertPresenter(tr("The sync was canceled on the other device."));
}

void TLMSyncFlowController::displaySyncErred()
{
    if (m_alertPresenter)
        m_alertPresenter(tr("The sync was canceled because an error occurred on the other device."));
}

void TLMSyncFlowController::progressWindowCanceled(ZARNProgressWindow *window)
{
    if (!window || window != m_progressWindow || m_phase != Phase::syncing)
        return;
    m_phase = Phase::ended;
    TLMSyncServer *server = &m_server;
    // Stopping closes the connections: the other device hears of the cancel first.
    m_server.sendSyncCancel([server] { server->stop(); });
    endSyncProgress();
    finish();
}

// ---- Progress ----------------------------------------------------------------------------------

void TLMSyncFlowController::logWorkingDatabaseIntegrity(const char *when) const
{
    QVLog(QStringLiteral("working database integrity check %s:  %i"), when,
          int(QVsqlite3_integrityCheckFile(m_tempWorkingDatabasePath, false)));
}

void TLMSyncFlowController::beginSyncProgress()
{
    endSyncProgress();
    m_progressWindow = TLMSyncMakeProgressWindow(tr("Starting sync with \"%1\"...").arg(m_peerName), this);
}

void TLMSyncFlowController::runSyncProgress()
{
    if (m_progressWindow)
        logWorkingDatabaseIntegrity("at beginning of runSyncProgress");
}

void TLMSyncFlowController::runSyncFinalDataProgress()
{
    endSyncProgress();
    m_progressWindow = TLMSyncMakeProgressWindow(tr("Finishing sync with \"%1\"...").arg(m_peerName), this);
    logWorkingDatabaseIntegrity("before modal session");
}

void TLMSyncFlowController::endSyncProgress()
{
    if (!m_progressWindow)
        return;
    logWorkingDatabaseIntegrity("before endSyncProgress");
    ZARNProgressWindow *window = m_progressWindow;
    m_progressWindow = nullptr;
    window->hide();
    window->deleteLater();
}

// ---- The sync server's callbacks ---------------------------------------------------------------

void TLMSyncFlowController::syncServerIsConnecting(TLMSyncServer &)
{
    QVLog(QStringLiteral("syncServerIsConnecting"));
}

void TLMSyncFlowController::syncServerDidFailToConnect(TLMSyncServer &)
{
    failedHere(QStringLiteral("syncServerDidFailToConnect:"));
}

void TLMSyncFlowController::syncServerDidStartSyncing(TLMSyncServer &server)
{
    if (m_phase != Phase::syncing)
        return;
    if (!server.peerName().isEmpty())
        m_peerName = server.peerName();
    else if (m_peerName.isEmpty())
        m_peerName = m_chosenPeerHostName;
    QTimer::singleShot(stepDelayMilliseconds, this, [this] { runSyncProgress(); });
}

void TLMSyncFlowController::syncServerPeer1DidStartSyncing(TLMSyncServer &)
{
    if (m_phase == Phase::syncing)
        beginSyncProgress();
}

void TLMSyncFlowController::syncServerPeer2DidStartSyncing(TLMSyncServer &)
{
    if (m_phase == Phase::syncing)
        beginSyncProgress();
}

void TLMSyncFlowController::syncServerEnteredState(TLMSyncServer &, qint32 state)
{
    if (m_phase != Phase::syncing || !m_progressWindow)
        return;
    if (const std::optional<TLMSyncStateDisplay> display = TLMSyncStateDisplayForState(state, m_peerName))
        TLMSyncApplyStateDisplay(*m_progressWindow, *display);
}

bool TLMSyncFlowController::syncServerShouldContinueInState(TLMSyncServer &, qint32, float progress)
{
    if (m_progressWindow)
        TLMSyncShowProgress(*m_progressWindow, progress);
    return m_phase != Phase::ended && !m_syncError;
}

void TLMSyncFlowController::syncServerDidFailToSendMessage(TLMSyncServer &, qint32)
{
    failedHere(QStringLiteral("syncServer:didFailToSendMessage:"));
}

void TLMSyncFlowController::syncServerDidTimeOut(TLMSyncServer &, qint32 state)
{
    failedHere(QVFormat(QStringLiteral("syncServer:didTimeOut:  %i"), state));
}

void TLMSyncFlowController::syncServerPeerDidCancel(TLMSyncServer &)
{
    endedByPeer(&TLMSyncFlowController::displaySyncCanceled);
}

void TLMSyncFlowController::syncServerPeerDidErr(TLMSyncServer &)
{
    endedByPeer(&TLMSyncFlowController::displaySyncErred);
}

void TLMSyncFlowController::syncServerDidFinishSyncing(TLMSyncServer &)
{
    if (m_phase != Phase::syncing)
        return;
    m_phase = Phase::ended;
    m_finished = true;
    endSyncProgress();
    // The next open of the package takes over the working database the exchange left.
    if (const TLMAccountsDocument *document = m_host->syncDocument())
        TLMAccountsDocument::setDeferredWorkingDatabasePath(
            m_tempWorkingDatabasePath,
            QDir(document->fileURL().toLocalFile()).filePath(QStringLiteral("Accounts.db")));
    finish();
}

void TLMSyncFlowController::syncServerDidChangePasscode(TLMSyncServer &, const QString &passcode)
{
    if (m_browser)
        m_browser->setPasscode(passcode);
}
