// The statement cache: a statement is prepared once per connection and comes back reset and
// cleared; two users of one text at once get two statements; a failed step leaves it usable; and
// a connection that used it heavily still closes.
#include "sqlite/QVsqlite3StatementCache.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class StatementCache : public TestErrorScopes
{
protected:
    TestDatabase database{"CREATE TABLE items (id integer, name TEXT)"};
    sqlite3 *db() const { return database.handle(); }

    // Calls share one SQL text, so they go through the same cache entry. The chain stops at the
    // first failure: a statement that cannot be prepared is not stepped and adds no step error.
    bool insert(qint64 id, const QString &name) const
    {
        TLMSQLiteStatement statement;
        return statement.prepareCached(db(), "INSERT INTO items (id,name) VALUES (?,?)") &&
               statement.bindInteger(id).bindText(name).stepDone();
    }
};

TEST_F(StatementCache, GivesBackOneStatementResetAndCleared)
{
    // Yields its own parameter, so a value left bound from an earlier use would show in the
    // result. An unbound parameter reads as NULL.
    const char *sql = "SELECT ?";
    int result = SQLITE_ERROR;
    sqlite3_stmt *first = QVsqlite3TakeCachedStatement(db(), sql, &result);
    ASSERT_EQ(result, SQLITE_OK);
    ASSERT_EQ(sqlite3_bind_int(first, 1, 42), SQLITE_OK);
    // The statement is left standing on a row, so giving it back has to reset it as well as clear
    // the 42.
    ASSERT_EQ(sqlite3_step(first), SQLITE_ROW);

    // Taken while the first is out, the same text is a second statement.
    sqlite3_stmt *second = QVsqlite3TakeCachedStatement(db(), sql, &result);
    EXPECT_NE(second, first);
    QVsqlite3GiveBackCachedStatement(second);
    QVsqlite3GiveBackCachedStatement(first);

    sqlite3_stmt *again = QVsqlite3TakeCachedStatement(db(), sql, &result);
    // Both are free by now, and which one comes back is left open.
    EXPECT_TRUE(again == first || again == second);
    ASSERT_EQ(sqlite3_step(again), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(again, 0), SQLITE_NULL) << "the value of the use before stayed bound";
    QVsqlite3GiveBackCachedStatement(again);

    // A text that does not compile gives no statement and SQLite's own code. A missing connection
    // is told apart by SQLITE_MISUSE.
    EXPECT_EQ(QVsqlite3TakeCachedStatement(db(), "SELECT FROM", &result), nullptr);
    EXPECT_EQ(result, SQLITE_ERROR);
    EXPECT_EQ(QVsqlite3TakeCachedStatement(nullptr, sql, &result), nullptr);
    EXPECT_EQ(result, SQLITE_MISUSE);
}

TEST_F(StatementCache, AFailedStepLeavesTheStatementUsable)
{
    ASSERT_TRUE(insert(1, QStringLiteral("one")));
    // The trigger refuses the row while the insert is being stepped, so the prepare still succeeds
    // and the failure falls on a cached statement.
    database.exec("CREATE TRIGGER refuse BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(insert(2, QStringLiteral("two")));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    database.exec("DROP TRIGGER refuse");
    EXPECT_TRUE(insert(3, QStringLiteral("three")));
    // The refused row 2 is absent, and row 3 carries its own values.
    EXPECT_EQ(database.text("SELECT group_concat(id || name, ',') FROM items"),
              QStringLiteral("1one,3three"));
}

// The insert was cached while the table existed. Taking it again must notice that it no longer
// compiles, so that the error names the prepare and not the step.
TEST_F(StatementCache, AStatementOfAGoneTableIsReportedAsUnpreparable)
{
    ASSERT_TRUE(insert(1, QStringLiteral("one")));
    database.exec("DROP TABLE items");
    EXPECT_FALSE(insert(2, QStringLiteral("two")));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    EXPECT_FALSE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
}

TEST_F(StatementCache, AConnectionClosesAfterHeavyUse)
{
    QTemporaryDir folder;
    sqlite3 *connection = nullptr;
    ASSERT_EQ(QVsqlite3_open_v2(folder.filePath(QStringLiteral("heavy.db")), &connection,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE),
              SQLITE_OK);
    ASSERT_EQ(QVsqlite3_exec(connection, "CREATE TABLE items (id integer)"), SQLITE_OK);
    for (int id = 0; id < 1000; ++id) {
        TLMSQLiteStatement write, read;
        ASSERT_TRUE(write.prepareCached(connection, "INSERT INTO items (id) VALUES (?)"));
        ASSERT_TRUE(write.bindInteger(id).stepDone());
        ASSERT_TRUE(read.prepareCached(connection, "SELECT count(*) FROM items WHERE id=?"));
        // The read is dropped while still on its row, without being stepped to SQLITE_DONE, so the
        // next round must get it back reset.
        ASSERT_EQ(read.bindInteger(id).step(), SQLITE_ROW);
    }
    // SQLite refuses a plain close with SQLITE_BUSY while prepared statements remain, so those
    // held by the cache must be finalized first.
    EXPECT_EQ(QVsqlite3_close(connection), SQLITE_OK);
}

} // namespace
