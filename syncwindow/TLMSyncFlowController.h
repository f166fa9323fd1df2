// One peer sync as the document window runs it: the document is saved and closed, the Sync
// window lists the peers, and once a peer is chosen here (this machine then merges) or picks this
// machine, progress windows follow the exchange until it succeeds, is cancelled on either side or
// fails; every ending hands the document back to its window. The windows are shown modal to the
// program without loops of their own: the sync server's steps run from Qt's event loop.
#pragma once

#include "syncwindow/TLMSyncWindowServices.h"

#include "sync/TLMSyncServerDelegate.h"
#include "widgets/windows/ZARNProgressWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TLMSyncServer;
class TLMSyncServerBrowser;

class TLMSyncFlowController : public QObject, public TLMSyncServerDelegate, public ZARNProgressWindowDelegate
{
    Q_OBJECT
public:
    enum class Phase { idle, browsing, syncing, ended };
    // Each step that follows another is taken this much later, so the event loop turns in between;
    // the first progress window has this long to go before the second shows.
    static constexpr int stepDelayMilliseconds = 10;
    static constexpr int actualDataSummaryDelayMilliseconds = 200;
    // What shows the alert of a sync the other device ended; the kit's alert unless replaced.
    using AlertPresenter = std::function<void(const QString &statement)>;

    TLMSyncFlowController(TLMSyncServer &server, std::unique_ptr<TLMSyncWindowHost> host);
    ~TLMSyncFlowController() override;

    // The Sync command: false when the document was not saved or cannot sync (it stays open).
    bool sync();
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] bool isRunning() const { return m_phase == Phase::browsing || m_phase == Phase::syncing; }

    [[nodiscard]] TLMSyncServerBrowser *browser() const { return m_browser.get(); }
    [[nodiscard]] ZARNProgressWindow *progressWindow() const { return m_progressWindow; }
    [[nodiscard]] QString peerName() const { return m_peerName; }
    [[nodiscard]] QString passcode() const;
    [[nodiscard]] bool syncError() const { return m_syncError; }
    void setAlertPresenter(AlertPresenter presenter) { m_alertPresenter = std::move(presenter); }
    // The name published for this machine; the computer's own unless set.
    void setPublishedName(const QString &name) { m_publishedName = name; }

    // The progress windows.
    void beginSyncProgress();
    void runSyncProgress();
    void runSyncFinalDataProgress();
    void endSyncProgress();
    void displaySyncCanceled();
    void displaySyncErred();
    void progressWindowCanceled(ZARNProgressWindow *window) override;

    // The sync server's delegate.
    void syncServerIsConnecting(TLMSyncServer &) override;
    void syncServerDidFailToConnect(TLMSyncServer &) override;
    void syncServerDidStartSyncing(TLMSyncServer &) override;
    void syncServerPeer1DidStartSyncing(TLMSyncServer &) override;
    void syncServerPeer2DidStartSyncing(TLMSyncServer &) override;
    void syncServerEnteredState(TLMSyncServer &, qint32 state) override;
    bool syncServerShouldContinueInState(TLMSyncServer &, qint32 state, float progress) override;
    void syncServerDidFailToSendMessage(TLMSyncServer &, qint32 type) override;
    void syncServerDidTimeOut(TLMSyncServer &, qint32 state) override;
    void syncServerPeerDidCancel(TLMSyncServer &) override;
    void syncServerPeerDidErr(TLMSyncServer &) override;
    void syncServerDidFinishSyncing(TLMSyncServer &) override;
    void syncServerDidChangePasscode(TLMSyncServer &, const QString &passcode) override;
    // The exchanged databases and the pair's secret (TLMSyncFlowData.cpp).
    bool syncServerDidReceiveActualDataDatabase(TLMSyncServer &, const QString &path) override;
    bool syncServerDidReceiveFinalDataDatabase(TLMSyncServer &, const QString &path) override;
    QString syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap &request) override;
    void syncServerDidReceivePairSecret(TLMSyncServer &, const QString &otherDocumentID,
                                        const QByteArray &secret) override;
    QByteArray syncServerPairSecretForDocument(TLMSyncServer &, const QString &otherDocumentID) override;

private:
    void browsingEnded();
    // Failure path A: this side's connection, send or wait failed.
    void failedHere(const QString &logLine);
    // Failure path B: the other device cancelled or erred.
    void endedByPeer(void (TLMSyncFlowController::*display)());
    // The end of every path: saving may go on, and the document goes back to its window.
    void finish();
    void stopServerSoon();
    void showCollectedErrorsSoon();
    void logWorkingDatabaseIntegrity(const char *when) const;
    // The machine that chose its peer, once the other's data is in: the second progress window,
    // then the merge.
    void syncBeginActualDataSummary();
    void postSyncProcessActualData();
    // Processing a received database failed: its errors are shown and the other side has heard
    // of it; this side ends here.
    void endAfterProcessingFailed(const QString &logLine);
    // A sync that ended otherwise than finished takes back the pair's secret it kept.
    void forgetPairSecretUnlessFinished();

    TLMSyncServer &m_server;
    std::unique_ptr<TLMSyncWindowHost> m_host;
    std::unique_ptr<TLMSyncServerBrowser> m_browser;
    QPointer<ZARNProgressWindow> m_progressWindow;
    AlertPresenter m_alertPresenter;
    Phase m_phase = Phase::idle;
    bool m_savingHeld = false;
    bool m_syncError = false;
    bool m_finished = false;
    QString m_peerName;
    QString m_chosenPeerHostName;
    QString m_publishedName;
    QString m_syncActualDataDatabasePath;
    QString m_tempWorkingDatabasePath;
    QString m_agent;
    // A pair's secret kept during this sync, with what the row held before: a sync that does not
    // finish leaves no pairing behind.
    std::optional<std::pair<QByteArray, QByteArray>> m_pairSecretBefore;
};
