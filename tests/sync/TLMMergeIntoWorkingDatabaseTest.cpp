/*
 * Checks the merge at the level of whole files: a database given by path is merged into the
 * working database, which either takes the complete result or keeps its old bytes. The fixture
 * class closes its connections around the call and lists scratch files, so that leftovers show up.
 * One test goes through an open document, and the last makes the merge fail at one point after
 * another by means of an SQLite authorizer installed on new connections.
 */
#include "TestMergeFiles.h"

#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "store/document/TLMAccountsDocument.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QRegularExpression>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// The receiving file stands for the working database, the incoming file for the file merged in.
class TLMMergeIntoWorkingDatabaseTest : public TestMergeFiles
{
protected:
    // The merge gets paths and not connections, so the test lets go of both files first. The
    // result is kept until both are open again, which lets callers query them even after a
    // failure.
    bool mergeIntoWorking()
    {
        receiving.close();
        incoming.close();
        const bool merged = TLMMergeIntoWorkingDatabase(receiving.path(), incoming.path());
        receiving.reopen();
        incoming.reopen();
        return merged;
    }

    // Matches names of exactly 36 lower-case hex digits and hyphens, the length of a UUID in text
    // form. Callers compare the list with an earlier one, as the directory may hold such files
    // already.
    static QStringList scratchFiles()
    {
        return QDir(QVTemporaryDirectory())
            .entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)
            .filter(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")));
    }
};

// Entry 5 is new to the receiving file. The tombstone for entry 9 is dated 4 and so beats the
// receiving row dated 1, which leaves 5 as the only entry.
constexpr const char *incomingWorkingRecords =
    "INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Savings',0,2,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) VALUES "
    "(0,2,0,5,3,1);"
    "INSERT INTO removedentries VALUES (0,9,4);";

TEST_F(TLMMergeIntoWorkingDatabaseTest, theWorkingFileTakesTheMergeAndTheGivenFileAndNoScratchCopyStays)
{
    receiving.exec("INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) "
                   "VALUES (0,1,0,9,1,1);");
    incoming.exec(incomingWorkingRecords);
    incoming.close();
    const QByteArray given = bytesOf(incoming.path());
    incoming.reopen();
    const QStringList scratchBefore = scratchFiles();

    ASSERT_TRUE(mergeIntoWorking());
    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM (SELECT number FROM entries ORDER BY number)"),
              QStringLiteral("5"));
    incoming.close();
    EXPECT_EQ(bytesOf(incoming.path()), given);
    incoming.reopen();

    ASSERT_TRUE(mergeIntoWorking()) << "the same file again adds nothing";
    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM entries"), QStringLiteral("5"));
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM accounts"), 1);
    EXPECT_EQ(scratchFiles(), scratchBefore);
    EXPECT_EQ(shown, 0);
}

TEST_F(TLMMergeIntoWorkingDatabaseTest, theDocumentClosesItsConnectionAndOpensTheMergedWorkingFileAgain)
{
    const QString package = QDir(receiving.folder()).filePath(QStringLiteral("Money.tlaccounts"));
    ASSERT_TRUE(QDir().mkdir(package));
    TLMAccountsDocument document;
    document.setWorkingDatabasePath(QDir(receiving.folder()).filePath(QStringLiteral("working")));
    document.setFileURL(QUrl::fromLocalFile(package));
    ASSERT_NE(document.database(), nullptr);
    incoming.exec(incomingWorkingRecords);
    incoming.close();

    ASSERT_TRUE(TLMSyncWithDatabaseAtPath(document, incoming.path()));

    sqlite3_stmt *statement = nullptr;
    // The connection is asked for again after the sync, because a pointer taken before it would
    // belong to the closed one.
    ASSERT_EQ(sqlite3_prepare_v2(document.database(), "SELECT count(*) FROM entries WHERE number=5", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
    // An unfinalized statement would keep the connection from closing completely.
    sqlite3_finalize(statement);
    EXPECT_TRUE(document.closeDatabase());
    incoming.reopen();
}

// Denies the n-th statement that any connection prepares, so that the step through the program's
// wrappers that prepares it fails. Connections on other threads count too.
std::atomic<int> statementsToAllow = -1;

int denyNthStatement(void *, int action, const char *, const char *, const char *, const char *)
{
    // Actions that start a statement, not the reads and functions inside one.
    switch (action) {
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        break;
    }
    // A negative count switches the denial off. With 2, two calls pass while the count falls to 0,
    // the third is denied and leaves -1, so one run gets a single denial.
    if (statementsToAllow < 0)
        return SQLITE_OK;
    return statementsToAllow.fetch_sub(1) == 0 ? SQLITE_DENY : SQLITE_OK;
}

// SQLite calls this for each connection opened after the registration, which is how the authorizer
// reaches connections that the merge opens itself.
int installDenial(sqlite3 *database, char **, const sqlite3_api_routines *)
{
    sqlite3_set_authorizer(database, denyNthStatement, nullptr);
    return SQLITE_OK;
}

TEST_F(TLMMergeIntoWorkingDatabaseTest, aMergeWhoseNthStatementFailsLeavesTheWorkingFileByteForByte)
{
    receiving.exec(
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) "
        "VALUES (0,1,0,9,1,1);"
        "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
        "('Home',0,1,2147483647,0,1);");
    incoming.exec(incomingWorkingRecords);
    incoming.exec(
        "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
        "('HOME',1,1,2147483647,0,1);"
        "INSERT INTO modifications VALUES ('other',5);");
    receiving.close();
    incoming.close();
    const QByteArray working = bytesOf(receiving.path());
    const QStringList scratchBefore = scratchFiles();
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(installDenial)), SQLITE_OK);

    bool merged = false;
    int n = 0;
    // Each round denies one action later than the round before, until the merge succeeds; the
    // limit ends a loop that never would. A count still at 0 or above means that nothing was
    // denied, so a failure then has some other cause.
    for (; !merged && n < 5000; ++n) {
        SCOPED_TRACE(n);
        statementsToAllow = n;
        merged = TLMMergeIntoWorkingDatabase(receiving.path(), incoming.path());
        const bool reachedTheEnd = statementsToAllow >= 0;
        statementsToAllow = -1;
        if (!merged) {
            EXPECT_EQ(bytesOf(receiving.path()), working);
            EXPECT_FALSE(reachedTheEnd) << "a merge that ran every statement failed";
        }
        EXPECT_EQ(scratchFiles(), scratchBefore);
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(installDenial));

    EXPECT_TRUE(merged);
    // The loop adds one after the successful round, so more than 50 means that at least 50 merges
    // failed first.
    EXPECT_GT(n, 50) << "the denial reached the merge's statements";
    EXPECT_NE(bytesOf(receiving.path()), working);
    receiving.reopen();
    incoming.reopen();
}

} // namespace
