// Two processes, each with a database of its own, find each other through the discovery folder
// and exchange their files.

#include "SyncPeerTool.h"
#include "TestSyncPeers.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Starts the sync tool as separate processes that share one temporary folder, which holds the
// discovery folder, the passcode file and the databases. A Peer launches its process when
// constructed, exitCode() waits for the end, and the destructor kills what still runs. The tests
// start the responder first, let an initiator sync with it, then compare each received file with
// the other side's database.
struct Peer
{
    Peer(const QTemporaryDir &folder, const QString &mode, const QString &document, const QString &other)
        : database(folder.filePath(document + ".db")), received(folder.filePath(document + "-received.db"))
    {
        QDir().mkpath(folder.filePath(document));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TALLOMIR_SYNC_PEER_TOOL),
                      {mode, folder.filePath("services"), document, database, received,
                       folder.filePath("passcode"), other});
    }
    // A failed ASSERT leaves the test early, so the process is ended here. Peers are declared
    // after the folder and thus destroyed before it is removed.
    ~Peer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // Gives -1 if the process does not end within 30 seconds and -2 if it crashed. Call it once:
    // waitForFinished also returns false for a process already known to have finished.
    [[nodiscard]] int exitCode()
    {
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    QString database, received;
    QProcess process;
};

TEST(SyncTwoProcesses, EachReceivesTheOthersFileByteForByte)
{
    QTemporaryDir folder;
    // Written before the processes start. Different sizes and seeds make a side that got its own
    // file back fail the comparison.
    writeWholeFile(folder.filePath("ONE.db"), databaseBytes(700000, '1'));
    writeWholeFile(folder.filePath("TWO.db"), databaseBytes(300000, '2'));
    Peer responder(folder, "responder", "TWO", "ONE");
    Peer initiator(folder, "initiator", "ONE", "TWO");
    EXPECT_EQ(initiator.exitCode(), 0);
    EXPECT_EQ(responder.exitCode(), 0);
    EXPECT_EQ(readWholeFile(initiator.received), readWholeFile(responder.database));
    EXPECT_EQ(readWholeFile(responder.received), readWholeFile(initiator.database));
}

TEST(SyncTwoProcesses, WrongPasscodeIsRefusedAndTheRightOneThenSyncs)
{
    QTemporaryDir folder;
    writeWholeFile(folder.filePath("ONE.db"), databaseBytes(1000, '1'));
    writeWholeFile(folder.filePath("TWO.db"), databaseBytes(2000, '2'));
    Peer responder(folder, "responder", "TWO", "ONE");
    // Each attempt makes the responder show a new passcode.
    const QString passcodeFile = folder.filePath("passcode");
    // The passcode file is the sign that the responder is up.
    ASSERT_TRUE(turnEventsUntil([&] { return !readWholeFile(passcodeFile).isEmpty(); }));
    for (const char *mode : {"garbage", "wrong-passcode"}) {
        const QByteArray shown = readWholeFile(passcodeFile);
        Peer hostile(folder, mode, "EVIL", "TWO");
        EXPECT_EQ(hostile.exitCode(), 0) << mode;
        // Waiting for the change also keeps the next attempt from starting while the old passcode
        // is still shown.
        EXPECT_TRUE(turnEventsUntil([&] { return readWholeFile(passcodeFile) != shown; })) << mode;
    }
    EXPECT_FALSE(QFile::exists(responder.received));
    // Started after the last change of passcode was awaited, with the same responder still
    // running.
    Peer initiator(folder, "initiator", "ONE", "TWO");
    EXPECT_EQ(initiator.exitCode(), 0);
    EXPECT_EQ(responder.exitCode(), 0);
    EXPECT_EQ(readWholeFile(responder.received), readWholeFile(initiator.database));
}

} // namespace
