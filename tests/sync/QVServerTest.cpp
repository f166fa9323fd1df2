// The endpoint over loopback: listening, connecting, chunked sends with their veto, stopping, and
// the encrypted connections with pre-shared keys.

#include "sync/QVServer.h"

#include "TestSyncEvents.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Runs real endpoints in one process over loopback and turns the event loop until a callback or a
// delegate call shows the outcome. A joined pair gives each endpoint its own recording delegate,
// which stores what the endpoint reports and answers its question during sends. Connecting and
// sending report through callbacks, so a test starts the action, waits on a condition and only
// then compares the records. The encryption tests use the same pair with keys on one or both
// sides.
struct RecordingDelegate : QVServerDelegate
{
    void serverDidAcceptConnection(QVServer &, QVSocketID, QVSocketID child, const QString &address) override
    {
        accepted.push_back(child);
        acceptedAddress = address;
    }
    void serverDidReceiveData(QVServer &, const QByteArray &data, QVSocketID socket, const QString &) override
    {
        received += data;
        receivedOn = socket;
    }
    bool serverShouldContinueSendingData(QVServer &, const QByteArray &, QVSocketID, const QString &,
                                         qint64 sentBytesCount) override
    {
        sentCounts.push_back(sentBytesCount);
        // The count includes the question just recorded: with stopAfter 1 the first question gives
        // 1 < 1, false, and vetoes the rest.
        return sentCounts.size() < stopAfter;
    }
    void serverConnectionDidClose(QVServer &, QVSocketID socket) override { closed.push_back(socket); }

    std::vector<QVSocketID> accepted, closed;
    QString acceptedAddress;
    QByteArray received;
    QVSocketID receivedOn = 0;
    std::vector<qint64> sentCounts;
    size_t stopAfter = 1000;
};

// A listening endpoint and a connecting one, joined over loopback.
struct ConnectedPair
{
    // Keys and delegates are set before either endpoint starts, so the handshake already runs with
    // them. The port is known only after run(), so connecting comes last. A failed connect is not
    // reported here but kept in connectResult, because the refusal tests expect one.
    explicit ConnectedPair(std::optional<QVServerPreSharedKeys> listenerKeys = std::nullopt,
                           std::optional<QVServerPreSharedKeys> connectorKeys = std::nullopt)
    {
        listener.setDelegate(&listenerDelegate);
        connector.setDelegate(&connectorDelegate);
        listener.setPreSharedKeys(listenerKeys);
        connector.setPreSharedKeys(connectorKeys);
        EXPECT_EQ(listener.run(), 0);
        connector.connectToAddress(QStringLiteral("127.0.0.1"), listener.portNumber(),
                                   [this](int result) { connectResult = result; });
        turnEventsUntil([this] { return connectResult.has_value(); });
    }
    // Needs a live connection, since last() must not be called on an empty list. The connector
    // never listens, so its list holds no listening socket.
    [[nodiscard]] QVSocketID outgoing() const { return connector.sockets().last(); }

    QVServer listener, connector;
    RecordingDelegate listenerDelegate, connectorDelegate;
    // Empty until the callback has run, so a timeout differs from both success (0) and an error
    // code.
    std::optional<int> connectResult;
};

TEST(Server, RunBindsAChosenPortAndTheSameOneAfterStop)
{
    QVServer server;
    ASSERT_EQ(server.run(), 0);
    const int port = server.portNumber();
    EXPECT_GT(port, 0);
    server.stop();
    EXPECT_TRUE(server.sockets().isEmpty());
    // The socket list was empty just before, so the port has to be bound anew and still get the
    // earlier number.
    ASSERT_EQ(server.run(), 0);
    EXPECT_EQ(server.portNumber(), port);
}

TEST(Server, ConnectionDeliversDataWithThePeersNumericAddress)
{
    ConnectedPair pair;
    ASSERT_EQ(pair.connectResult, 0);
    // Any start value but 0 works: the check for 0 then fails if the callback has not run.
    int sendResult = -100;
    pair.connector.sendData("hello", pair.outgoing(), QString(), [&](int result) { sendResult = result; });
    ASSERT_TRUE(turnEventsUntil([&] { return pair.listenerDelegate.received == "hello"; }));
    EXPECT_EQ(sendResult, 0);
    EXPECT_EQ(pair.listenerDelegate.acceptedAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(pair.listener.peerAddress(pair.listenerDelegate.receivedOn), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(pair.listener.cipherName(pair.listenerDelegate.receivedOn).isEmpty());
}

struct SendCase
{
    const char *name;
    qsizetype size;
    size_t stopAfter;
    int result;
    // Running totals, not chunk sizes: 120000 bytes go as 50000, 50000 and 20000, and the delegate
    // is asked at 50000, 100000 and 120000.
    std::vector<qint64> asked;
    qsizetype arrived;
};

class ServerSends : public testing::TestWithParam<SendCase>
{
};

TEST_P(ServerSends, GoOutInChunksAskingAfterEach)
{
    ConnectedPair pair;
    ASSERT_EQ(pair.connectResult, 0);
    pair.connectorDelegate.stopAfter = GetParam().stopAfter;
    std::optional<int> result;
    pair.connector.sendData(QByteArray(GetParam().size, 's'), pair.outgoing(), QString(),
                            [&](int code) { result = code; });
    ASSERT_TRUE(turnEventsUntil([&] { return result.has_value(); }));
    // The callback speaks for the sending side only, and bytes may still be on their way to the
    // listener. The answer of this wait is ignored because the size check below fails with the
    // actual count.
    turnEventsUntil([&] { return pair.listenerDelegate.received.size() >= GetParam().arrived; }, 2000);
    EXPECT_EQ(*result, GetParam().result);
    EXPECT_EQ(pair.connectorDelegate.sentCounts, GetParam().asked);
    EXPECT_EQ(pair.listenerDelegate.received.size(), GetParam().arrived);
}

// The delegate is asked after the last chunk too, but not at all for an empty send, which still
// succeeds. In the veto case 50000 bytes have already gone and arrive, while the other 70000 stay
// behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerSends,
    testing::Values(SendCase{"ThreeChunks", 120000, 1000, 0, {50000, 100000, 120000}, 120000},
                    SendCase{"OneChunkIsAskedOnce", 10, 1000, 0, {10}, 10},
                    SendCase{"Empty", 0, 1000, 0, {}, 0},
                    SendCase{
                        "VetoAfterTheFirstChunk", 120000, 1, k_QVServer_StoppedByDelegate, {50000}, 50000}),
    [](const auto &info) { return info.param.name; });

TEST(Server, RefusedConnectFailsAndKeepsNoSocket)
{
    // Listening and closing again yields a port number on which nothing listens any more, so the
    // connect is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    for (const QString &address : {QStringLiteral("127.0.0.1"), QStringLiteral("::1")}) {
        QVServer server;
        std::optional<int> result;
        server.connectToAddress(address, port, [&](int code) { result = code; });
        ASSERT_TRUE(turnEventsUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, k_QVServer_SocketError) << address.toStdString();
        EXPECT_TRUE(server.sockets().isEmpty());
    }
}

TEST(Server, ConnectToATextThatIsNoAddressFails)
{
    QVServer server;
    std::optional<int> result;
    // A host name in place of a numeric address must fail through the callback, with the same code
    // as a refused connect.
    server.connectToAddress(QStringLiteral("peer.local"), 5000, [&](int code) { result = code; });
    ASSERT_TRUE(turnEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, k_QVServer_SocketError);
}

TEST(Server, StopClosesAcceptedOutgoingAndListeningSockets)
{
    ConnectedPair pair;
    ASSERT_EQ(pair.connectResult, 0);
    // The connector can be connected before the listener has accepted. Without this wait stop()
    // might find no accepted socket to close.
    ASSERT_TRUE(turnEventsUntil([&] { return !pair.listenerDelegate.accepted.empty(); }));
    // Taken while the connection lives, since the connector drops the socket from its list when it
    // closes.
    const QVSocketID outgoing = pair.outgoing();
    pair.listener.stop();
    EXPECT_TRUE(pair.listener.sockets().isEmpty());
    ASSERT_TRUE(turnEventsUntil([&] { return !pair.connectorDelegate.closed.empty(); }));
    EXPECT_EQ(pair.connectorDelegate.closed.front(), outgoing);
    EXPECT_TRUE(pair.connector.sockets().isEmpty());
}

// The lookup returns an empty key for any other identity: asked for "other;passcode" when built
// for "doc;passcode", it finds nothing. It captures copies, so it outlives the arguments.
QVServerPreSharedKeys keys(const QByteArray &identity, const QByteArray &key)
{
    return {identity, key,
            [identity, key](const QByteArray &asked) { return asked == identity ? key : QByteArray(); }};
}

TEST(ServerEncryption, MatchingKeysTalkOverAnEphemeralPSKSuite)
{
    const QByteArray key(32, 'k');
    ConnectedPair pair(keys("doc;passcode", key), keys("doc;passcode", key));
    ASSERT_EQ(pair.connectResult, 0);
    pair.connector.sendData("secret", pair.outgoing(), QString(), [](int) {});
    ASSERT_TRUE(turnEventsUntil([&] { return pair.listenerDelegate.received == "secret"; }));
    const QString cipher = pair.connector.cipherName(pair.outgoing());
    // Only the prefix is checked, which leaves the negotiated cipher and hash open but requires an
    // ephemeral key exchange.
    EXPECT_TRUE(cipher.startsWith(QStringLiteral("ECDHE-PSK-"))) << cipher.toStdString();
    EXPECT_EQ(pair.listener.cipherName(pair.listenerDelegate.receivedOn), cipher);
}

struct KeyCase
{
    const char *name;
    QByteArray identity;
    QByteArray key;
};

class ServerEncryptionRefuses : public testing::TestWithParam<KeyCase>
{
};

TEST_P(ServerEncryptionRefuses, AndTheListenerNeverHearsOfTheConnection)
{
    ConnectedPair pair(keys("doc;passcode", QByteArray(32, 'k')), keys(GetParam().identity, GetParam().key));
    EXPECT_EQ(pair.connectResult, k_QVServer_SocketError);
    // Something that must not happen cannot be waited for, so the loop turns a while to let a late
    // accept show itself.
    turnEventsFor(50);
    EXPECT_TRUE(pair.listenerDelegate.accepted.empty());
    EXPECT_EQ(pair.listener.sockets().size(), 1); // its listening socket alone
    EXPECT_TRUE(pair.connector.sockets().isEmpty());
}

// The first case finds the identity but holds different key bytes; the second holds the right
// bytes under a name the lookup does not know. Both must end with the same error code.
INSTANTIATE_TEST_SUITE_P(Cases, ServerEncryptionRefuses,
                         testing::Values(KeyCase{"WrongKey", "doc;passcode", QByteArray(32, 'w')},
                                         KeyCase{"UnknownIdentity", "other;passcode", QByteArray(32, 'k')}),
                         [](const auto &info) { return info.param.name; });

TEST(ServerEncryption, PlainConnectionGetsNoData)
{
    // Without keys the connector is done once the TCP connection stands, so its result is 0
    // although the listener still expects a handshake. The refusal shows only later, when its
    // socket closes.
    ConnectedPair pair(keys("doc;passcode", QByteArray(32, 'k')), std::nullopt);
    ASSERT_EQ(pair.connectResult, 0);
    pair.connector.sendData(QByteArray(100, 'g'), pair.outgoing(), QString(), [](int) {});
    ASSERT_TRUE(turnEventsUntil([&] { return pair.connector.sockets().isEmpty(); }));
    EXPECT_TRUE(pair.listenerDelegate.received.isEmpty());
    EXPECT_TRUE(pair.listenerDelegate.accepted.empty());
}

} // namespace
