// A pair's secret kept with the other document's row of `synceddocuments`.

#include "sync/TLMSyncPairSecrets.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Runs the storing, reading and restoring of a pair secret against an in-memory SQLite database
// that lasts for one test or one case. The functions under test get the raw handle and find the
// row by the other document's identifier. Reading answers with an empty array when there is no
// usable secret. Row counts and dates are queried with plain SQL beside those functions, which
// shows whether a row was changed in place, added or removed.
struct Database
{
    explicit Database(const char *layout)
    {
        sqlite3_open(":memory:", &handle);
        sqlite3_exec(handle, layout, nullptr, nullptr, nullptr);
    }
    // Statements on the handle have to be finalized before this point, since sqlite3_close refuses
    // to close a connection that still has one.
    ~Database() { sqlite3_close(handle); }
    sqlite3 *handle = nullptr;
};

// One row with a synced date, in a table that has no place for a secret yet.
const char *const withoutColumn = "CREATE TABLE synceddocuments (documentID BLOB, syncedDate integer);"
                                  "INSERT INTO synceddocuments VALUES (x'0102', 700);";
const char *const withColumn =
    "CREATE TABLE synceddocuments (documentID BLOB, syncedDate integer, pairSecret BLOB);";

TEST(SyncPairSecrets, DocumentWithoutTheColumnHasNoneUntilOneIsKept)
{
    Database database(withoutColumn);
    // The same two bytes as the row's x'0102', so the secret must find that row instead of adding
    // another.
    const QByteArray other("\x01\x02", 2), secret(32, 's');
    EXPECT_TRUE(TLMSyncPairSecretForDocument(database.handle, other).isEmpty());
    // Storing has to work although the table starts without the column, and the read before it
    // must answer empty instead of failing.
    ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database.handle, other, secret));
    EXPECT_EQ(TLMSyncPairSecretForDocument(database.handle, other), secret);
    sqlite3_stmt *count = nullptr;
    // A second row would raise the count to 2. A row rewritten without its date would give a null
    // maximum, which SQLite reads as the integer 0.
    sqlite3_prepare_v2(database.handle, "SELECT count(*), max(syncedDate) FROM synceddocuments", -1, &count,
                       nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1); // the existing row, its date kept
    EXPECT_EQ(sqlite3_column_int(count, 1), 700);
    sqlite3_finalize(count);
}

TEST(SyncPairSecrets, AreKeptPerDocumentAndReplaced)
{
    Database database(withColumn);
    ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database.handle, "A", QByteArray(32, 'a')));
    ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database.handle, "B", QByteArray(32, 'b')));
    // A is written again after B, so the value read back shows a replacement and B's shows that
    // its neighbour was left alone.
    ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database.handle, "A", QByteArray(32, 'c')));
    EXPECT_EQ(TLMSyncPairSecretForDocument(database.handle, "A"), QByteArray(32, 'c'));
    EXPECT_EQ(TLMSyncPairSecretForDocument(database.handle, "B"), QByteArray(32, 'b'));
    EXPECT_TRUE(TLMSyncPairSecretForDocument(database.handle, "C").isEmpty());
}

TEST(SyncPairSecrets, SecretThatIsNotThirtyTwoBytesIsNeitherKeptNorRead)
{
    Database database(withColumn);
    EXPECT_FALSE(TLMSyncSetPairSecretForDocument(database.handle, "A", QByteArray(31, 'a')));
    // x'42' is the letter B. Plain SQL goes around the length check made on storing, so the
    // refusal of this two-byte secret has to come from the reading side.
    sqlite3_exec(database.handle, "INSERT INTO synceddocuments VALUES (x'42', 1, x'0102')", nullptr, nullptr,
                 nullptr);
    EXPECT_TRUE(TLMSyncPairSecretForDocument(database.handle, "B").isEmpty());
}

// What an unfinished sync takes back: the row it made, or the secret it replaced; a row that was
// there with its synced date stays, without the secret.
TEST(SyncPairSecrets, RestoringPutsBackWhatTheRowHeld)
{
    // The SQL in before sets up A's row, and previous is what the restore is told the row held,
    // with empty meaning no secret.
    struct Case
    {
        const char *name;
        const char *before;
        QByteArray previous;
        int rowsAfter;
        QByteArray secretAfter;
    };
    const QByteArray old(32, 'o');
    // x'41' is the letter A. Without a row beforehand, storing makes one and restoring removes it:
    // 0 rows. The row dated 700 stays and loses its secret. In the last case the column starts as
    // NULL, so the old secret can come back only from the argument.
    const Case cases[] = {
        {"row made for the secret", "", QByteArray(), 0, QByteArray()},
        {"row synced before", "INSERT INTO synceddocuments VALUES (x'41', 700, NULL);", QByteArray(), 1,
         QByteArray()},
        {"secret replaced", "INSERT INTO synceddocuments VALUES (x'41', 700, NULL);", old, 1, old},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Database database(withColumn);
        sqlite3_exec(database.handle, c.before, nullptr, nullptr, nullptr);
        ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database.handle, "A", QByteArray(32, 'n')));
        // A second document with its own secret, to show that restoring A leaves other rows as
        // they are.
        ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database.handle, "B", QByteArray(32, 'b')));
        ASSERT_TRUE(TLMSyncRestorePairSecretForDocument(database.handle, "A", c.previous));
        sqlite3_stmt *count = nullptr;
        // Counts A's rows alone, because B's row is in the table as well.
        sqlite3_prepare_v2(database.handle, "SELECT count(*) FROM synceddocuments WHERE documentID=x'41'", -1,
                           &count, nullptr);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count, 0), c.rowsAfter);
        sqlite3_finalize(count);
        EXPECT_EQ(TLMSyncPairSecretForDocument(database.handle, "A"), c.secretAfter);
        EXPECT_EQ(TLMSyncPairSecretForDocument(database.handle, "B"), QByteArray(32, 'b'));
    }
}

} // namespace
