// Whole syncs of two documents between two servers over loopback, each side's delegate handing the
// exchanged databases to the processing as the sync flow does.

#include "sync/TLMSyncServerExchange.h"

#include "TestSyncPeers.h"
#include "support/TestDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "sync/TLMSyncExchangedData.h"
#include "sync/TLMSyncPairSecrets.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs complete syncs between two document files, with the delegates doing the database work. The
// responder's file reaches the initiator, whose delegate merges it with its own and sends the
// result back, and the responder's delegate then processes that. The new pair secret is written to
// both working files along the way, before the final data. The tests wait for delegate events,
// then read the files directly to see what was kept. Errors on either side go to one shared
// counter.
struct ExchangingDelegate : RecordingSyncDelegate
{
    // Returns true before the merge has run, so a failed merge shows in processed and not in this
    // answer. The server and this delegate must outlive the next turn of the event loop, because
    // the timer's function holds on to both.
    bool syncServerDidReceiveActualDataDatabase(TLMSyncServer &server, const QString &path) override
    {
        log(QStringLiteral("didReceiveActualData"));
        // Later, once the merge's progress shows.
        QTimer::singleShot(0, [&server, this, path] {
            if (!spoilFinalData) {
                processed = TLMSyncServerProcessActualData(server, workingPath, path);
                return;
            }
            // The same work in separate steps, which leaves a moment to change the finished file
            // before it is sent. The processed flag stays false on this path.
            const QString finalData = TLMSyncProcessActualData(workingPath, path, server.receivedFileSize(),
                                                               server.peerDocumentID());
            spoilFinalData(finalData);
            server.sendFinalData(finalData);
        });
        return true;
    }
    // The result of the processing is handed back to the server as the answer.
    bool syncServerDidReceiveFinalDataDatabase(TLMSyncServer &server, const QString &path) override
    {
        log(QStringLiteral("didReceiveFinalData"));
        return TLMSyncServerProcessFinalData(server, workingPath, path);
    }
    // The same file is prepared whatever values the peer sent along.
    QString syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap &) override
    {
        return TLMSyncPrepareActualData(workingPath);
    }
    // Kept in the working database, where the final data takes it from.
    void syncServerDidReceivePairSecret(TLMSyncServer &server, const QString &otherDocumentID,
                                        const QByteArray &secret) override
    {
        // The base class notes the secret in pairSecrets, which the first test compares with what
        // lies in the files.
        RecordingSyncDelegate::syncServerDidReceivePairSecret(server, otherDocumentID, secret);
        sqlite3 *database = nullptr;
        if (sqlite3_open(QFile::encodeName(workingPath).constData(), &database) == SQLITE_OK)
            storedSecret = TLMSyncSetPairSecretForDocument(database, otherDocumentID.toUtf8(), secret);
        // Also called when opening failed, since SQLite usually hands out a handle even then, and
        // closing a null one does nothing.
        sqlite3_close(database);
    }

    QString workingPath;
    // A careless or hostile initiator: its final data is changed before it is sent.
    std::function<void(const QString &path)> spoilFinalData;
    bool processed = false;
    bool storedSecret = false;
};

class TLMSyncServerExchangeTest : public TestErrorScopes
{
protected:
    // The display handler counts errors instead of showing them. The test databases are closed so
    // that the sync and the later checks work on the files themselves, with no connection of the
    // fixture in between.
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &, QObject *) { ++shown; });
        for (TestDatabase *database : {&one, &two})
            database->close();
        initiator.workingPath = one.path();
        responder.workingPath = two.path();
        peers.peer1.setDelegate(&initiator);
        peers.peer2.setDelegate(&responder);
    }
    // The handler holds a pointer to this fixture and isn't tied to its lifetime, so it has to be
    // taken away before the fixture goes.
    void TearDown() override
    {
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    // The responder has to run first, since its port and the passcode its delegate holds are read
    // for the initiator's call.
    void sync()
    {
        peers.peer2.run();
        peers.peer1.connectToAddresses({loopbackAddressData(peers.endpoint2.portNumber())},
                                       QStringLiteral("DOC-TWO"), responder.passcode);
    }

    // Account 1 and entry 10 of creator 0 exist in the other document too, but creator 0 stands
    // for another identifier there. A merge that went by these local numbers alone would take two
    // different entries for one.
    TestDatabase one{TestDatabase::TemplateLayout{},
                     "UPDATE general SET documentID='DOC-ONE';"
                     "INSERT INTO creators VALUES (x'11111111111111111111111111111111', 0);"
                     "INSERT INTO accounts (name,creator,number,modifiedDate) VALUES ('Checking',0,1,100);"
                     "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) "
                     "VALUES (0,1,0,10,10,100);"};
    // The counterpart with the same numbers, another creator and the amount 20, so the amounts 10
    // and 20 tell whose entry is whose.
    TestDatabase two{TestDatabase::TemplateLayout{},
                     "UPDATE general SET documentID='DOC-TWO';"
                     "INSERT INTO creators VALUES (x'22222222222222222222222222222222', 0);"
                     "INSERT INTO accounts (name,creator,number,modifiedDate) VALUES ('Savings',0,1,100);"
                     "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) "
                     "VALUES (0,1,0,10,20,100);"};
    SyncPeers peers;
    ExchangingDelegate initiator, responder;
    // Errors displayed on either side, as the handler is shared by both servers.
    int shown = 0;
};

TEST_F(TLMSyncServerExchangeTest, aFirstSyncLeavesBothDocumentsWithBothEntriesAndTheSameSecret)
{
    sync();
    // Both sides must finish, because the files are read next and the two ends need not be done at
    // the same moment.
    ASSERT_TRUE(turnEventsUntil([&] {
        return initiator.events.contains("didFinish") && responder.events.contains("didFinish");
    })) << initiator.events.join(u',').toStdString()
        << " / " << responder.events.join(u',').toStdString();
    EXPECT_TRUE(initiator.processed);
    ASSERT_TRUE(initiator.storedSecret && responder.storedSecret);
    EXPECT_EQ(shown, 0);

    // Both files must hold both entries, so the merge reached the responder and was also kept by
    // the initiator.
    for (const QString &path : {one.path(), two.path()})
        EXPECT_EQ(rowsOnFile(path, "SELECT amount FROM entries ORDER BY amount"),
                  (QStringList{"10.0", "20.0"}));
    // Sharing the rows must not carry one document's identifier over to the other.
    EXPECT_EQ(textOnFile(one.path(), "SELECT documentID FROM general"), "DOC-ONE");
    EXPECT_EQ(textOnFile(two.path(), "SELECT documentID FROM general"), "DOC-TWO");
    const QByteArray secret = initiator.pairSecrets.value("DOC-TWO");
    ASSERT_EQ(secret.size(), 32);
    // The identifier is stored as bytes, and SQLite never finds text equal to a BLOB, hence the
    // cast. Its hex() writes capital letters, which the expected value has to match.
    EXPECT_EQ(textOnFile(one.path(),
                         "SELECT hex(pairSecret) FROM synceddocuments WHERE documentID=CAST('DOC-TWO' "
                         "AS BLOB)"),
              QString::fromLatin1(secret.toHex().toUpper()));
    EXPECT_EQ(textOnFile(two.path(),
                         "SELECT hex(pairSecret) FROM synceddocuments WHERE documentID=CAST('DOC-ONE' "
                         "AS BLOB)"),
              QString::fromLatin1(secret.toHex().toUpper()));
}

TEST_F(TLMSyncServerExchangeTest, aFailedMergeTellsTheOtherSideWhichKeepsItsDatabase)
{
    // The initiator's document has a setting the responder's does not know.
    execOnFile(one.path(), "ALTER TABLE general ADD COLUMN newerSetting TEXT;");
    sync();
    // The failure happens in the initiator's merge, so this event shows that it was passed on to
    // the responder.
    ASSERT_TRUE(turnEventsUntil([&] { return responder.events.contains("peerDidErr"); }))
        << initiator.events.join(u',').toStdString() << " / " << responder.events.join(u',').toStdString();
    // Taken now and not before the sync, since storing the pair secret changes the file. The
    // comparison after another 50 ms of events would show a late write.
    const QByteArray responderAfterSecret = readWholeFile(two.path());
    EXPECT_FALSE(initiator.processed);
    // One error for the two sides together: the side where the merge failed shows it, and the side
    // that is merely told doesn't add another.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(peers.peer1.state(), k_TLMSync_IdleState);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_IdleState);
    EXPECT_FALSE(responder.events.contains("didReceiveFinalData"));
    EXPECT_EQ(rowsOnFile(two.path(), "SELECT amount FROM entries"), QStringList{"20.0"});
    turnEventsFor(50);
    EXPECT_EQ(readWholeFile(two.path()), responderAfterSecret);
}

TEST_F(TLMSyncServerExchangeTest, aRefusedFinalDataTellsTheInitiatorAndTheResponderKeepsItsDatabase)
{
    // The trigger goes into a properly merged file, so the rows alone give no reason to refuse it.
    // Left in place, it would delete the accounts as soon as an entry was inserted.
    initiator.spoilFinalData = [](const QString &path) {
        execOnFile(path, "CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM accounts; END;");
    };
    sync();
    // Here the failure is on the responder's side, so the notice travels the other way, to the
    // initiator.
    ASSERT_TRUE(turnEventsUntil([&] { return initiator.events.contains("peerDidErr"); }))
        << initiator.events.join(u',').toStdString() << " / " << responder.events.join(u',').toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(peers.peer1.state(), k_TLMSync_IdleState);
    EXPECT_EQ(peers.peer2.state(), k_TLMSync_IdleState);
    // Without didFinish and with the single amount of 20, the responder has taken over nothing
    // from the refused file, not even the initiator's good entry.
    EXPECT_FALSE(responder.events.contains("didFinish"));
    EXPECT_EQ(rowsOnFile(two.path(), "SELECT amount FROM entries"), QStringList{"20.0"});
}

} // namespace
