// A peer that knows the passcode and then breaks the protocol: whatever it sends, the responder
// closes the connection, keeps its database to itself, keeps nothing received, holds its memory
// and waits for a peer again.

#include "sync/TLMSyncServer.h"

#include "TestListeningSockets.h"
#include "TestSyncPeers.h"

#include "platform/QVNotificationCenter.h"

#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The second field of statm is the resident size in pages, so 5000 pages of 4096 bytes give
// 20480000. A file that can't be opened gives 0, and the caller then compares two equal readings.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Speaks the protocol by hand over an endpoint of its own, up to the point a row wants.
struct HostileInitiator : QVServerDelegate
{
    HostileInitiator() { endpoint.setDelegate(this); }

    // Bytes from every socket of the endpoint go into everythingReceived, so the tests can search
    // all that peer 2 ever sent. The assembler gets those of the sync connection alone, because
    // bytes of a control connection would break its framing.
    void serverDidReceiveData(QVServer &, const QByteArray &data, QVSocketID socket, const QString &) override
    {
        everythingReceived += data;
        if (socket == syncSocket && assembler.receiveData(data) == TLMSyncMessageAssembler::Result::Refused)
            refused = true;
    }
    // The end of a control connection doesn't count: the tests wait for the sync connection to be
    // cut.
    void serverConnectionDidClose(QVServer &, QVSocketID socket) override
    {
        if (socket == syncSocket)
            closed = true;
    }

    // Gives an empty optional when the connection closes or the limit of 5000 passes without a
    // whole message.
    std::optional<TLMSyncMessage> nextMessage()
    {
        std::optional<TLMSyncMessage> message;
        // The condition itself dequeues, and does so before it looks at closed, so a message that
        // arrived just ahead of the close is still returned.
        turnEventsUntil([&] { return (message = assembler.dequeueNextMessage()).has_value() || closed; },
                        5000);
        return message;
    }

    // Returns 0 for failure, which callers test as "no socket". An unanswered attempt also ends
    // there, since an empty optional never equals 0. Taking the last socket relies on connections
    // being opened one at a time.
    QVSocketID connectTo(const QString &address, int port)
    {
        std::optional<int> result;
        endpoint.connectToAddress(address, port, [&](int code) { result = code; });
        turnEventsUntil([&] { return result.has_value(); });
        return result == 0 ? endpoint.sockets().last() : 0;
    }

    // Turns events until the write is reported done, so data from peer 2 may already be handled
    // before this returns. The result code isn't examined: a row's bytes may well meet a
    // connection that peer 2 is closing.
    void send(QVSocketID socket, const QByteArray &bytes)
    {
        std::optional<int> result;
        endpoint.sendData(bytes, socket, QString(), [&](int code) { result = code; });
        turnEventsUntil([&] { return result.has_value(); }, 5000);
    }

    // Proves the passcode as a real initiator would; answers whether peer 2 gave its port.
    bool prove(int port, const QString &passcode)
    {
        const QByteArray secret = passcode.toUtf8();
        // The keys have to be in place before connectTo, as the connection is made with them. The
        // identity tells peer 2 which document calls and that the key comes from the passcode, not
        // from a pair secret.
        endpoint.setPreSharedKeys(QVServerPreSharedKeys{
            TLMSyncEncodeIdentity({QStringLiteral("DOC-EVIL"), TLMSyncSecretKind::Passcode}),
            TLMSyncConnectionKey(secret),
            {}});
        syncSocket = connectTo(QStringLiteral("127.0.0.1"), port);
        if (!syncSocket)
            return false;
        // A fixed challenge will do, since no test here depends on it being fresh. The greeting
        // has to be the first thing on the connection, so it leads the same write.
        const QByteArray challenge(32, 'c');
        send(syncSocket,
             TLMSyncConnectionGreeting() +
                 TLMSyncArchiveMessage(k_TLMSyncMessage_Challenge, TLMSyncChallengePayload(challenge)));
        const auto theirs = nextMessage();
        if (!theirs)
            return false;
        const QByteArray theirChallenge = *TLMSyncDecodeChallengePayload(theirs->data);
        // The proof binds the role, the secret, both challenges and both document names. The
        // initiator's challenge and name come before the responder's, and DOC-EVIL has to match
        // the identity given above.
        const QByteArray proof = TLMSyncProofOf(TLMSyncRole::Initiator, secret, challenge, theirChallenge,
                                                QStringLiteral("DOC-EVIL"), QStringLiteral("DOC-TWO"));
        send(syncSocket,
             TLMSyncArchiveMessage(k_TLMSyncMessage_Proof, TLMSyncEncodeProofPayload({proof, {}})));
        const auto portMessage = nextMessage();
        if (!portMessage)
            return false;
        // An undecodable port becomes 0, which makes prove answer false. The token is kept for
        // openControl, which has to present it on the second connection.
        controlPort = TLMSyncDecodePortPayload(portMessage->data).value_or(0);
        controlToken = TLMSyncDecodeControlTokenPayload(portMessage->data).value_or(QByteArray());
        return controlPort != 0;
    }

    // True means that the connection opened, not that peer 2 accepted the greeting and token.
    // Callers learn that from peer 2's state.
    bool openControl(const QString &address = QStringLiteral("127.0.0.1"))
    {
        const QVSocketID control = connectTo(address, controlPort);
        if (control)
            send(control, TLMSyncControlGreeting() + controlToken);
        return control != 0;
    }

    // Asks for peer 2's database and takes it, so that peer 2 then waits for the merged one.
    bool takeActualData()
    {
        send(syncSocket, TLMSyncArchiveMessage(k_TLMSyncMessage_SyncPermissionRequest,
                                               TLMSyncNamePayload(QStringLiteral("Evil"))));
        if (!nextMessage())
            return false;
        // The file type has to be accepted before the request goes out, because send turns events
        // and the database may start to arrive before it returns.
        assembler.setAcceptedFileType(k_TLMSyncMessage_ActualData);
        send(syncSocket, TLMSyncArchiveMessage(k_TLMSyncMessage_ActualDataRequest, QVariantMap()));
        const auto file = nextMessage();
        if (file)
            QFile::remove(file->filePath);
        return file.has_value();
    }

    // Has to stay ahead of assembler: members are initialised in the order of declaration, and the
    // assembler is given this folder's path.
    QTemporaryDir folder;
    QVServer endpoint;
    TLMSyncMessageAssembler assembler{folder.path()};
    QVSocketID syncSocket = 0;
    int controlPort = 0;
    QByteArray controlToken, everythingReceived;
    bool closed = false, refused = false;
};

// How far the hostile peer behaves properly before it sends the row's bytes: passcode proven,
// control connection accepted as well, or the database also taken.
enum class Stage { Proven, Connected, WaitingForFinalData };

struct HostileRow
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    Stage stage;
    QByteArray bytes;
    qint64 clockStep = 0; // silence after the bytes, on the test's clock
};

class SyncServerHostilePeer : public testing::TestWithParam<HostileRow>
{
};

// The length includes the 8 bytes of the header itself, so a body of 1000 bytes is announced as
// 1008. Nothing ties it to the bytes that follow, which lets a row announce more than it sends.
QByteArray peerHeader(quint32 length, qint32 type)
{
    return TLMSyncEncodeHeader({length, type});
}

TEST_P(SyncServerHostilePeer, IsCutOffAndTheResponderWaitsAgain)
{
    SyncPeers peers;
    peers.peer2.run();
    // Read once peer 2 runs, so its start isn't counted. Both peers share this process, so the
    // later difference includes the hostile side too.
    const qint64 memoryBefore = residentBytes();
    HostileInitiator hostile;
    ASSERT_TRUE(hostile.prove(peers.endpoint2.portNumber(), peers.delegate2.passcode));
    if (GetParam().stage != Stage::Proven) {
        ASSERT_TRUE(hostile.openControl());
        ASSERT_TRUE(turnEventsUntil(
            [&] { return peers.peer2.state() == k_TLMSync_WaitingForSyncPermissionRequestState; }));
    }
    if (GetParam().stage == Stage::WaitingForFinalData) {
        ASSERT_TRUE(hostile.takeActualData());
        ASSERT_TRUE(
            turnEventsUntil([&] { return peers.peer2.state() == k_TLMSync_WaitingForFinalDataState; }));
    }
    // Holds all that came so far, handshake included. Comparing sizes afterwards shows whether the
    // row drew even one byte in reply.
    const QByteArray databaseBefore = hostile.everythingReceived;
    hostile.send(hostile.syncSocket, GetParam().bytes);
    if (GetParam().clockStep) {
        // Peer 2 gets time to take in the bytes before the clock jumps; otherwise the silence
        // might not come after them.
        turnEventsFor(30);
        peers.now += GetParam().clockStep;
    }
    ASSERT_TRUE(turnEventsUntil([&] { return hostile.closed; }, 5000));
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer2.state() == k_TLMSync_WaitingForConnectionState; }));
    EXPECT_EQ(hostile.everythingReceived.size(), databaseBefore.size()) << "the responder answered the row";
    // This text opens every SQLite 3 database file. The last stage is left out because there the
    // database was handed over by the normal exchange.
    if (GetParam().stage != Stage::WaitingForFinalData)
        EXPECT_FALSE(hostile.everythingReceived.contains("SQLite format 3"));
    // The limit is 16777216 bytes, while the rows with length 0xFFFFFFFF announce almost 4 GiB.
    // Memory filled on the strength of the header alone would go far beyond it.
    EXPECT_LT(residentBytes() - memoryBefore, 16 * 1024 * 1024);
    EXPECT_TRUE(peers.receivedFiles("received2").isEmpty())
        << peers.receivedFiles("received2").join(u',').toStdString();
}

// Well formed by itself. A row breaks the protocol by sending it twice in one write, and a later
// test sends it once to a step that has been abandoned.
const QByteArray permissionRequest =
    TLMSyncArchiveMessage(k_TLMSyncMessage_SyncPermissionRequest, TLMSyncNamePayload(QStringLiteral("Evil")));

// LengthSeven is one less than the header's own size. ArchiveOfOneMebibyte sends its whole
// announced body, whereas FileCutShortThenSilence announces 100008 bytes and sends the header and
// 30000, so 70000 never come and the clock step of 60001 has to end the wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncServerHostilePeer,
    testing::Values(
        HostileRow{"HugeFileWhileConnecting", Stage::Proven,
                   peerHeader(0xFFFFFFFF, k_TLMSyncMessage_ActualData)},
        HostileRow{"HugeFile", Stage::Connected, peerHeader(0xFFFFFFFF, k_TLMSyncMessage_ActualData)},
        HostileRow{"LengthSeven", Stage::Connected, peerHeader(7, k_TLMSyncMessage_SyncPermissionRequest)},
        HostileRow{"ArchiveOfOneMebibyte", Stage::Connected,
                   peerHeader(1024 * 1024 + 8, k_TLMSyncMessage_SyncPermissionRequest) +
                       QByteArray(1024 * 1024, 'a')},
        HostileRow{"Type42", Stage::Connected, peerHeader(8, 42)},
        HostileRow{"FinalDataWhileAPermissionRequestIsAwaited", Stage::Connected,
                   peerHeader(1000 + 8, k_TLMSyncMessage_FinalData) + QByteArray(1000, 'f')},
        HostileRow{"TwoMessagesInOneWrite", Stage::Connected, permissionRequest + permissionRequest},
        HostileRow{"NameThatIsNoText", Stage::Connected,
                   TLMSyncArchiveMessage(k_TLMSyncMessage_SyncPermissionRequest, QVariantMap{{"name", 5}})},
        HostileRow{"FileCutShortThenSilence", Stage::WaitingForFinalData,
                   peerHeader(100000 + 8, k_TLMSyncMessage_FinalData) + QByteArray(30000, 'f'), 60001}),
    [](const auto &info) { return info.param.name; });

TEST(SyncServerHostilePeers, ControlConnectionFromAnotherAddressIsRefusedAndTheSyncWaits)
{
    SyncPeers peers;
    peers.peer2.run();
    HostileInitiator hostile;
    int receivingNotifications = 0;
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        TLMSyncServerReceivingConnectionNotification, &peers.peer2,
        [&](const auto &) { ++receivingNotifications; });
    ASSERT_TRUE(hostile.prove(peers.endpoint2.portNumber(), peers.delegate2.passcode));
    EXPECT_TRUE(turnEventsUntil([&] { return receivingNotifications == 1; }, 2000));
    // Removed before the control connection is tried, as the count is complete and the observer
    // refers to a local variable.
    QVNotificationCenter::defaultCenter().removeObserver(token);
    // The result is ignored on purpose: whether or not the connection opens, peer 2 must not take
    // it as the control connection of a peer that proved itself from 127.0.0.1.
    hostile.openControl(QStringLiteral("::1"));
    // Something that must not happen can't be waited for, so events are turned for a fixed time
    // before the state is checked.
    turnEventsFor(100);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_ReceivingConnectionState);
    EXPECT_FALSE(peers.delegate2.events.contains("didReceiveConnection"));
    peers.now += 10001; // the set-up's time-out
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer2.state() == k_TLMSync_WaitingForConnectionState; }));
    EXPECT_TRUE(peers.delegate2.events.contains("didTimeOut 2"));
}

TEST(SyncServerHostilePeers, MessageOfAnotherStepIsReportedAndTheWaitStays)
{
    SyncPeers peers;
    peers.peer2.run();
    HostileInitiator hostile;
    ASSERT_TRUE(hostile.prove(peers.endpoint2.portNumber(), peers.delegate2.passcode));
    ASSERT_TRUE(hostile.openControl());
    ASSERT_TRUE(turnEventsUntil(
        [&] { return peers.peer2.state() == k_TLMSync_WaitingForSyncPermissionRequestState; }));
    // A well-formed message that belongs to another step. Unlike the rows above, it is reported to
    // the delegate and the connection stays open.
    hostile.send(hostile.syncSocket,
                 TLMSyncArchiveMessage(k_TLMSyncMessage_SyncPermission, TLMSyncPermissionPayload()));
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate2.events.contains("unexpected 510"); }));
    turnEventsFor(50);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_WaitingForSyncPermissionRequestState);
    EXPECT_FALSE(hostile.closed);
}

TEST(SyncServerHostilePeers, WaitingStepAbandonedByTheDelegateTakesNothingMore)
{
    SyncPeers peers;
    // Set before peer 2 runs, so that the delegate already gives this answer when the wait for the
    // permission request begins.
    peers.delegate2.keepWaiting = false;
    peers.peer2.run();
    HostileInitiator initiator;
    ASSERT_TRUE(initiator.prove(peers.endpoint2.portNumber(), peers.delegate2.passcode));
    ASSERT_TRUE(initiator.openControl());
    ASSERT_TRUE(turnEventsUntil(
        [&] { return peers.peer2.state() == k_TLMSync_WaitingForSyncPermissionRequestState; }));
    // Lets the delegate's answer take effect before the request arrives. The state alone can't
    // show the abandonment, because it stays the same.
    turnEventsFor(30);
    initiator.send(initiator.syncSocket, permissionRequest);
    turnEventsFor(100);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_WaitingForSyncPermissionRequestState);
    EXPECT_FALSE(peers.delegate2.events.contains("entered 30"));
}

TEST(SyncServerHostilePeers, ConnectionThatDoesNotOpenWithTheGreetingIsCutOff)
{
    SyncPeers peers;
    peers.peer2.run();
    const QString passcode = peers.delegate2.passcode;
    HostileInitiator hostile;
    // The keys are the right ones and a valid challenge follows, so the five bytes in place of the
    // greeting are the sole reason for being cut off.
    hostile.endpoint.setPreSharedKeys(QVServerPreSharedKeys{
        TLMSyncEncodeIdentity({QStringLiteral("DOC-EVIL"), TLMSyncSecretKind::Passcode}),
        TLMSyncConnectionKey(passcode.toUtf8()),
        {}});
    hostile.syncSocket = hostile.connectTo(QStringLiteral("127.0.0.1"), peers.endpoint2.portNumber());
    ASSERT_NE(hostile.syncSocket, 0u);
    hostile.send(hostile.syncSocket, QByteArrayLiteral("HELLO") +
                                         TLMSyncArchiveMessage(k_TLMSyncMessage_Challenge,
                                                               TLMSyncChallengePayload(QByteArray(32, 'c'))));
    ASSERT_TRUE(turnEventsUntil([&] { return hostile.closed; }, 5000));
    EXPECT_TRUE(hostile.everythingReceived.isEmpty());
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer2.state() == k_TLMSync_WaitingForConnectionState; }));
    // The failed attempt uses up the passcode, which is why a copy was taken before connecting.
    EXPECT_NE(peers.delegate2.passcode, passcode);
}

TEST(SyncServerHostilePeers, PlainGarbageChangesThePasscodeAndReachesNothing)
{
    SyncPeers peers;
    peers.peer2.run();
    const QString passcode = peers.delegate2.passcode;
    // Has no pre-shared keys, so a result of 0 tells merely that the connection opened, and the
    // bytes reach peer 2 outside any keyed session.
    QVServer plain;
    std::optional<int> result;
    plain.connectToAddress(QStringLiteral("127.0.0.1"), peers.endpoint2.portNumber(),
                           [&](int code) { result = code; });
    ASSERT_TRUE(turnEventsUntil([&] { return result.has_value(); }));
    ASSERT_EQ(*result, 0);
    plain.sendData(QByteArray(4096, 'g'), plain.sockets().last(), QString(), [](int) {});
    // The new passcode is the sign that peer 2 has dealt with the garbage, so the state and events
    // checked next are those after it.
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate2.passcode != passcode; }));
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_WaitingForConnectionState);
    EXPECT_TRUE(peers.delegate2.events.size() == 1); // entered 0 alone
}

TEST(SyncServerHostilePeers, ThirdMachineDuringASyncGetsTheRefusal)
{
    SyncPeers peers;
    // Without a final database from peer 1, peer 2 stays in the state where it waits for one, and
    // the third machine arrives in the middle of the sync.
    peers.delegate1.finalDataPath.clear();
    peers.peer2.run();
    peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())}, "DOC-TWO",
                                   peers.delegate2.passcode);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer2.state() == k_TLMSync_WaitingForFinalDataState; }));
    // A third copy that knows the pair's secret connects to the open control port's listener.
    HostileInitiator third;
    // The pair secret is read here, once the sync is under way, from what delegate2 stored for
    // DOC-ONE. The third machine thus presents the same identity and key as peer 1.
    third.endpoint.setPreSharedKeys(QVServerPreSharedKeys{
        TLMSyncEncodeIdentity({QStringLiteral("DOC-ONE"), TLMSyncSecretKind::PairSecret}),
        TLMSyncConnectionKey(peers.delegate2.pairSecrets.value("DOC-ONE")),
        {}});
    const QVSocketID socket = third.connectTo(QStringLiteral("127.0.0.1"), peers.endpoint2.portNumber());
    // A connection that doesn't open is accepted too. If it opens, peer 2 may send nothing or
    // exactly the bare refusal, and in each case its running sync must keep its state.
    if (socket) {
        third.syncSocket = socket;
        third.send(socket, TLMSyncConnectionGreeting());
        turnEventsUntil([&] { return third.closed; }, 2000);
        EXPECT_TRUE(third.everythingReceived.isEmpty() ||
                    third.everythingReceived == TLMSyncBareMessage(k_TLMSyncMessage_Refusal));
    }
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_WaitingForFinalDataState);
}

} // namespace
