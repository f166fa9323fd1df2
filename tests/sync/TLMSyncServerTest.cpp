// Whole syncs between two servers over loopback: the states and the order of what each side is
// told, the files exchanged, the proof of the passcode and of the pair's secret, the time-outs on
// the test's clock, and what every end of a sync leaves open.

#include "sync/TLMSyncServer.h"

#include "TestListeningSockets.h"
#include "TestSyncPeers.h"

#include <gtest/gtest.h>

namespace {

// Runs whole syncs in one process between two servers joined over loopback. A test builds a
// SyncPeers, starts peer 2 so that it has a port and a passcode, points peer 1 at that port, then
// turns the event loop until a state or a recorded event shows how far the exchange has come.
// Results are read from the recording delegates, the servers' states and the received files.
// Time-outs follow a clock that stands still until the test adds to `peers.now`, so they are
// reached without real waiting.
TEST(SyncServer, FirstSyncExchangesBothFilesInTheOrderOfTheProtocol)
{
    SyncPeers peers;
    // Taken before either peer runs and compared at the end, while both servers still exist and
    // stop() has not been called: finishing a sync must itself close the listening sockets.
    const int listeningBefore = listeningSocketsOfThisProcess();
    peers.connect(QString()); // no passcode yet: answered below, once peer 2 has drawn one
    ASSERT_TRUE(
        turnEventsUntil([&] { return peers.delegate1.events.contains(QStringLiteral("didFailToConnect")); }));
    // Drops what the failed first attempt recorded, since the lists below are compared whole and
    // must hold the second attempt alone.
    peers.delegate1.events.clear();
    peers.delegate2.events.clear();

    peers.peer1.run();
    // The passcode is read from the delegate here, not kept from before the first attempt, because
    // a refused attempt makes peer 2 draw another.
    peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())},
                                   QStringLiteral("DOC-TWO"), peers.delegate2.passcode);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.finished(); }))
        << peers.delegate1.events.join(u',').toStdString() << " / "
        << peers.delegate2.events.join(u',').toStdString();
    // Compares the whole list, so a missing, extra or swapped event fails. The leading "entered 0"
    // comes from run(): a peer 1 that only calls connectToAddresses, as in the silent responder
    // test, starts with "isConnecting".
    EXPECT_EQ(peers.delegate1.events,
              QStringList({"entered 0", "isConnecting", "didConnect", "didStartSyncing",
                           "peer1DidStartSyncing", "entered 10", "entered 40", "entered 60", "entered 160",
                           "entered 180", "entered 220", "didReceiveActualData", "entered 240", "entered 250",
                           "entered 280", "entered 300", "didFinish"}));
    // "didReceiveConnection" stands for a connection whose proof was accepted; the refused
    // attempts further down never produce it.
    EXPECT_EQ(peers.delegate2.events,
              QStringList({"didReceiveConnection", "entered 9", "entered 30", "didStartSyncing",
                           "peer2DidStartSyncing", "entered 50", "entered 150", "entered 190", "entered 200",
                           "entered 230", "entered 270", "didReceiveFinalData", "entered 290", "didFinish"}));
    // The files cross over: peer 1 ends with peer 2's database and peer 2 with the merged file of
    // peer 1. Two unreadable files would also compare equal, as readWholeFile then gives empty
    // bytes, so the sizes the servers reported are checked as well.
    EXPECT_EQ(readWholeFile(peers.delegate1.receivedPath), readWholeFile(peers.delegate2.actualDataPath));
    EXPECT_EQ(readWholeFile(peers.delegate2.receivedPath), readWholeFile(peers.delegate1.finalDataPath));
    EXPECT_EQ(peers.delegate1.receivedSize, 120000);
    EXPECT_EQ(peers.delegate2.receivedSize, 640000);
    EXPECT_EQ(peers.delegate1.peerDocumentID, QStringLiteral("DOC-TWO"));
    EXPECT_EQ(peers.delegate2.peerDocumentID, QStringLiteral("DOC-ONE"));
    // 120,000 bytes: a first piece of 49,992, then 50,000 and 20,008.
    EXPECT_EQ(peers.delegate2.progresses, std::vector<float>({99992.0f / 120000, 1.0f}));
    EXPECT_EQ(peers.peer1.state(), k_TLMSync_IdleState);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_IdleState);
    // Each side files the secret under the other's document ID, hence the crossed keys. The length
    // is checked first because two missing entries would be equal too.
    EXPECT_EQ(peers.delegate1.pairSecrets.value("DOC-TWO").size(), 32);
    EXPECT_EQ(peers.delegate1.pairSecrets.value("DOC-TWO"), peers.delegate2.pairSecrets.value("DOC-ONE"));
    EXPECT_EQ(listeningSocketsOfThisProcess(), listeningBefore);
    EXPECT_TRUE(QDir(peers.folder.filePath("services")).entryList(QDir::Files).isEmpty());
}

TEST(SyncServer, PublishesItsVersionAndDocumentButNeverThePasscode)
{
    SyncPeers peers;
    std::optional<QVDiscoveredService> published;
    // A second discovery object on the same folder sees what another machine would see. Only peer
    // 2 runs, so the service that appears is its own.
    QVFolderServiceDiscovery browser(peers.folder.filePath("services"));
    const auto browsing =
        browser.browse("_Tallomir._tcp.", [&](const QVDiscoveredService &service, bool appeared) {
            // A service that goes away is reported through the same callback and must not replace
            // the record kept here.
            if (appeared)
                published = service;
        });
    peers.peer2.run();
    ASSERT_TRUE(turnEventsUntil([&] { return published.has_value(); }));
    browser.stopBrowsing(browsing);
    EXPECT_EQ(published->name, "Kitchen");
    EXPECT_EQ(published->port, peers.endpoint2.portNumber());
    EXPECT_EQ(published->txtRecord.value("syncVersion"), "2");
    EXPECT_EQ(published->txtRecord.value("documentID"), "DOC-TWO");
    EXPECT_FALSE(published->txtRecord.contains("passcode"));
    // Looks at the values too, because a passcode published under a different key would pass the
    // check above.
    for (const QByteArray &value : published->txtRecord)
        EXPECT_NE(value, peers.delegate2.passcode.toUtf8());
}

// Gives both sides the same 32 bytes, each under the other's document ID, and connects with an
// empty passcode, so the stored secret is the only proof there is. It must still be the same after
// the sync.
TEST(SyncServer, PairThatSyncedOnceNeedsNoPasscode)
{
    SyncPeers peers;
    const QByteArray secret(32, 'p');
    peers.delegate1.pairSecrets.insert("DOC-TWO", secret);
    peers.delegate2.pairSecrets.insert("DOC-ONE", secret);
    peers.connect(QString());
    ASSERT_TRUE(turnEventsUntil([&] { return peers.finished(); }))
        << peers.delegate1.events.join(u',').toStdString();
    EXPECT_EQ(readWholeFile(peers.delegate2.receivedPath), readWholeFile(peers.delegate1.finalDataPath));
    EXPECT_EQ(peers.delegate1.pairSecrets.value("DOC-TWO"), secret);
}

struct CredentialCase
{
    const char *name;
    QString typed;          // "" with pair secrets below, else the typed passcode ("right" for peer 2's)
    QByteArray secretOfOne; // peer 1's secret for DOC-TWO
    QByteArray secretOfTwo; // peer 2's secret for DOC-ONE
};

// Carries only the parameter; the peers are built afresh in the test body for each case.
class SyncServerRefuses : public testing::TestWithParam<CredentialCase>
{
};

TEST_P(SyncServerRefuses, AWrongSecretBeforeAnyDatabaseByte)
{
    SyncPeers peers;
    // An empty secret in the case means that nothing is stored, which is how a side that does not
    // know the pair looks.
    if (!GetParam().secretOfOne.isEmpty())
        peers.delegate1.pairSecrets.insert("DOC-TWO", GetParam().secretOfOne);
    if (!GetParam().secretOfTwo.isEmpty())
        peers.delegate2.pairSecrets.insert("DOC-ONE", GetParam().secretOfTwo);
    // Peer 2 has to run first: that gives it the port to connect to and the passcode that is
    // remembered for the comparison.
    peers.peer2.run();
    const QString passcodeBefore = peers.delegate2.passcode;
    peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())}, "DOC-TWO",
                                   GetParam().typed);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate1.events.contains("didFailToConnect"); }));
    // Peer 1 may learn of the refusal before peer 2 has drawn its new passcode, so the loop turns
    // for up to two seconds more. The result is ignored because the next line checks the same
    // thing.
    turnEventsUntil([&] { return peers.delegate2.passcode != passcodeBefore; }, 2000);
    EXPECT_NE(peers.delegate2.passcode, passcodeBefore);
    // A refusal does not end peer 2's wait; it stays ready for another attempt.
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_WaitingForConnectionState);
    EXPECT_FALSE(peers.delegate2.events.contains("didReceiveConnection"));
    // For the wrong passcode the expected value is empty, so the failed attempt must not have
    // stored a secret either.
    EXPECT_TRUE(peers.delegate1.pairSecrets.value("DOC-TWO") == GetParam().secretOfOne);
    EXPECT_TRUE(peers.receivedFiles("received1").isEmpty());
}

// The name becomes the end of the test's name, as in
// Cases/SyncServerRefuses.AWrongSecretBeforeAnyDatabaseByte/WrongPasscode, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncServerRefuses,
    testing::Values(CredentialCase{"WrongPasscode", "00000x", {}, {}},
                    CredentialCase{"WrongPairSecret", "", QByteArray(32, 'a'), QByteArray(32, 'b')},
                    CredentialCase{"PairUnknownToTheResponder", "", QByteArray(32, 'a'), {}}),
    [](const auto &info) { return info.param.name; });

TEST(SyncServer, FinalDataRefusedByTheDelegateLeavesPeer1ToTimeOutOnTheClock)
{
    SyncPeers peers;
    // Makes the delegate return false for the final data. Peer 2 then stays in its processing
    // state and peer 1 waits for a success that does not come.
    peers.delegate2.acceptFinalData = false;
    peers.peer2.run();
    peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())}, "DOC-TWO",
                                   peers.delegate2.passcode);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer1.state() == k_TLMSync_WaitingForSyncSuccessState; }));
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate2.events.contains("didReceiveFinalData"); }));
    // Leaves time for a success message sent by mistake to arrive before the states are compared.
    turnEventsFor(50);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_ProcessingFinalDataState);
    EXPECT_EQ(peers.peer1.state(), k_TLMSync_WaitingForSyncSuccessState);
    // 59,000 ms is still within the limit and the further 1,001 make 60,001, just past one minute.
    // The loop is turned after each step so that the servers can notice the new time.
    peers.now += 59000;
    turnEventsFor(30);
    EXPECT_EQ(peers.peer1.state(), k_TLMSync_WaitingForSyncSuccessState);
    peers.now += 1001;
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer1.state() == k_TLMSync_IdleState; }));
    // 280 is the number of the state peer 1 was waiting in, the one checked by name above.
    EXPECT_EQ(peers.delegate1.events.last(), "didTimeOut 280");
    // Peer 1 is idle by now, but peer 2 is still processing and must be stopped before the sockets
    // are counted.
    peers.peer2.stop();
    EXPECT_EQ(listeningSocketsOfThisProcess(), 0);
}

struct ControlCase
{
    const char *name;
    bool error;
    const char *told;
};

class SyncServerControl : public testing::TestWithParam<ControlCase>
{
};

// Brings the sync to the point where peer 2 waits for the final data, then lets peer 1 send a
// cancel or an error. Peer 2 must report the event named in the case and become idle without a
// time-out, as the clock does not move.
TEST_P(SyncServerControl, MessageStopsTheOtherSide)
{
    SyncPeers peers;
    peers.delegate1.finalDataPath.clear(); // peer 1 holds on to the data, as while it merges
    peers.peer2.run();
    peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())}, "DOC-TWO",
                                   peers.delegate2.passcode);
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer2.state() == k_TLMSync_WaitingForFinalDataState; }));
    GetParam().error ? peers.peer1.sendSyncError() : peers.peer1.sendSyncCancel();
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate2.events.contains(GetParam().told); }));
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_IdleState);
    // Only the receiver's return to idle is checked above, so the sender is stopped before
    // counting.
    peers.peer1.stop();
    EXPECT_EQ(listeningSocketsOfThisProcess(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncServerControl,
                         testing::Values(ControlCase{"Cancel", false, "peerDidCancel"},
                                         ControlCase{"Error", true, "peerDidErr"}),
                         [](const auto &info) { return info.param.name; });

TEST(SyncServer, SilentResponderTimesOutTenSecondsAfterTheConnection)
{
    SyncPeers peers;
    peers.peer2.run();
    // Peer 2 never answers the challenge: its key is right, but it hears nothing (a stopped step).
    peers.endpoint2.setDelegate(nullptr);
    peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())}, "DOC-TWO",
                                   peers.delegate2.passcode);
    // The ten seconds run from here, so the clock may move only once connecting has begun.
    ASSERT_TRUE(turnEventsUntil([&] { return peers.delegate1.events.contains("isConnecting"); }));
    peers.now += 9999;
    turnEventsFor(30);
    EXPECT_EQ(peers.peer1.state(), k_TLMSync_ConnectingState);
    // 9,999 and 2 make 10,001 ms: the step before lies just inside the limit, this one just past
    // it.
    peers.now += 2;
    ASSERT_TRUE(turnEventsUntil([&] { return peers.peer1.state() == k_TLMSync_IdleState; }));
    EXPECT_EQ(peers.delegate1.events, QStringList({"isConnecting", "didTimeOut 1", "didFailToConnect"}));
    // Puts the endpoint's delegate back before the SyncPeers destructor stops peer 2.
    peers.endpoint2.setDelegate(&peers.peer2);
}

} // namespace
