/*
 * Checks what a merge carries over beside the records: tombstones, committed occurrences, the list
 * of synced documents, and each machine's modification dates and account preferences. Most tests
 * fill the fixture's two files, run merge() and query the receiving one, where the later date is
 * expected to win. One test runs the bookkeeping phase alone on a connection over both files, to
 * break a table at a moment the whole merge would not allow. Tests that expect the day of the sync
 * fix the clock first.
 */
#include "TestMergeFiles.h"

#include "support/TestClock.h"
#include "support/TestDatabaseFiles.h"
#include "sync/TLMMergeBookkeeping.h"
#include "sync/TLMMergeConnection.h"
#include "sync/TLMMergeRun.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TLMMergeBookkeepingTest = TestMergeFiles;

// The exact double of the first column of the first row; NaN when there is none.
double doubleOf(const TestDatabase &database, const char *sql)
{
    // Reads the double through SQLite's own call, because text could round it. NaN stands for no
    // row without ambiguity: SQLite stores no NaN, and a NULL column would read as 0. Finalizing
    // is harmless after a failed prepare, when the statement is still null.
    sqlite3_stmt *statement = nullptr;
    double value = std::numeric_limits<double>::quiet_NaN();
    if (sqlite3_prepare_v2(database.handle(), sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// Both SQL texts run before the merge, each in its own file; an empty one leaves that file without
// a tombstone.
struct TombstoneCase
{
    const char *name;
    const char *receivingSQL;
    const char *incomingSQL;
    // The receiving tombstone's date afterwards; NaN when it has none.
    double expectedDate;
};

// The first two cases swap the dates 100 and 200 between the files, so the result has to follow
// the date and not the side. The largest double shows that dates are copied exactly: cut to 15
// digits it would be 1.79769313486232e308, which is beyond the range. In the last case the
// receiving entry, dated 300, is newer than its removal at 200 and stays without a tombstone.
const TombstoneCase tombstoneCases[] = {
    {"theLaterIncomingDateWins", "INSERT INTO removedentries VALUES (0,7,100)",
     "INSERT INTO removedentries VALUES (0,7,200)", 200},
    {"theLaterReceivingDateStays", "INSERT INTO removedentries VALUES (0,7,200)",
     "INSERT INTO removedentries VALUES (0,7,100)", 200},
    {"aNewTombstoneKeepsTheLargestDouble", "",
     "INSERT INTO removedentries VALUES (0,7,1.7976931348623157e308)", std::numeric_limits<double>::max()},
    {"aRowTheReceivingFileStillHoldsTakesNoTombstone",
     "INSERT INTO entries (accountCreator,accountNumber,creator,number,modifiedDate) VALUES (0,1,0,7,300)",
     "INSERT INTO removedentries VALUES (0,7,200)", std::numeric_limits<double>::quiet_NaN()},
};

TEST_F(TLMMergeBookkeepingTest, tombstonesOfOneRowEndWithTheLaterDateAndNeverBesideTheRow)
{
    for (const TombstoneCase &tombstones : tombstoneCases) {
        SCOPED_TRACE(tombstones.name);
        // The cases share the fixture's files and the key (0,7), so what one leaves behind would
        // decide the next.
        execBoth("DELETE FROM entries; DELETE FROM removedentries;");
        receiving.exec(tombstones.receivingSQL);
        incoming.exec(tombstones.incomingSQL);

        ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

        const double date =
            doubleOf(receiving, "SELECT removedDate FROM removedentries WHERE creator=0 AND number=7");
        // NaN is unequal even to itself, so EXPECT_EQ could never pass for a missing tombstone.
        if (std::isnan(tombstones.expectedDate))
            EXPECT_TRUE(std::isnan(date)) << date;
        else
            EXPECT_EQ(date, tombstones.expectedDate);
        // The query above reads just the first row, so a second tombstone for the same entry would
        // show up here alone.
        EXPECT_LE(receiving.integer("SELECT count(*) FROM removedentries"), 1);
    }
}

TEST_F(TLMMergeBookkeepingTest, currencyTombstonesAndCommittedOccurrencesAreCarriedOverOnce)
{
    receiving.exec("INSERT INTO removedcurrencies VALUES ('EUR',100);"
                   "INSERT INTO schedulecommittedentries VALUES (0,40,0,10,2147483647,0,20240101);");
    // EUR is in both files and must end with the later 300 rather than 100; GBP is new and is
    // copied. The occurrence of entry 10 is identical on both sides and may not be doubled, while
    // that of entry 11 is added.
    incoming.exec("INSERT INTO removedcurrencies VALUES ('EUR',300),('GBP',50);"
                  "INSERT INTO schedulecommittedentries VALUES (0,40,0,10,2147483647,0,20240101),"
                  "(0,40,0,11,2147483647,0,20240201);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(
        receiving.text("SELECT group_concat(code || removedDate) FROM (SELECT * FROM removedcurrencies ORDER "
                       "BY code)"),
        QStringLiteral("EUR300.0,GBP50.0"));
    EXPECT_EQ(receiving.text("SELECT group_concat(entryNumber || '@' || committedDate) FROM (SELECT * FROM "
                             "schedulecommittedentries ORDER BY committedDate)"),
              QStringLiteral("10@20240101,11@20240201"));
    EXPECT_EQ(receiving.integer(
                  "SELECT count(*) FROM sqlite_master WHERE name='schedulecommittedentriesScheduleIdee2'"),
              0);
}

TEST_F(TLMMergeBookkeepingTest, theIncomingDocumentIsRecordedAsSyncedTodayAndTheNewestMachineRowsStay)
{
    // Fixes the day that the merge writes as the synced date, 20240117.
    const TestClock clock(QDateTime(QDate(2024, 1, 17), QTime(12, 0)));
    receiving.exec("INSERT INTO synceddocuments (documentID,syncedDate) VALUES (x'0123',20200101);"
                   "INSERT INTO modifications VALUES ('one',5),('two',9);"
                   "INSERT INTO accountPreferences VALUES (0,1,'one',x'aa',5),(0,1,'two',x'bb',8),"
                   "(0,2,'one',x'cc',3);");
    // The incoming document takes the id 0123, which the receiving file already lists with an
    // older date, so that row has to be updated, not joined by a second. The incoming file's own
    // entry for 4567 is not to be taken over.
    incoming.exec("UPDATE general SET documentID=x'0123';"
                  "INSERT INTO synceddocuments (documentID,syncedDate) VALUES (x'4567',20230101);"
                  "INSERT INTO modifications VALUES ('one',7),('two',8),('three',1);"
                  "INSERT INTO accountPreferences VALUES (0,1,'one',x'dd',7),(0,1,'two',x'ee',8),"
                  "(0,2,'one',x'ff',2);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(
        receiving.text("SELECT group_concat(hex(documentID) || '@' || syncedDate) FROM synceddocuments"),
        QStringLiteral("0123@20240117"));
    // Each machine keeps its larger date: 7 over 5 for one, 9 over 8 for two, while three exists
    // just in the incoming file.
    EXPECT_EQ(
        receiving.text("SELECT group_concat(clientID || modifiedDate) FROM (SELECT * FROM modifications "
                       "ORDER BY clientID)"),
        QStringLiteral("one7.0,three1.0,two9.0"));
    EXPECT_EQ(
        receiving.text("SELECT group_concat(accountNumber || uniqueID || hex(preferences)) FROM (SELECT * "
                       "FROM accountPreferences ORDER BY accountNumber,uniqueID)"),
        QStringLiteral("1oneDD,1twoEE,2oneCC"))
        << "the newer row stays; of equal dates the incoming one";
}

TEST_F(TLMMergeBookkeepingTest, theIncomingDocumentsRowKeepsTheSecretThePairShares)
{
    const TestClock clock(QDateTime(QDate(2024, 1, 17), QTime(12, 0)));
    receiving.exec("INSERT INTO synceddocuments VALUES (x'0123',20200101,"
                   "x'5050505050505050505050505050505050505050505050505050505050505050'),"
                   "(x'4567',20210101,x'4141414141414141414141414141414141414141414141414141414141414141');");
    // The merge may change just the date of row 0123. Replacing the row whole would lose the
    // secret stored beside it, and the row of document 4567 must keep both its date and its
    // secret.
    incoming.exec("UPDATE general SET documentID=x'0123';");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(
        receiving.text("SELECT group_concat(hex(documentID) || '@' || syncedDate || '#' || "
                       "CAST(pairSecret AS TEXT)) FROM (SELECT * FROM synceddocuments ORDER BY documentID)"),
        QStringLiteral("0123@20240117#") + QString(32, 'P') + QStringLiteral(",4567@20210101#") +
            QString(32, 'A'));
}

// The last phase on its own, as the merge runs it: the files' checks come before it, so a table
// that breaks between them is first met here.
TEST_F(TLMMergeBookkeepingTest, anUnreadableIncomingTableIsRepairedAndTheStatementRunsOnceMore)
{
    receiving.exec("INSERT INTO modifications VALUES ('here',5);"
                   "INSERT INTO accountPreferences VALUES (0,1,'here',x'aa',5);");
    incoming.exec("INSERT INTO modifications VALUES ('there',7);"
                  "INSERT INTO accountPreferences VALUES (0,1,'there',x'bb',7);");
    // Both files are closed before one is corrupted on disk, so no open connection goes on serving
    // intact pages from its cache.
    receiving.close();
    incoming.close();
    ASSERT_TRUE(corruptTableOnFile(incoming.path(), "modifications"));

    sqlite3 *database = TLMMergeOpenConnection(receiving.path(), incoming.path(), "syncDatabase");
    ASSERT_NE(database, nullptr);
    // A generation of -1 asks no checkpoints, so the empty callback is never called.
    TLMMergeRun run(database, -1, {});
    EXPECT_TRUE(TLMMergeCarryOverBookkeeping(run));
    ASSERT_NE(run.database(), nullptr);
    // Closes the handle the run holds now, not the local one opened above, so the test stays right
    // even if the repair has replaced the connection.
    EXPECT_TRUE(TLMMergeCloseConnection("syncDatabase", run.database()));
    receiving.reopen();
    incoming.reopen();

    // The incoming machine rows went with the damaged table; everything after the retry ran.
    EXPECT_EQ(receiving.text("SELECT group_concat(clientID || modifiedDate) FROM modifications"),
              QStringLiteral("here5.0"));
    // The preferences of there arrive although the modifications were lost, so one damaged table
    // does not stop the statements that follow it.
    EXPECT_EQ(receiving.text("SELECT group_concat(uniqueID) FROM (SELECT * FROM accountPreferences ORDER BY "
                             "uniqueID)"),
              QStringLiteral("here,there"));
    EXPECT_EQ(incoming.text("PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(receiving.text("PRAGMA integrity_check"), QStringLiteral("ok"));
}

TEST_F(TLMMergeBookkeepingTest, aStatementThatFailsAgainAfterTheRepairFailsTheMerge)
{
    // A layout the repair keeps: the incoming machine rows name no client.
    incoming.exec("DROP TABLE modifications; CREATE TABLE modifications (machine TEXT, modifiedDate double);"
                  "INSERT INTO modifications VALUES ('there',7);");

    EXPECT_EQ(merge(), TLMDatabaseMergeResult::failed);
    EXPECT_EQ(shown, 1);
    // The statement's failure before the repair and after it.
    qsizetype failedStatements = 0;
    // Counts by title, as other errors may be in the list. Two means the first attempt and one
    // retry; more would mean that the repair is tried over and over.
    for (const QVErrorEntryRef &entry : actual())
        failedStatements += entry->title() == QLatin1String("Unable to process database data.") ? 1 : 0;
    EXPECT_EQ(failedStatements, 2);
    EXPECT_EQ(errorsOfMerge().size(), 2);
    // Both files were repaired once, and the receiving one is whole.
    EXPECT_EQ(receiving.text("PRAGMA integrity_check"), QStringLiteral("ok"));
    // The row outlives the repair because its table was readable, just laid out differently; this
    // is why the retry meets the same failure.
    EXPECT_EQ(incoming.text("SELECT machine FROM modifications"), QStringLiteral("there"));
}

} // namespace
