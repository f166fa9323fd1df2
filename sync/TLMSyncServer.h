// One peer sync between two running copies of the program, from the first connection to the
// success message, on both machines: peer 1 (the initiator) connects to peer 2's published
// service. Both connections are encrypted with a key from the passcode or the pair's secret, and
// each side proves it knows that secret before any message of the sync is sent or taken. Every
// step is a state; each schedules the next 10 ms later, and waiting steps look for their message
// every 10 ms, asking the delegate whether to go on. Silence ends a wait after 60 seconds (10 for
// the connection set-ups), measured on a clock that tests may replace.
#pragma once

#include "sync/QVServer.h"
#include "sync/TLMSyncMessageAssembler.h"
#include "sync/TLMSyncProof.h"
#include "sync/TLMSyncServerDelegate.h"

#include "foundation/diagnostics/QVErrorController.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

enum TLMSyncState : qint32 {
    k_TLMSync_IdleState = -1,
    k_TLMSync_WaitingForConnectionState = 0,
    k_TLMSync_ConnectingState = 1,
    k_TLMSync_ReceivingConnectionState = 2,
    k_TLMSync_ConnectedState = 5,
    k_TLMSync_WaitingForSyncPermissionRequestState = 9,
    k_TLMSync_SendingSyncPermissionRequestState = 10,
    k_TLMSync_ProcessingSyncPermissionRequestState = 30,
    k_TLMSync_WaitingForSyncPermissionState = 40,
    k_TLMSync_SendingSyncPermissionState = 50,
    k_TLMSync_ProcessingSyncPermissionState = 60,
    k_TLMSync_WaitingForActualDataRequestState = 150,
    k_TLMSync_SendingActualDataRequestState = 160,
    k_TLMSync_WaitingForActualDataState = 180,
    k_TLMSync_PreparingActualDataState = 190,
    k_TLMSync_SendingActualDataState = 200,
    k_TLMSync_ProcessingActualDataState = 220,
    k_TLMSync_WaitingForFinalDataState = 230,
    k_TLMSync_PreparingFinalDataState = 240,
    k_TLMSync_SendingFinalDataState = 250,
    k_TLMSync_ProcessingFinalDataState = 270,
    k_TLMSync_WaitingForSyncSuccessState = 280,
    k_TLMSync_SendingSyncSuccesstate = 290,
    k_TLMSync_ProcessingSyncSuccesstate = 300,
};

// Posted with the sync server as object when peer 2 has sent its control port to a proven peer.
constexpr const char *TLMSyncServerReceivingConnectionNotification = "TLMSyncServer_ReceivingConnection";

class TLMSyncServer : public QVServerDelegate
{
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    explicit TLMSyncServer(QVServer &server);
    ~TLMSyncServer() override;
    TLMSyncServer(const TLMSyncServer &) = delete;
    TLMSyncServer &operator=(const TLMSyncServer &) = delete;

    static TLMSyncServer &sharedSyncServer();

    void setDelegate(TLMSyncServerDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] TLMSyncServerDelegate *delegate() const { return m_delegate; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Where received files are written; the run's temporary folder unless set.
    void setTemporaryFolder(const QString &folder);
    [[nodiscard]] QVServer &server() const { return m_server; }
    [[nodiscard]] qint32 state() const { return m_state; }

    void setPublishedName(const QString &name) { m_publishedName = name; }
    [[nodiscard]] QString publishedName() const { return m_publishedName; }
    [[nodiscard]] QString peerName() const { return m_peerName; }
    void setAppName(const QString &name) { m_txtRecord.insert(QStringLiteral("appName"), name.toUtf8()); }
    void setDataVersion(int version);
    void setDocumentID(const QString &documentID);
    [[nodiscard]] QString documentID() const { return m_documentID; }
    // The service's TXT record: "dataVersion", "syncVersion" ("2"), "documentID", "appName". The
    // passcode is never in it.
    [[nodiscard]] QMap<QString, QByteArray> txtRecord() const { return m_txtRecord; }
    // Peer 2: the passcode its user reads to the other; a new one after every attempt.
    [[nodiscard]] QString passcode() const { return m_passcode; }

    // Listens, publishes the service and waits for a peer (state 0). 0.
    int run();
    void stopListeningForConnections();
    // Peer 1: connects to the first of the addresses that answers, to the document with the
    // identifier (its TXT record's "documentID"), with the passcode its user typed for a first
    // sync or, when that is empty, the pair's secret. The delegate hears of success or failure.
    void connectToAddresses(const QList<QByteArray> &addresses, const QString &peerDocumentID,
                            const QString &typedPasscode = QString());
    // The document on the other side, as the proof of the connection bound it.
    [[nodiscard]] QString peerDocumentID() const
    {
        return m_isInitiator ? m_peerDocumentID : m_identity.initiatorDocumentID;
    }
    // The byte count announced for the last database file received.
    [[nodiscard]] qint64 receivedFileSize() const { return m_receivedFileSize; }
    void sendFinalData(const QString &path);
    // Tell the other device on the control connection; `sent` runs once the message is out (or
    // cannot go), so that a stop after it does not cut it off.
    void sendSyncCancel(std::function<void()> sent = {});
    void sendSyncError(std::function<void()> sent = {});
    // The error message, then a stop once it is sent: the other side hears why the sync ended
    // rather than only that the connection closed.
    void sendSyncErrorAndStop();
    // Closes every connection and listening socket, withdraws the service, forgets the sync.
    void stop();
    void reset();

    // The received message queue, oldest first.
    [[nodiscard]] std::optional<TLMSyncMessage> dequeueNextMessage()
    {
        return m_assembler.dequeueNextMessage();
    }

    // The transport's delegate.
    void serverDidReceiveData(QVServer &, const QByteArray &data, QVSocketID socket,
                              const QString &address) override;
    bool serverShouldContinueSendingData(QVServer &, const QByteArray &data, QVSocketID socket,
                                         const QString &address, qint64 sentBytesCount) override;
    void serverConnectionDidClose(QVServer &, QVSocketID socket) override;
    void serverConnectionDidFailHandshake(QVServer &, const QString &address) override;

private:
    enum class Proof { None, AwaitingChallenge, AwaitingProof, Done };
    using Step = void (TLMSyncServer::*)();

    void enterState(qint32 state);
    void schedule(Step step);
    void scheduleProcessing(void (TLMSyncServer::*process)(const TLMSyncMessage &), TLMSyncMessage message);
    void tick();
    void timeoutTimer();
    void restartTimeout(qint64 milliseconds);
    void stopTimeout() { m_deadline = std::numeric_limits<qint64>::max(); }
    [[nodiscard]] qint64 now() const { return m_clock(); }

    // Receiving.
    void receiveData(const QByteArray &data, QVSocketID socket);
    void refuseConnection(QVSocketID socket, const QString &reason);
    void endAttempt(const QString &reason);
    void receiveConnectionRequest(const QByteArray &data, QVSocketID socket, const QString &address);
    void receiveControlConnection(const QByteArray &data, QVSocketID socket, const QString &address);
    void receiveControlMessage(const QByteArray &data);

    // The proof, on both sides.
    [[nodiscard]] QByteArray keyForIdentity(const QByteArray &identity);
    [[nodiscard]] QByteArray secret() const;
    void respondToChallenge(const TLMSyncMessage &message);
    void checkInitiatorProof(const TLMSyncMessage &message);
    void initiatorReceived(const TLMSyncMessage &message);
    void drawPasscode();

    // Peer 1's set-up.
    void connectToAddressAt(int index);
    void connectingFailed(bool withError);
    void connectControl(int port, const QByteArray &token);

    // Sending.
    using SendDone = std::function<void()>;
    void sendMessage(qint32 type, const QVariantMap &payload, SendDone next);
    void sendBytes(const QByteArray &bytes, qint32 type, SendDone next, int timeoutSeconds = 60);
    void sendFile(qint32 type, const QString &path, SendDone next);
    void sendFilePiece(qint32 type, SendDone next);
    void fileSendFailed(qint32 type, int result);
    void sendControlMessage(qint32 type, std::function<void()> sent);

    // The protocol's steps.
    void sendSyncPermissionRequest();
    void waitForSyncPermissionRequest();
    void processSyncPermissionRequest(const TLMSyncMessage &message);
    void sendSyncPermission();
    void waitForSyncPermission();
    void processSyncPermission(const TLMSyncMessage &message);
    void sendActualDataRequest();
    void waitForActualDataRequest();
    void processActualDataRequest(const TLMSyncMessage &message);
    void waitForActualData();
    void processActualData(const TLMSyncMessage &message);
    void waitForFinalData();
    void processFinalData(const TLMSyncMessage &message);
    void sendSyncSuccess();
    void waitForSyncSuccess();
    void processSyncSuccess(const TLMSyncMessage &message);
    void waitFor(qint32 state, qint32 type, void (TLMSyncServer::*process)(const TLMSyncMessage &));
    void pollWaitingStep();

    QVServer &m_server;
    TLMSyncServerDelegate *m_delegate = nullptr;
    Clock m_clock;
    qint32 m_state = k_TLMSync_WaitingForConnectionState;
    bool m_isInitiator = false;
    QMap<QString, QByteArray> m_txtRecord;
    QString m_documentID, m_peerDocumentID, m_passcode, m_publishedName, m_peerName;
    TLMSyncMessageAssembler m_assembler;

    // The steps pending on this object; deleting it cancels them.
    std::unique_ptr<QObject> m_steps;
    QTimer m_ticker;
    qint64 m_deadline = std::numeric_limits<qint64>::max();

    // The waiting step under way.
    qint32 m_waitingType = 0;
    void (TLMSyncServer::*m_waitingProcess)(const TLMSyncMessage &) = nullptr;

    QVSocketID m_syncSocket = 0, m_controlSocket = 0, m_controlListenerSocket = 0;
    QString m_syncAddress;
    QByteArray m_syncIdentity, m_controlToken;
    Proof m_proof = Proof::None;
    TLMSyncIdentity m_identity;
    QByteArray m_ownChallenge, m_peerChallenge;
    QByteArray m_attemptSecret; // the secret of the connection's key
    QByteArray m_greeting;      // the beginning of the sync connection, until it is whole
    QMap<QByteArray, QByteArray> m_handshakeSecrets; // by the identity that asked for a key
    quint64 m_generation = 0;                        // moves on each stop, so late answers are dropped
    QVErrorEntryRef m_connectingScope, m_connectingErrorScope;

    // Peer 1's set-up.
    QList<QByteArray> m_addresses;
    QString m_connectAddress;

    // The file being sent.
    std::unique_ptr<QFile> m_sendFile;
    qint64 m_sendFileSize = 0, m_sendFileSent = 0;
    QString m_sendFilePath;
    qint64 m_receivedFileSize = 0;
};
