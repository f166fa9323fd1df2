/*
 * Runs one sync between two computers as a state machine on top of a QVServer, in either role: the
 * responder publishes itself and waits, the initiator connects to it. Both sides first prove a
 * shared secret over the sync socket, then open a second, control socket for cancel and error
 * messages. After that, send, wait and process steps hand over to one another through short
 * timers, while a ticker polls for the awaited message and the time-out. stop() raises
 * m_generation and replaces m_steps, so completions holding the old generation return early and
 * queued steps are dropped.
 */
#include "sync/TLMSyncServer.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVNotificationCenter.h"
#include "sync/QVSocketAddress.h"

#include <QDeadlineTimer>
#include <QSysInfo>

namespace {

// Milliseconds. It is both the ticker's interval and the pause before a scheduled step, so a
// message waiting in the assembler is noticed about 10 ms later.
constexpr int stepDelay = 10;
// The silence allowed between pieces, not the length of a transfer: receiveData starts the 60
// seconds again as bytes arrive, so a file may take longer than a minute.
constexpr qint64 messageTimeout = 60 * 1000;
// The shorter limit for the set-up: for the exchange of challenges and proofs, and for the
// responder's wait for the control connection.
constexpr qint64 connectionTimeout = 10 * 1000;
const QString serviceType = QStringLiteral("_Tallomir._tcp.");
// A file's length and its header must fit the header's 32-bit length.
constexpr qint64 maximumFileSize = qint64(0xFFFFFFFFu) - k_TLMSyncMessageHeaderSize;

// Used for the log line in enterState. The idle, connecting, receiving-connection and connected
// states have no case because they are assigned to m_state directly; one passed here would come
// out as its number.
QString stateName(qint32 state)
{
    switch (state) {
    case k_TLMSync_WaitingForConnectionState:
        return QStringLiteral("k_TLMSync_WaitingForConnectionState");
    case k_TLMSync_WaitingForSyncPermissionRequestState:
        return QStringLiteral("k_TLMSync_WaitingForSyncPermissionRequestState");
    case k_TLMSync_SendingSyncPermissionRequestState:
        return QStringLiteral("k_TLMSync_SendingSyncPermissionRequestState");
    case k_TLMSync_ProcessingSyncPermissionRequestState:
        return QStringLiteral("k_TLMSync_ProcessingSyncPermissionRequestState");
    case k_TLMSync_WaitingForSyncPermissionState:
        return QStringLiteral("k_TLMSync_WaitingForSyncPermissionState");
    case k_TLMSync_SendingSyncPermissionState:
        return QStringLiteral("k_TLMSync_SendingSyncPermissionState");
    case k_TLMSync_ProcessingSyncPermissionState:
        return QStringLiteral("k_TLMSync_ProcessingSyncPermissionState");
    case k_TLMSync_WaitingForActualDataRequestState:
        return QStringLiteral("k_TLMSync_WaitingForActualDataRequestState");
    case k_TLMSync_SendingActualDataRequestState:
        return QStringLiteral("k_TLMSync_SendingActualDataRequestState");
    case k_TLMSync_WaitingForActualDataState:
        return QStringLiteral("k_TLMSync_WaitingForActualDataState");
    case k_TLMSync_PreparingActualDataState:
        return QStringLiteral("k_TLMSync_PreparingActualDataState");
    case k_TLMSync_SendingActualDataState:
        return QStringLiteral("k_TLMSync_SendingActualDataState");
    case k_TLMSync_ProcessingActualDataState:
        return QStringLiteral("k_TLMSync_ProcessingActualDataState");
    case k_TLMSync_WaitingForFinalDataState:
        return QStringLiteral("k_TLMSync_WaitingForFinalDataState");
    case k_TLMSync_PreparingFinalDataState:
        return QStringLiteral("k_TLMSync_PreparingFinalDataState");
    case k_TLMSync_SendingFinalDataState:
        return QStringLiteral("k_TLMSync_SendingFinalDataState");
    case k_TLMSync_ProcessingFinalDataState:
        return QStringLiteral("k_TLMSync_ProcessingFinalDataState");
    case k_TLMSync_WaitingForSyncSuccessState:
        return QStringLiteral("k_TLMSync_WaitingForSyncSuccessState");
    case k_TLMSync_SendingSyncSuccesstate:
        return QStringLiteral("k_TLMSync_SendingSyncSuccesstate");
    case k_TLMSync_ProcessingSyncSuccesstate:
        return QStringLiteral("k_TLMSync_ProcessingSyncSuccesstate");
    default:
        return QString::number(state);
    }
}

// Looked up at each call rather than stored, because the controller belongs to the calling thread.
QVErrorController &errors()
{
    return QVErrorController::errorControllerForCurrentThread();
}

// Stands in when no delegate is set, so that callers can call through without a null check. Where
// an answer is needed, the base class's default answer is what counts.
TLMSyncServerDelegate &nobody()
{
    static TLMSyncServerDelegate delegate;
    return delegate;
}

} // namespace

// The clock is Qt's deadline clock in milliseconds, which does not follow changes of the
// wall-clock time. A received file goes to the general temporary directory unless
// setTemporaryFolder names another.
TLMSyncServer::TLMSyncServer(QVServer &server)
    : m_server(server), m_clock([] { return QDeadlineTimer::current().deadline(); }),
      m_assembler(QVTemporaryDirectoryManager::temporaryDirectory()), m_steps(std::make_unique<QObject>())
{
    m_txtRecord.insert(QStringLiteral("syncVersion"), "2");
    m_ticker.setInterval(stepDelay);
    // No context object is needed for the lambda: m_ticker is a member, so the connection ends
    // with this object.
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
}

// Stops the server only while this object is still its delegate; if another object has taken the
// server over, its connections must be left alone. Clearing the delegate keeps the server from
// calling a destroyed object.
TLMSyncServer::~TLMSyncServer()
{
    if (m_server.delegate() == this) {
        m_server.stop();
        m_server.setDelegate(nullptr);
    }
}

TLMSyncServer &TLMSyncServer::sharedSyncServer()
{
    static TLMSyncServer server(QVServer::sharedServer());
    return server;
}

void TLMSyncServer::setTemporaryFolder(const QString &folder)
{
    m_assembler.setTemporaryFolder(folder);
}

// Goes into the record that run() hands over when publishing, so it has to be set before run().
void TLMSyncServer::setDataVersion(int version)
{
    m_txtRecord.insert(QStringLiteral("dataVersion"), QByteArray::number(version));
}

// Needed before run() or connectToAddresses(): the identifier is published, and it also enters the
// proofs, where both sides must use the same value or the comparison fails.
void TLMSyncServer::setDocumentID(const QString &documentID)
{
    m_documentID = documentID;
    m_txtRecord.insert(QStringLiteral("documentID"), documentID.toUtf8());
}

// ---- Starting, stopping, the time-out --------------------------------------------------------

int TLMSyncServer::run()
{
    // Starts the responder's role. The order matters: delegate and keys are in place before the
    // server runs, and the passcode exists before the service is published and others can find it.
    // The return value is 0 in every case.
    m_server.setDelegate(this);
    // The first two fields, filled with an identity and its key when connecting as initiator, stay
    // empty here: the responder looks up a key for the identity the other side names.
    m_server.setPreSharedKeys(QVServerPreSharedKeys{
        {}, {}, [this](const QByteArray &identity) { return keyForIdentity(identity); }});
    m_server.run();
    reset();
    enterState(k_TLMSync_WaitingForConnectionState);
    drawPasscode();
    // Filled once and kept across attempts, as reset() does not clear it.
    if (m_publishedName.isEmpty())
        m_publishedName = QSysInfo::machineHostName();
    m_server.publishWithType(serviceType, m_publishedName, m_txtRecord);
    m_ticker.start();
    return 0;
}

// Ends the time-out along with the listening. The sync goes on over the sockets already open.
void TLMSyncServer::stopListeningForConnections()
{
    m_server.stopListeningForConnections();
    stopTimeout();
}

void TLMSyncServer::stop()
{
    // Raised before the server stops, so a completion that runs during the stop already sees a
    // different generation and returns.
    ++m_generation;
    m_server.stop();
    // Destroying the old context object cancels the single-shot timers bound to it, so a step
    // scheduled before the stop does not run in a later attempt.
    m_steps = std::make_unique<QObject>();
    stopTimeout();
    reset();
    m_ticker.stop();
    QVLog(QStringLiteral("sync server stopped"));
}

// Forgets one attempt's state and secrets but closes no socket; it merely zeroes the identifiers.
// The passcode, the published name, both document identifiers and the generation survive, so a
// caller that needs those changed must do it itself.
void TLMSyncServer::reset()
{
    m_state = k_TLMSync_IdleState;
    m_syncSocket = m_controlSocket = m_controlListenerSocket = 0;
    m_syncAddress.clear();
    m_syncIdentity.clear();
    m_controlToken.clear();
    m_assembler.clear();
    m_assembler.setAcceptedFileType(0);
    stopTimeout();
    m_waitingType = 0;
    m_waitingProcess = nullptr;
    m_proof = Proof::None;
    m_ownChallenge.clear();
    m_peerChallenge.clear();
    m_attemptSecret.clear();
    m_greeting.clear();
    m_handshakeSecrets.clear();
    m_isInitiator = false;
    m_sendFile.reset();
}

// Replaces the running deadline instead of adding to it: at clock value 1000, a call with 10000
// sets it to 11000, and the first tick at or after 11000 acts on it.
void TLMSyncServer::restartTimeout(qint64 milliseconds)
{
    m_deadline = now() + milliseconds;
}

// The time-out comes before polling, so a step whose deadline has passed is not continued even if
// its message has just arrived. A waiting type of 0 means that no step is waiting.
void TLMSyncServer::tick()
{
    if (m_state == k_TLMSync_IdleState)
        return;
    if (now() >= m_deadline) {
        timeoutTimer();
        return;
    }
    if (m_waitingType != 0)
        pollWaitingStep();
}

void TLMSyncServer::timeoutTimer()
{
    // The state is copied first because the delegate call and the clean-up below may change it.
    // The time-out is stopped before anything else, so the next tick does not report the same
    // silence again.
    const qint32 state = m_state;
    stopTimeout();
    errors().addErrorNamed(QStringLiteral("syncServerTimedOut"));
    (m_delegate ? *m_delegate : nobody()).syncServerDidTimeOut(*this, state);
    // An initiator still connecting reports a failed connection, one already syncing just stops,
    // and a responder goes back to listening.
    if (m_isInitiator && state == k_TLMSync_ConnectingState)
        connectingFailed(true);
    else if (m_isInitiator)
        stop();
    else
        endAttempt(QStringLiteral("the other device was silent too long"));
}

// Tells the delegate before returning, and the delegate may stop the server from there; callers
// that go on to wait or send therefore check m_state afterwards where it matters.
void TLMSyncServer::enterState(qint32 state)
{
    // Must precede the assignment below, since reset() sets the state to idle.
    if (state == k_TLMSync_WaitingForConnectionState)
        reset();
    m_state = state;
    (m_delegate ? *m_delegate : nobody()).syncServerEnteredState(*this, state);
    switch (state) {
    case k_TLMSync_WaitingForSyncPermissionRequestState:
    case k_TLMSync_WaitingForSyncPermissionState:
    case k_TLMSync_WaitingForActualDataRequestState:
    case k_TLMSync_WaitingForActualDataState:
    case k_TLMSync_WaitingForSyncSuccessState:
        restartTimeout(messageTimeout);
        break;
    default:
        break;
    }
    QVLog(QStringLiteral("state is now %@"), stateName(state));
}

// Runs the step from the event loop instead of calling it directly, so steps do not nest inside
// the send completions that start them. The timer is bound to m_steps, which stop() replaces.
void TLMSyncServer::schedule(Step step)
{
    QTimer::singleShot(stepDelay, m_steps.get(), [this, step] { (this->*step)(); });
}

// The message is captured by value, because the caller's copy is gone when the timer fires.
void TLMSyncServer::scheduleProcessing(void (TLMSyncServer::*process)(const TLMSyncMessage &),
                                       TLMSyncMessage message)
{
    QTimer::singleShot(stepDelay, m_steps.get(), [this, process, message] { (this->*process)(message); });
}

// Replaces the previous passcode at once. An attempt under way is unaffected, as it works with its
// own copy in m_attemptSecret.
void TLMSyncServer::drawPasscode()
{
    m_passcode = TLMSyncNewPasscode();
    (m_delegate ? *m_delegate : nobody()).syncServerDidChangePasscode(*this, m_passcode);
}

// ---- Incoming data ------------------------------------------------------------------------

void TLMSyncServer::serverDidReceiveData(QVServer &, const QByteArray &data, QVSocketID socket,
                                         const QString &address)
{
    // The state decides who may speak. While waiting, a new socket may open an attempt; while the
    // control connection is expected, a second socket may present itself; at other times data from
    // an unknown socket is refused.
    switch (m_state) {
    case k_TLMSync_IdleState:
        return;
    case k_TLMSync_WaitingForConnectionState:
        receiveConnectionRequest(data, socket, address);
        return;
    case k_TLMSync_ReceivingConnectionState:
        if (socket == m_syncSocket)
            receiveData(data, socket);
        else
            receiveControlConnection(data, socket, address);
        return;
    case k_TLMSync_ConnectingState:
        if (socket == m_syncSocket)
            receiveData(data, socket);
        else
            refuseConnection(socket, QStringLiteral("a sync is being set up"));
        return;
    // Connected and all later states. The control socket is handled apart from the sync socket, so
    // a cancel gets through while a file is being transferred.
    default:
        if (socket == m_syncSocket)
            receiveData(data, socket);
        else if (socket == m_controlSocket)
            receiveControlMessage(data);
        else
            refuseConnection(socket, QStringLiteral("a sync is under way"));
        return;
    }
}

// Disconnects in the send's completion so that the refusal goes out first, and does so whatever
// the result. The sync under way, if there is one, is not touched.
void TLMSyncServer::refuseConnection(QVSocketID socket, const QString &reason)
{
    QVLog(QStringLiteral("Refused data from %@:  %@"), m_server.peerAddress(socket), reason);
    const QVSocketID refused = socket;
    m_server.sendData(TLMSyncBareMessage(k_TLMSyncMessage_Refusal), refused, QString(),
                      [this, refused](int) { m_server.disconnectSocket(refused); });
}

// The one exit for a broken attempt, with a result that depends on the role. An initiator does not
// try again by itself; a responder becomes available to another peer.
void TLMSyncServer::endAttempt(const QString &reason)
{
    QVLog(QStringLiteral("Ended the connection:  %@"), reason);
    if (m_isInitiator) {
        if (m_state == k_TLMSync_ConnectingState)
            connectingFailed(true);
        else
            stop();
        return;
    }
    // The responder's user still waits for a peer: listen again, with a new passcode.
    stop();
    // run() must follow stop(), which has emptied the state and closed the old attempt; the new
    // passcode is drawn in there.
    run();
}

void TLMSyncServer::receiveData(const QByteArray &data, QVSocketID socket)
{
    QByteArray bytes = data;
    // The responder expects a fixed greeting before the first message, and it may arrive in parts.
    // If the first read brings 3 bytes, they are kept in m_greeting and the next read is asked for
    // the greeting's size minus 3.
    if (socket == m_syncSocket && !m_isInitiator && m_proof == Proof::AwaitingChallenge) {
        const QByteArray greeting = TLMSyncConnectionGreeting();
        const qsizetype wanted = greeting.size() - m_greeting.size();
        if (wanted > 0) {
            m_greeting += bytes.left(wanted);
            // What follows the greeting in the same read already belongs to the first message and
            // goes on to the assembler.
            bytes = bytes.mid(wanted);
            // Compares the part received so far, so a wrong opening ends the attempt at the first
            // differing byte instead of waiting for the full length.
            if (!greeting.startsWith(m_greeting)) {
                endAttempt(QStringLiteral("the connection did not open with the greeting"));
                return;
            }
            // Returns before the time-out is restarted: greeting bytes alone do not extend the
            // limit set by receiveConnectionRequest.
            if (bytes.isEmpty())
                return;
        }
    }
    restartTimeout(messageTimeout);
    const TLMSyncMessageAssembler::Result result = m_assembler.receiveData(bytes);
    if (result == TLMSyncMessageAssembler::Result::Refused) {
        endAttempt(m_assembler.refusal());
        return;
    }
    if (result != TLMSyncMessageAssembler::Result::Complete)
        return;
    // The message is whole, so the other side's silence no longer counts. The proof handlers or
    // the next waiting state start the time-out again.
    stopTimeout();
    const quint64 generation = m_generation;
    (m_delegate ? *m_delegate : nobody()).syncServerDidReceiveMessage(*this, m_assembler.lastMessage());
    // The delegate may have stopped the server, or started a new attempt, during the call above;
    // the assembler's contents would then no longer belong to this message.
    if (generation != m_generation || !m_assembler.hasQueuedMessage())
        return;
    // Once the proof is done, the message stays in the queue, where pollWaitingStep fetches it
    // when its step is waiting. Messages of the proof itself are handled right here.
    if (m_proof == Proof::Done || m_proof == Proof::None)
        return;
    const auto message = m_assembler.dequeueNextMessage();
    if (m_isInitiator)
        initiatorReceived(*message);
    else if (m_proof == Proof::AwaitingChallenge)
        respondToChallenge(*message);
    else
        checkInitiatorProof(*message);
}

// Whatever arrives on the control socket ends the sync. The delegate hears of it for an error or a
// cancel; data shorter than a header counts as type 0 and stops without a report.
void TLMSyncServer::receiveControlMessage(const QByteArray &data)
{
    const qint32 type =
        data.size() >= k_TLMSyncMessageHeaderSize ? TLMSyncDecodeHeader(data.constData()).type : 0;
    TLMSyncServerDelegate &delegate = m_delegate ? *m_delegate : nobody();
    // Comes before the delegate call, so the delegate finds the server idle and can start anew
    // from its handler.
    stop();
    if (type == k_TLMSyncMessage_Error)
        delegate.syncServerPeerDidErr(*this);
    else if (type == k_TLMSyncMessage_Cancel)
        delegate.syncServerPeerDidCancel(*this);
}

void TLMSyncServer::serverConnectionDidClose(QVServer &, QVSocketID socket)
{
    // Sockets that were refused, and those of an earlier attempt, close without consequence for
    // the current one.
    if (m_state == k_TLMSync_IdleState || (socket != m_syncSocket && socket != m_controlSocket))
        return;
    if (m_isInitiator && m_state != k_TLMSync_ConnectingState)
        return; // noticed through the time-out
    endAttempt(QStringLiteral("the other device closed the connection"));
}

// Each failed handshake costs the responder's passcode: a second guess faces a new one. An
// initiator has no passcode on show and ignores the event.
void TLMSyncServer::serverConnectionDidFailHandshake(QVServer &, const QString &address)
{
    if (m_isInitiator || m_state == k_TLMSync_IdleState)
        return;
    QVLog(QStringLiteral("A device at %@ did not know the key; the passcode changes"), address);
    drawPasscode();
}

// ---- The proof ------------------------------------------------------------------------------

QByteArray TLMSyncServer::keyForIdentity(const QByteArray &identity)
{
    // Keys are given out while the responder waits for a peer or for that peer's control
    // connection. Otherwise the answer is an empty key.
    if (m_isInitiator ||
        (m_state != k_TLMSync_WaitingForConnectionState && m_state != k_TLMSync_ReceivingConnectionState))
        return QByteArray();
    // The control connection must use the same identity and secret as the sync connection. The
    // secret comes from m_attemptSecret because m_passcode has been replaced by then.
    if (m_state == k_TLMSync_ReceivingConnectionState)
        return identity == m_syncIdentity ? TLMSyncConnectionKey(m_attemptSecret) : QByteArray();
    const auto decoded = TLMSyncDecodeIdentity(identity);
    if (!decoded)
        return QByteArray();
    const QByteArray secret = decoded->kind == TLMSyncSecretKind::Passcode
                                  ? m_passcode.toUtf8()
                                  : (m_delegate ? *m_delegate : nobody())
                                        .syncServerPairSecretForDocument(*this, decoded->initiatorDocumentID);
    if (secret.isEmpty())
        return QByteArray();
    // Remembers which secret this handshake used. If another device fails its handshake before
    // this one sends data, m_passcode changes, yet receiveConnectionRequest still finds the secret
    // the connection was made with.
    m_handshakeSecrets.insert(identity, secret);
    return TLMSyncConnectionKey(secret);
}

void TLMSyncServer::receiveConnectionRequest(const QByteArray &data, QVSocketID socket,
                                             const QString &address)
{
    // The first socket to send data with a known identity holds the attempt until it ends; a value
    // of 0 means that nobody holds it yet.
    if (m_syncSocket != 0 && socket != m_syncSocket) {
        refuseConnection(socket, QStringLiteral("another device is connecting"));
        return;
    }
    if (m_syncSocket == 0) {
        const QByteArray identity = m_server.keyIdentity(socket);
        const auto decoded = TLMSyncDecodeIdentity(identity);
        // Both conditions are needed: the identity must be readable, and keyForIdentity must have
        // stored a secret for it, since the proof is computed from that secret.
        if (!decoded || !m_handshakeSecrets.contains(identity)) {
            refuseConnection(socket, QStringLiteral("a connection without a key"));
            return;
        }
        m_syncSocket = socket;
        m_syncAddress = address;
        m_syncIdentity = identity;
        m_identity = *decoded;
        m_attemptSecret = m_handshakeSecrets.value(identity);
        // Tells receiveData to expect the greeting first and then to pass the message to
        // respondToChallenge.
        m_proof = Proof::AwaitingChallenge;
        restartTimeout(connectionTimeout);
    }
    receiveData(data, socket);
}

// Each side contributes a random challenge, and both enter each proof, so a proof computed for one
// connection does not fit another.
void TLMSyncServer::respondToChallenge(const TLMSyncMessage &message)
{
    const auto challenge = message.type == k_TLMSyncMessage_Challenge
                               ? TLMSyncDecodeChallengePayload(message.data)
                               : std::nullopt;
    if (!challenge) {
        endAttempt(QStringLiteral("the connection did not begin with a challenge"));
        return;
    }
    m_peerChallenge = *challenge;
    m_ownChallenge = TLMSyncRandomBytes(k_TLMSyncChallengeSize);
    // Set before sending, so the initiator's answer is routed to checkInitiatorProof.
    m_proof = Proof::AwaitingProof;
    restartTimeout(connectionTimeout);
    sendMessage(k_TLMSyncMessage_Challenge, TLMSyncChallengePayload(m_ownChallenge), [] {});
}

void TLMSyncServer::checkInitiatorProof(const TLMSyncMessage &message)
{
    const auto proof =
        message.type == k_TLMSyncMessage_Proof ? TLMSyncDecodeProofPayload(message.data) : std::nullopt;
    // The initiator's challenge and identifier come before the responder's on both computers. Here
    // that means peer before own; initiatorReceived passes own before peer and so arrives at the
    // same bytes.
    const QByteArray expected = TLMSyncProofOf(TLMSyncRole::Initiator, m_attemptSecret, m_peerChallenge,
                                               m_ownChallenge, m_identity.initiatorDocumentID, m_documentID);
    // A pair secret is handed out by the responder alone, so a proof from the initiator that
    // carries one is refused as well.
    if (!proof || !proof->pairSecret.isEmpty() || !TLMSyncProofsAreEqual(proof->proof, expected)) {
        endAttempt(QStringLiteral("the other device did not prove the passcode"));
        return;
    }
    // The passcode has served its one attempt.
    drawPasscode();
    // Stays empty when the two already share a pair secret. After a passcode, a fresh one is made,
    // so a later sync can do without typing.
    QByteArray pairSecret;
    if (m_identity.kind == TLMSyncSecretKind::Passcode)
        pairSecret = TLMSyncRandomBytes(k_TLMSyncSecretSize);
    const QByteArray answer = TLMSyncProofOf(TLMSyncRole::Responder, m_attemptSecret, m_peerChallenge,
                                             m_ownChallenge, m_identity.initiatorDocumentID, m_documentID);
    // Port 0 lets the system choose a free port, so the real number has to be read back and sent
    // to the initiator. A port of 0 below means that the socket could not be set up.
    m_controlListenerSocket = m_server.createSocketWithPort(0);
    const int port = m_controlListenerSocket ? m_server.localPort(m_controlListenerSocket) : 0;
    if (port == 0) {
        (m_delegate ? *m_delegate : nobody())
            .syncServerDidFailToSendMessage(*this, k_TLMSyncMessage_ControlListenerPort);
        stop();
        return;
    }
    QVLog(QStringLiteral("controlListenerSocket:  %llx (%i)"), m_controlListenerSocket, port);
    m_controlToken = TLMSyncRandomBytes(k_TLMSyncSecretSize);
    m_proof = Proof::Done;
    // Copied for the completion below, which runs later and should not depend on m_identity.
    const QString peerDocumentID = m_identity.initiatorDocumentID;
    // The answer to the initiator's proof is the port message, which carries the responder's proof:
    // each message waits for the other side's, so no two ever share a read.
    QVariantMap payload = TLMSyncPortPayload(port, m_controlToken);
    payload.insert(TLMSyncEncodeProofPayload({answer, pairSecret}));
    const QByteArray bytes = TLMSyncArchiveMessage(k_TLMSyncMessage_ControlListenerPort, payload);
    // The pair secret is reported after the message carrying it has been sent; a failed send
    // leaves the responder without a secret the other side never got.
    sendBytes(bytes, k_TLMSyncMessage_ControlListenerPort, [this, pairSecret, peerDocumentID] {
        if (!pairSecret.isEmpty())
            (m_delegate ? *m_delegate : nobody())
                .syncServerDidReceivePairSecret(*this, peerDocumentID, pairSecret);
        restartTimeout(connectionTimeout);
        // Assigned directly rather than through enterState, so observers learn of it by the
        // notification instead of the delegate's state call.
        m_state = k_TLMSync_ReceivingConnectionState;
        QVNotificationCenter::defaultCenter().postNotification(
            QString::fromLatin1(TLMSyncServerReceivingConnectionNotification), this);
    });
}

void TLMSyncServer::receiveControlConnection(const QByteArray &data, QVSocketID socket,
                                             const QString &address)
{
    // Three things tie the second connection to the sync: the same address, the same key identity,
    // and the greeting followed by the token sent over the proven connection.
    if (address != m_syncAddress || m_server.keyIdentity(socket) != m_syncIdentity ||
        data != TLMSyncControlGreeting() + m_controlToken) {
        refuseConnection(socket, QStringLiteral("a control connection that is not the sync's"));
        return;
    }
    stopTimeout();
    m_controlSocket = socket;
    m_state = k_TLMSync_ConnectedState;
    (m_delegate ? *m_delegate : nobody()).syncServerDidReceiveConnection(*this);
    stopListeningForConnections();
    schedule(&TLMSyncServer::waitForSyncPermissionRequest);
}

// ---- Peer 1's set-up ---------------------------------------------------------------------------

void TLMSyncServer::connectToAddresses(const QList<QByteArray> &addresses, const QString &peerDocumentID,
                                       const QString &typedPasscode)
{
    // Starts the initiator's role, taking over the server's callbacks. An empty typed passcode
    // means that the pair secret stored for the peer's document is used instead.
    m_server.setDelegate(this);
    ++m_generation;
    m_steps = std::make_unique<QObject>();
    reset();
    // Must follow reset(), which clears the flag.
    m_isInitiator = true;
    m_peerDocumentID = peerDocumentID;
    // Errors of single connection attempts are collected in this scope; it is ended once the
    // control connection stands or in connectingFailed.
    m_connectingScope = errors().beginInvisibleErrorScope();
    m_connectingErrorScope = errors().beginErrorScope(QStringLiteral("syncConnecting"));
    m_state = k_TLMSync_ConnectingState;
    m_ticker.start();
    const TLMSyncSecretKind kind =
        typedPasscode.isEmpty() ? TLMSyncSecretKind::PairSecret : TLMSyncSecretKind::Passcode;
    m_attemptSecret =
        kind == TLMSyncSecretKind::Passcode
            ? typedPasscode.toUtf8()
            : (m_delegate ? *m_delegate : nobody()).syncServerPairSecretForDocument(*this, peerDocumentID);
    if (m_attemptSecret.isEmpty()) {
        QVLog(QStringLiteral("No passcode and no pair secret for %@"), peerDocumentID);
        connectingFailed(true);
        return;
    }
    // The identity names this computer's own document and the kind of secret, from which the
    // responder chooses the key to answer with.
    m_identity = {m_documentID, kind};
    m_server.setPreSharedKeys(
        QVServerPreSharedKeys{TLMSyncEncodeIdentity(m_identity), TLMSyncConnectionKey(m_attemptSecret),
                              [this](const QByteArray &identity) { return keyForIdentity(identity); }});
    m_addresses = addresses;
    connectToAddressAt(0);
}

// Tries the addresses one after another and skips those that cannot be read. With three addresses
// where the first is unreadable and the second refuses, index 0 moves to 1, and the completion
// calls again with 2. Running out of addresses, or an empty list, fails the connection.
void TLMSyncServer::connectToAddressAt(int index)
{
    while (index < m_addresses.size() && QVAddressStringFromSocketAddressData(m_addresses[index]).isNull())
        ++index;
    if (index >= m_addresses.size()) {
        connectingFailed(true);
        return;
    }
    m_connectAddress = QVAddressStringFromSocketAddressData(m_addresses[index]);
    const int port = QVPortNumberFromSocketAddressData(m_addresses[index]);
    const quint64 generation = m_generation;
    m_server.connectToAddress(m_connectAddress, port, [this, index, port, generation](int result) {
        if (generation != m_generation)
            return;
        if (result != k_QVServer_Success) {
            QVLog(QStringLiteral("sync server failed to connect to %@:%i"), m_connectAddress, port);
            connectToAddressAt(index + 1);
            return;
        }
        // Relies on the server listing the connection just made as its last socket.
        m_syncSocket = m_server.sockets().last();
        (m_delegate ? *m_delegate : nobody()).syncServerIsConnecting(*this);
        // The delegate may have stopped or restarted in the call above, and the socket would then
        // belong to an ended attempt.
        if (generation != m_generation)
            return;
        restartTimeout(connectionTimeout);
        QVLog(QStringLiteral("syncSocket:  %llx (%i)"), m_syncSocket, m_server.localPort(m_syncSocket));
        // From here a failure ends the whole attempt; the remaining addresses are not tried.
        m_ownChallenge = TLMSyncRandomBytes(k_TLMSyncChallengeSize);
        m_proof = Proof::AwaitingChallenge;
        // Greeting and first message travel in one send. receiveData on the other side separates
        // them by the greeting's length.
        sendBytes(
            TLMSyncConnectionGreeting() +
                TLMSyncArchiveMessage(k_TLMSyncMessage_Challenge, TLMSyncChallengePayload(m_ownChallenge)),
            k_TLMSyncMessage_Challenge, [] {}, 10);
    });
}

// The initiator's half of the proof: the first message must bring the responder's challenge, the
// second its proof together with the port and token of the control connection.
void TLMSyncServer::initiatorReceived(const TLMSyncMessage &message)
{
    switch (m_proof) {
    case Proof::AwaitingChallenge: {
        const auto challenge = message.type == k_TLMSyncMessage_Challenge
                                   ? TLMSyncDecodeChallengePayload(message.data)
                                   : std::nullopt;
        if (!challenge) {
            connectingFailed(true);
            return;
        }
        m_peerChallenge = *challenge;
        m_proof = Proof::AwaitingProof;
        restartTimeout(connectionTimeout);
        const QByteArray proof = TLMSyncProofOf(TLMSyncRole::Initiator, m_attemptSecret, m_ownChallenge,
                                                m_peerChallenge, m_documentID, m_peerDocumentID);
        sendMessage(k_TLMSyncMessage_Proof, TLMSyncEncodeProofPayload({proof, {}}), [] {});
        return;
    }
    case Proof::AwaitingProof: {
        // The type is not examined: a busy peer's refusal carries no port and fails here.
        const auto proof = TLMSyncDecodeProofPayload(message.data);
        const auto port = TLMSyncDecodePortPayload(message.data);
        const auto token = TLMSyncDecodeControlTokenPayload(message.data);
        const QByteArray expected = TLMSyncProofOf(TLMSyncRole::Responder, m_attemptSecret, m_ownChallenge,
                                                   m_peerChallenge, m_documentID, m_peerDocumentID);
        // A passcode sync must bring a new pair secret and a pair-secret sync must not. With a
        // passcode and an empty secret the comparison is true == false, so the answer is refused.
        const bool secretFits =
            proof && (proof->pairSecret.isEmpty() == (m_identity.kind == TLMSyncSecretKind::PairSecret));
        if (!proof || !secretFits || !TLMSyncProofsAreEqual(proof->proof, expected) || !port || !token) {
            QVLog(QStringLiteral("The other device did not prove the passcode"));
            connectingFailed(true);
            return;
        }
        m_proof = Proof::Done;
        // The responder's proof has been checked before the secret is passed on for storing.
        if (!proof->pairSecret.isEmpty())
            (m_delegate ? *m_delegate : nobody())
                .syncServerDidReceivePairSecret(*this, m_peerDocumentID, proof->pairSecret);
        // The delegate call above may have stopped the server; the state is then idle and no
        // control connection is opened.
        if (m_state == k_TLMSync_ConnectingState)
            connectControl(*port, *token);
        return;
    }
    default:
        return;
    }
}

// Uses the address that worked for the sync connection, with the port from the responder's
// message. The token shows the responder that both connections come from the same peer.
void TLMSyncServer::connectControl(int port, const QByteArray &token)
{
    const quint64 generation = m_generation;
    m_server.connectToAddress(m_connectAddress, port, [this, generation, token](int result) {
        if (generation != m_generation)
            return;
        if (result != k_QVServer_Success) {
            connectingFailed(true);
            return;
        }
        m_controlSocket = m_server.sockets().last();
        QVLog(QStringLiteral("controlSocket:  %llx (%i)"), m_controlSocket,
              m_server.localPort(m_controlSocket));
        m_server.sendData(
            TLMSyncControlGreeting() + token, m_controlSocket, QString(),
            [this, generation](int sent) {
                if (generation != m_generation)
                    return;
                if (sent != k_QVServer_Success) {
                    connectingFailed(true);
                    return;
                }
                stopTimeout();
                m_state = k_TLMSync_ConnectedState;
                // Scheduled before the delegate calls: if one of them stops the server, stop()
                // replaces m_steps and the first request is not sent.
                schedule(&TLMSyncServer::sendSyncPermissionRequest);
                errors().endErrorScope(m_connectingScope);
                TLMSyncServerDelegate &delegate = m_delegate ? *m_delegate : nobody();
                delegate.syncServerDidConnect(*this);
                delegate.syncServerDidStartSyncing(*this);
                delegate.syncServerPeer1DidStartSyncing(*this);
            },
            10);
    });
}

// The error is added before its scope ends, so that it belongs to the scope. The delegate is
// called while the state is still connecting, and stop() follows.
void TLMSyncServer::connectingFailed(bool withError)
{
    if (withError)
        errors().addErrorNamed(QStringLiteral("syncServerUnableToConnect"));
    errors().endErrorScope(m_connectingScope);
    (m_delegate ? *m_delegate : nobody()).syncServerDidFailToConnect(*this);
    stop();
}

// ---- Sending ------------------------------------------------------------------------------

void TLMSyncServer::sendMessage(qint32 type, const QVariantMap &payload, SendDone next)
{
    sendBytes(TLMSyncArchiveMessage(type, payload), type, std::move(next));
}

// `next` runs after a successful send within the same generation. A failure is reported to the
// delegate but does not stop the server here; that decision is the delegate's.
void TLMSyncServer::sendBytes(const QByteArray &bytes, qint32 type, SendDone next, int timeoutSeconds)
{
    const quint64 generation = m_generation;
    m_server.sendData(
        bytes, m_syncSocket, QString(),
        [this, generation, type, next = std::move(next)](int result) {
            if (generation != m_generation)
                return;
            if (result == k_QVServer_Success) {
                next();
                return;
            }
            // A send the delegate itself broke off is no error to show, though the delegate is
            // still told that the message did not go out.
            if (result != k_QVServer_StoppedByDelegate)
                errors().addErrorNamed(
                    QStringLiteral("syncServerUnableToSendMessage"),
                    QVFormat(QStringLiteral("%@:  %i"), QStringLiteral("Message Type"), type));
            (m_delegate ? *m_delegate : nobody()).syncServerDidFailToSendMessage(*this, type);
        },
        timeoutSeconds);
}

bool TLMSyncServer::serverShouldContinueSendingData(QVServer &, const QByteArray &data, QVSocketID socket,
                                                    const QString &address, qint64 sentBytesCount)
{
    return (m_delegate ? *m_delegate : nobody())
        .syncServerShouldContinueSendingData(*this, data, socket, address, sentBytesCount);
}

// Sends a file as one message: a header announcing the full length, then the contents piece by
// piece, so the file is not held in memory as a whole.
void TLMSyncServer::sendFile(qint32 type, const QString &path, SendDone next)
{
    m_sendFilePath = path;
    m_sendFile = std::make_unique<QFile>(path);
    // An empty path, as from a delegate with nothing to send, ends here too. The size limit keeps
    // the header's 32-bit length from overflowing.
    if (path.isEmpty() || !m_sendFile->open(QIODevice::ReadOnly) || m_sendFile->size() > maximumFileSize) {
        fileSendFailed(type, k_QVServer_SocketError);
        return;
    }
    m_sendFileSize = m_sendFile->size();
    // The first piece shares its send with the header. For actual data of 120000 bytes the reads
    // are 49992, 50000 and 20008. An empty file sends the header alone, and sendFilePiece then
    // finishes at once.
    const qint64 firstPiece = type == k_TLMSyncMessage_ActualData ? 49992 : 499992;
    const QByteArray piece = m_sendFile->read(std::min(firstPiece, m_sendFileSize));
    m_sendFileSent = piece.size();
    const quint64 generation = m_generation;
    m_server.sendData(TLMSyncEncodeHeader({quint32(m_sendFileSize + k_TLMSyncMessageHeaderSize), type}) +
                          piece,
                      m_syncSocket, QString(), [this, generation, type, next](int result) {
                          if (generation != m_generation)
                              return;
                          if (result != k_QVServer_Success)
                              fileSendFailed(type, result);
                          else
                              sendFilePiece(type, next);
                      });
}

// Sends one piece and calls itself from the completion, so at most one piece is under way and the
// next is read when the last has gone out.
void TLMSyncServer::sendFilePiece(qint32 type, SendDone next)
{
    if (m_state == k_TLMSync_IdleState) {
        m_sendFile.reset();
        return;
    }
    if (m_sendFileSent >= m_sendFileSize) {
        m_sendFile.reset();
        next();
        return;
    }
    const qint64 chunk = type == k_TLMSyncMessage_ActualData ? 50000 : 500000;
    const QByteArray piece = m_sendFile->read(chunk);
    // Bytes are still owed but the file yields none, through a read error or because it has become
    // shorter. The announced length can no longer be met, so the send fails.
    if (piece.isEmpty()) {
        fileSendFailed(type, k_QVServer_SocketError);
        return;
    }
    const quint64 generation = m_generation;
    m_server.sendData(piece, m_syncSocket, QString(),
                      [this, generation, type, next, size = piece.size()](int result) {
                          if (generation != m_generation)
                              return;
                          if (result != k_QVServer_Success) {
                              fileSendFailed(type, result);
                              return;
                          }
                          m_sendFileSent += size;
                          // Reports progress and lets the delegate break off. After 99992 of
                          // 120000 bytes the value is about 0.83; the size cannot be 0 here, as an
                          // empty file never reaches this point.
                          if (!(m_delegate ? *m_delegate : nobody())
                                   .syncServerShouldContinueInState(
                                       *this, m_state, float(double(m_sendFileSent) / m_sendFileSize))) {
                              fileSendFailed(type, k_QVServer_StoppedByDelegate);
                              return;
                          }
                          // The delegate may have called stop() and still answered true, so the
                          // generation is checked once more.
                          if (generation == m_generation)
                              sendFilePiece(type, next);
                      });
}

// Closes the file in every case. The delegate is not told when the server is already idle, since
// there is no sync left to fail.
void TLMSyncServer::fileSendFailed(qint32 type, int result)
{
    if (result != k_QVServer_StoppedByDelegate)
        errors().addErrorNamed(QStringLiteral("syncServerUnableToSendFile"),
                               QVFormat(QStringLiteral("%@:  %@"), QStringLiteral("File"), m_sendFilePath));
    m_sendFile.reset();
    if (m_state != k_TLMSync_IdleState)
        (m_delegate ? *m_delegate : nobody()).syncServerDidFailToSendMessage(*this, type);
}

void TLMSyncServer::sendSyncCancel(std::function<void()> sent)
{
    sendControlMessage(k_TLMSyncMessage_Cancel, std::move(sent));
}

void TLMSyncServer::sendSyncError(std::function<void()> sent)
{
    sendControlMessage(k_TLMSyncMessage_Error, std::move(sent));
}

// `sent` means that the attempt is over, not that it succeeded: it is also called after a failed
// send, and at once when there is no control socket. Callers can therefore hang their clean-up on
// it.
void TLMSyncServer::sendControlMessage(qint32 type, std::function<void()> sent)
{
    if (!m_controlSocket) {
        if (sent)
            sent();
        return;
    }
    m_server.sendData(TLMSyncBareMessage(type), m_controlSocket, QString(), [sent = std::move(sent)](int) {
        if (sent)
            sent();
    });
}

// Stops in the completion, because stopping straight away would close the control socket before
// the error is out. The generation check spares a new attempt begun in the meantime.
void TLMSyncServer::sendSyncErrorAndStop()
{
    const quint64 generation = m_generation;
    sendSyncError([this, generation] {
        if (generation == m_generation)
            stop();
    });
}

// ---- The protocol's steps ----------------------------------------------------------------------

void TLMSyncServer::waitFor(qint32 state, qint32 type, void (TLMSyncServer::*process)(const TLMSyncMessage &))
{
    // Common part of the waiting steps: `process` is called later with the message if its type
    // matches.
    enterState(state);
    if (m_state == k_TLMSync_IdleState)
        return;
    // A file is accepted just while the step that expects it is waiting; other steps pass 0 and so
    // accept none.
    m_assembler.setAcceptedFileType(TLMSyncIsFileMessageType(type) ? type : 0);
    m_waitingType = type;
    m_waitingProcess = process;
    // The message may have arrived before this step began, so the queue is looked at now rather
    // than at the next tick.
    pollWaitingStep();
}

void TLMSyncServer::pollWaitingStep()
{
    auto message = m_assembler.dequeueNextMessage();
    if (!message) {
        const qint32 state = m_state;
        // With nothing received yet, the delegate is asked on each poll whether to go on. If it
        // declines or has stopped the server, polling ends; declining alone does not change the
        // state.
        if (!(m_delegate ? *m_delegate : nobody()).syncServerShouldContinueInState(*this, state, 0.0f) ||
            m_state == k_TLMSync_IdleState)
            m_waitingType = 0;
        return;
    }
    const qint32 expected = m_waitingType;
    // Cleared before the message is handled, so that ticks do not poll for a second message while
    // this one is being processed.
    m_waitingType = 0;
    if (message->type == expected) {
        scheduleProcessing(m_waitingProcess, std::move(*message));
        return;
    }
    // A message of another type is used up and reported, and no further step is scheduled; what
    // happens next is up to the delegate.
    errors().addErrorNamed(QStringLiteral("syncServerReceivedUnexpectedMessage"),
                           QVFormat(QStringLiteral("%@:  %@"), QStringLiteral("Message"),
                                    QStringLiteral("type %1").arg(message->type)));
    (m_delegate ? *m_delegate : nobody()).syncServerDidReceiveUnexpectedMessage(*this, message->type);
}

void TLMSyncServer::sendSyncPermissionRequest()
{
    enterState(k_TLMSync_SendingSyncPermissionRequestState);
    QVLog(QStringLiteral("sending sync permission request"));
    // The name is cut to the protocol's maximum length before it is sent.
    sendMessage(k_TLMSyncMessage_SyncPermissionRequest,
                TLMSyncNamePayload(m_publishedName.left(k_TLMSyncMaximumNameLength)),
                [this] { schedule(&TLMSyncServer::waitForSyncPermission); });
}

void TLMSyncServer::waitForSyncPermissionRequest()
{
    waitFor(k_TLMSync_WaitingForSyncPermissionRequestState, k_TLMSyncMessage_SyncPermissionRequest,
            &TLMSyncServer::processSyncPermissionRequest);
}

// The responder's sync begins here for the delegate, after the request has proved readable. An
// unreadable one sends the responder back to listening.
void TLMSyncServer::processSyncPermissionRequest(const TLMSyncMessage &message)
{
    const auto name = TLMSyncDecodeNamePayload(message.data);
    if (!name) {
        endAttempt(QStringLiteral("a permission request without a name"));
        return;
    }
    enterState(k_TLMSync_ProcessingSyncPermissionRequestState);
    m_peerName = *name;
    TLMSyncServerDelegate &delegate = m_delegate ? *m_delegate : nobody();
    delegate.syncServerDidStartSyncing(*this);
    delegate.syncServerPeer2DidStartSyncing(*this);
    schedule(&TLMSyncServer::sendSyncPermission);
}

void TLMSyncServer::sendSyncPermission()
{
    enterState(k_TLMSync_SendingSyncPermissionState);
    sendMessage(k_TLMSyncMessage_SyncPermission, TLMSyncPermissionPayload(),
                [this] { schedule(&TLMSyncServer::waitForActualDataRequest); });
}

void TLMSyncServer::waitForSyncPermission()
{
    waitFor(k_TLMSync_WaitingForSyncPermissionState, k_TLMSyncMessage_SyncPermission,
            &TLMSyncServer::processSyncPermission);
}

void TLMSyncServer::processSyncPermission(const TLMSyncMessage &message)
{
    if (!TLMSyncIsDictionaryPayload(message.data)) {
        endAttempt(QStringLiteral("a permission that is not a dictionary"));
        return;
    }
    enterState(k_TLMSync_ProcessingSyncPermissionState);
    schedule(&TLMSyncServer::sendActualDataRequest);
}

void TLMSyncServer::sendActualDataRequest()
{
    enterState(k_TLMSync_SendingActualDataRequestState);
    // The empty map still travels as a dictionary, which is what processActualDataRequest tests
    // for.
    sendMessage(k_TLMSyncMessage_ActualDataRequest, QVariantMap(),
                [this] { schedule(&TLMSyncServer::waitForActualData); });
}

void TLMSyncServer::waitForActualDataRequest()
{
    waitFor(k_TLMSync_WaitingForActualDataRequestState, k_TLMSyncMessage_ActualDataRequest,
            &TLMSyncServer::processActualDataRequest);
}

void TLMSyncServer::processActualDataRequest(const TLMSyncMessage &message)
{
    const QVariant request = QVKeyedArchiveObjectWithData(message.data);
    if (request.typeId() != QMetaType::QVariantMap) {
        endAttempt(QStringLiteral("a data request that is not a dictionary"));
        return;
    }
    enterState(k_TLMSync_PreparingActualDataState);
    // The delegate prepares the file inside this call, in the preparing state, and receives the
    // other side's request to do so.
    const QString path =
        (m_delegate ? *m_delegate : nobody()).syncServerActualDataFilePath(*this, request.toMap());
    // Nothing is sent if the delegate stopped the server while preparing.
    if (m_state != k_TLMSync_PreparingActualDataState)
        return;
    enterState(k_TLMSync_SendingActualDataState);
    sendFile(k_TLMSyncMessage_ActualData, path, [this] { schedule(&TLMSyncServer::waitForFinalData); });
}

void TLMSyncServer::waitForActualData()
{
    waitFor(k_TLMSync_WaitingForActualDataState, k_TLMSyncMessage_ActualData,
            &TLMSyncServer::processActualData);
}

void TLMSyncServer::processActualData(const TLMSyncMessage &message)
{
    // The announced size is kept because the message itself is gone after this step, while the
    // received file is still to be compared with it.
    m_receivedFileSize = message.announcedFileSize;
    enterState(k_TLMSync_ProcessingActualDataState);
    m_assembler.setAcceptedFileType(0);
    (m_delegate ? *m_delegate : nobody()).syncServerDidReceiveActualDataDatabase(*this, message.filePath);
}

// Resumes the initiator's chain after the received data has been processed. The file must exist
// and be complete before the call, since sending starts right away.
void TLMSyncServer::sendFinalData(const QString &path)
{
    m_sendFilePath = path;
    enterState(k_TLMSync_PreparingFinalDataState);
    QVLog(QStringLiteral("prepared final data"));
    enterState(k_TLMSync_SendingFinalDataState);
    sendFile(k_TLMSyncMessage_FinalData, path, [this] { schedule(&TLMSyncServer::waitForSyncSuccess); });
}

void TLMSyncServer::waitForFinalData()
{
    // No time-out while the other side merges: it starts again with the first piece.
    waitFor(k_TLMSync_WaitingForFinalDataState, k_TLMSyncMessage_FinalData, &TLMSyncServer::processFinalData);
}

void TLMSyncServer::processFinalData(const TLMSyncMessage &message)
{
    m_receivedFileSize = message.announcedFileSize;
    enterState(k_TLMSync_ProcessingFinalDataState);
    m_assembler.setAcceptedFileType(0);
    // Success is sent when the delegate accepts the merged data. If it returns false, the
    // responder stays in this state and sends nothing by itself.
    if ((m_delegate ? *m_delegate : nobody()).syncServerDidReceiveFinalDataDatabase(*this, message.filePath))
        schedule(&TLMSyncServer::sendSyncSuccess);
}

void TLMSyncServer::sendSyncSuccess()
{
    enterState(k_TLMSync_SendingSyncSuccesstate);
    // The responder counts the sync as finished when the success message has gone out; a failed
    // send takes the error path of sendBytes instead.
    sendMessage(k_TLMSyncMessage_SyncSuccess, TLMSyncSuccessPayload(), [this] {
        (m_delegate ? *m_delegate : nobody()).syncServerDidFinishSyncing(*this);
        // The sync is over: nothing stays open or published.
        stop();
        QVLog(QStringLiteral("sent sync success"));
    });
}

void TLMSyncServer::waitForSyncSuccess()
{
    waitFor(k_TLMSync_WaitingForSyncSuccessState, k_TLMSyncMessage_SyncSuccess,
            &TLMSyncServer::processSyncSuccess);
}

void TLMSyncServer::processSyncSuccess(const TLMSyncMessage &)
{
    enterState(k_TLMSync_ProcessingSyncSuccesstate);
    QVLog(QStringLiteral("received sync success"));
    // On the initiator's side the server is stopped first, so the delegate hears of the finished
    // sync with the server already idle.
    stop();
    (m_delegate ? *m_delegate : nobody()).syncServerDidFinishSyncing(*this);
}
