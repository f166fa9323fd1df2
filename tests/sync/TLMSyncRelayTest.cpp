// What a machine between the two peers sees: a relay that passes and records every byte of the
// sync connection.

#include "sync/TLMSyncServer.h"

#include "TestSyncPeers.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Puts a loopback server between the two peers that forwards the bytes of either direction and
// appends them to one record per direction. The initiator is given the relay's port instead of the
// responder's, so the connection runs through it without either peer being changed. The tests
// search the records for known pieces of the databases, and one sends the recorded bytes to the
// responder again. Forwarding happens in socket signals, so it moves only while the test turns the
// event loop.
struct Relay
{
    explicit Relay(int targetPort)
    {
        // No port is given, so the system picks a free one, which the tests read from
        // serverPort().
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, targetPort] {
            QTcpSocket *incoming = server.nextPendingConnection();
            // As a child of the incoming socket, the outgoing one is deleted together with it.
            auto *outgoing = new QTcpSocket(incoming);
            // Returns before the connection stands. Bytes that arrive from the initiator in the
            // meantime wait in the socket's write buffer.
            outgoing->connectToHost(QHostAddress::LocalHost, quint16(targetPort));
            // The other socket is the context object, so this handler is cut off once that socket
            // is gone and can't write to a deleted one.
            QObject::connect(incoming, &QTcpSocket::readyRead, outgoing, [this, incoming, outgoing] {
                const QByteArray bytes = incoming->readAll();
                towardsResponder += bytes;
                outgoing->write(bytes);
            });
            QObject::connect(outgoing, &QTcpSocket::readyRead, incoming, [this, incoming, outgoing] {
                const QByteArray bytes = outgoing->readAll();
                towardsInitiator += bytes;
                incoming->write(bytes);
            });
            // An end on one side is passed to the other, so a peer that hangs up is noticed
            // through the relay. disconnectFromHost first sends what is still waiting to be
            // written.
            QObject::connect(outgoing, &QTcpSocket::disconnected, incoming, &QTcpSocket::disconnectFromHost);
            QObject::connect(incoming, &QTcpSocket::disconnected, outgoing, &QTcpSocket::disconnectFromHost);
        });
    }

    QTcpServer server;
    QByteArray towardsResponder, towardsInitiator;
};

TEST(SyncRelay, WrongPasscodePassesNoDatabaseByte)
{
    SyncPeers peers;
    peers.peer2.run();
    // Copied now, because the responder is expected to replace its passcode after the failed
    // attempt and the old one is needed for comparison.
    const QString passcode = peers.delegate2.passcode;
    Relay relay(peers.endpoint2.portNumber());
    // Should the passcode happen to be 12345, the other number is used, so the attempt is wrong in
    // either case.
    const QString wrong = passcode == "12345" ? "54321" : "12345";
    peers.peer1.connectToAddresses({loopbackAddressData(relay.server.serverPort())}, "DOC-TWO", wrong);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate1.events.contains("didFailToConnect"); }));
    // The new passcode may come a little after the initiator's failure. The result of the wait
    // isn't used, since the next check fails if the passcode stayed the same.
    turnEventsUntil([&] { return peers.delegate2.passcode != passcode; }, 2000);
    EXPECT_NE(peers.delegate2.passcode, passcode);
    // An SQLite file begins with this text, so finding it would mean that the start of a database
    // went over in the clear.
    EXPECT_FALSE(relay.towardsResponder.contains("SQLite format 3"));
    EXPECT_FALSE(relay.towardsInitiator.contains("SQLite format 3"));
}

TEST(SyncRelay, SeesNoPlaintextAndItsRecordingIsRefusedWhenReplayed)
{
    SyncPeers peers;
    peers.peer2.run();
    Relay relay(peers.endpoint2.portNumber());
    peers.peer1.connectToAddresses({loopbackAddressData(relay.server.serverPort())}, "DOC-TWO",
                                   peers.delegate2.passcode);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.finished(); }))
        << peers.delegate1.events.join(u',').toStdString();
    const QByteArray two = readWholeFile(peers.delegate2.actualDataPath);
    const QByteArray merged = readWholeFile(peers.delegate1.finalDataPath);
    // The records must be larger than the files they carried. Otherwise the searches below could
    // succeed simply because no database went through the relay.
    EXPECT_GT(relay.towardsInitiator.size(), two.size());
    EXPECT_GT(relay.towardsResponder.size(), merged.size());
    for (const QByteArray &recorded : {relay.towardsInitiator, relay.towardsResponder}) {
        EXPECT_FALSE(recorded.contains("SQLite format 3"));
        // 64 bytes from deep inside the file, past its well-known start. The files must reach
        // beyond 60000 bytes, because an empty piece counts as contained and would fail the check.
        EXPECT_FALSE(recorded.contains(two.mid(60000, 64)));
        EXPECT_FALSE(recorded.contains(merged.mid(60000, 64)));
        EXPECT_FALSE(recorded.contains("Study"));
    }

    // The same bytes again, to a responder that waits anew.
    peers.delegate2.events.clear();
    // The events were cleared just before, so a didReceiveConnection found below can come only
    // from the replay.
    peers.peer2.run();
    QTcpSocket replay;
    replay.connectToHost(QHostAddress::LocalHost, quint16(peers.endpoint2.portNumber()));
    ASSERT_TRUE(replay.waitForConnected(5000));
    replay.write(relay.towardsResponder);
    // The replayed bytes leave and the answer arrives only while events turn. The refusal shows as
    // the responder closing the connection within 3 seconds.
    turnEventsUntil([&] { return replay.state() == QAbstractSocket::UnconnectedState; }, 3000);
    EXPECT_EQ(replay.state(), QAbstractSocket::UnconnectedState);
    // A refused replay must not use up the responder's wait: it still waits, and its delegate
    // heard of no connection.
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_WaitingForConnectionState);
    EXPECT_FALSE(peers.delegate2.events.contains("didReceiveConnection"));
    EXPECT_TRUE(peers.receivedFiles("received2").size() == 1); // the one merged file of the real sync
}

} // namespace
