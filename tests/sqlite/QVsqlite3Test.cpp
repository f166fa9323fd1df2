/*
 * Checks the thin layer over the SQLite C API: preparing, stepping, opening, integrity checks,
 * schema copies, column lookup, logging and row collection. Many calls come in two forms, a plain
 * one that only returns its result and one ending in _andAddError that also adds an error with a
 * title and details. The tests read those errors through actual() and clear them before a part
 * that counts anew. Where the wrappers' own settings matter, plain sqlite3 calls open the
 * connection to compare with or look at the result from outside.
 */
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteExecCollectIntInt.h"
#include "sqlite/TLMSQLiteExecCollectIntIntDouble.h"
#include "support/TestCommaLocale.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using SQLiteUtilities = TestErrorScopes;

TEST_F(SQLiteUtilities, FailedPrepareAddsTheStatementAndTheMessage)
{
    TestDatabase db;
    sqlite3_stmt *statement = nullptr;
    TestLogCapture log;
    EXPECT_NE(QVsqlite3_prepare_v2_andAddError(db.handle(), "SELECT * FROM nowhere", -1, &statement),
              SQLITE_OK);
    ASSERT_EQ(actual().size(), 1);
    EXPECT_EQ(actual().first()->title(), QStringLiteral("Unable to prepare a database statement."));
    EXPECT_EQ(actual().first()->details(),
              QStringLiteral("Statement:  SELECT * FROM nowhere\n\nError:  no such table: nowhere"));
    EXPECT_TRUE(log.contains(QStringLiteral("\tStatement:  SELECT * FROM nowhere")));

    // Cleared so that the empty list at the end proves that the plain form adds nothing.
    errors().removeAllErrors();
    EXPECT_NE(QVsqlite3_prepare_v2(db.handle(), "SELECT * FROM nowhere", -1, &statement), SQLITE_OK);
    // A missing database fails like a bad statement, without a crash.
    EXPECT_EQ(QVsqlite3_prepare_v2(nullptr, "SELECT 1", -1, &statement), SQLITE_MISUSE);
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(SQLiteUtilities, StepReportsOnlyRealFailures)
{
    TestDatabase db("CREATE TABLE t (a integer UNIQUE); INSERT INTO t VALUES (1);");
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(QVsqlite3_prepare_v2_andAddError(db.handle(), "SELECT a FROM t", -1, &statement), SQLITE_OK);
    // SQLITE_ROW and SQLITE_DONE differ from SQLITE_OK but are the normal answers of a step, so
    // neither may add an error.
    EXPECT_EQ(QVsqlite3_step_andAddError(statement), SQLITE_ROW);
    EXPECT_EQ(QVsqlite3_step_andAddError(statement), SQLITE_DONE);
    QVsqlite3_finalize(statement);
    EXPECT_TRUE(actual().isEmpty());

    // The plain prepare leaves the step as the one call here that can add an error.
    ASSERT_EQ(QVsqlite3_prepare_v2(db.handle(), "INSERT INTO t VALUES (1)", -1, &statement), SQLITE_OK);
    EXPECT_EQ(QVsqlite3_step_andAddError(statement), SQLITE_CONSTRAINT);
    QVsqlite3_finalize(statement);
    ASSERT_EQ(actual().size(), 1);
    EXPECT_EQ(actual().first()->title(), QStringLiteral("Unable to process database data."));
    EXPECT_TRUE(
        actual().first()->details().startsWith(QStringLiteral("Statement:  INSERT INTO t VALUES (1)\n\n")));

    errors().removeAllErrors();
    // The error-adding exec must report a failure once, not once for the prepare and again for the
    // step.
    EXPECT_NE(QVsqlite3_exec_andAddError(db.handle(), "INSERT INTO t VALUES (1)"), SQLITE_OK);
    EXPECT_EQ(actual().size(), 1);
}

TEST_F(SQLiteUtilities, OpeningAMissingFileWithoutCreateFails)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing.db"));
    sqlite3 *db = nullptr;
    TestLogCapture log;
    const int result = QVsqlite3_open_v2_andAddError(path, &db, SQLITE_OPEN_READWRITE);
    // SQLite usually hands out a connection even when opening fails, and it has to be closed all
    // the same. Closing null does nothing.
    sqlite3_close(db);
    EXPECT_EQ(result, SQLITE_CANTOPEN);
    EXPECT_TRUE(log.contains(QStringLiteral("QVsqlite3_open_v2_andAddError:  ") + path));
    // 14 is the number of SQLITE_CANTOPEN.
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to open database %1 (14)").arg(path)));
    ASSERT_EQ(actual().size(), 1);
    EXPECT_EQ(actual().first()->title(), QStringLiteral("Unable to open a database."));
    EXPECT_EQ(actual().first()->details(), QStringLiteral("Database:  ") + path);
}

// Every database the program opens is a file someone else could have shaped: the working copy as
// much as a peer's file.
TEST_F(SQLiteUtilities, EveryOpenIsDefensiveAndDistrustsTheSchema)
{
    // The wrappers share one signature, so a single loop can hold them all to the same settings.
    const struct
    {
        const char *name;
        int (*open)(const QString &, sqlite3 **, int);
    } wrappers[] = {
        {"plain", QVsqlite3_open_v2},
        {"plain, adding errors", QVsqlite3_open_v2_andAddError},
        {"foreign", QVsqlite3_open_v2_foreign},
        {"foreign, adding errors", QVsqlite3_open_v2_foreign_andAddError},
    };
    TestDatabase source("CREATE TABLE t (a);");
    for (const auto &wrapper : wrappers) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(wrapper.open(source.path(), &db, SQLITE_OPEN_READWRITE), SQLITE_OK) << wrapper.name;
        // Starts at -1 so that a value the query below never wrote cannot pass for 0 or 1.
        int defensive = -1;
        int trusted = -1;
        // A new value of -1 leaves the setting as it is and only reports it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
        EXPECT_EQ(defensive, 1) << wrapper.name;
        EXPECT_EQ(trusted, 0) << wrapper.name;
        // Defensive mode refuses direct writes to the schema table.
        EXPECT_NE(sqlite3_exec(db, "PRAGMA writable_schema=ON; DELETE FROM sqlite_master;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK)
            << wrapper.name;
        EXPECT_EQ(QVsqlite3_close(db), SQLITE_OK) << wrapper.name;
    }
    // The entry for table t is still there after every wrapper's connection tried to delete it.
    EXPECT_EQ(source.text("SELECT count(*) FROM sqlite_master"), QStringLiteral("1"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(SQLiteUtilities, IntegrityChecks)
{
    TestDatabase intact("CREATE TABLE t (a text); CREATE INDEX ta ON t (a);");
    // The check is run both with an empty schema name and with "main" named outright.
    EXPECT_TRUE(QVsqlite3_integrityCheck(intact.handle(), QString(), false));
    EXPECT_TRUE(QVsqlite3_integrityCheck_andAddError(intact.handle(), QStringLiteral("main"), true));
    EXPECT_TRUE(QVsqlite3_integrityCheckFile(intact.path(), false));
    // A check told to stop answers no "ok", even for a sound file.
    std::atomic<bool> stop{false};
    EXPECT_TRUE(QVsqlite3_integrityCheckFileUnlessStopped(intact.path(), false, stop));
    // The same sound file passed just above, so the false that follows can only come from the
    // flag.
    stop = true;
    EXPECT_FALSE(QVsqlite3_integrityCheckFileUnlessStopped(intact.path(), false, stop));

    // Damage the pages of a filled table and its index; the header page stays readable.
    TestDatabase damaged("CREATE TABLE t (a text); CREATE INDEX ta ON t (a);");
    // 2000 rows spread the table and its index over many pages, enough for the loop below to hit
    // several.
    damaged.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO t SELECT printf('row %d', i) FROM n;");
    const QString path = damaged.path();
    // Closed before the file is changed from outside, so no open connection holds pages from
    // before the damage.
    damaged.close();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite's default page size; the damage is placed by it.
        const qint64 pageSize = 4096;
        // Counting pages from 0, this hits 3, 6, 9 and so on up to the end of the file. Page 0
        // holds the header and is left alone, so the file still opens as a database.
        for (qint64 page = 3; page * pageSize < file.size(); page += 3) {
            // 100 bytes into the page, past the header at its start: for page 3 that is byte 3 *
            // 4096 + 100 = 12388.
            file.seek(page * pageSize + 100);
            file.write(QByteArray(64, '\x5a'));
        }
    }
    EXPECT_FALSE(QVsqlite3_integrityCheckFile(path, false));
    EXPECT_FALSE(QVsqlite3_integrityCheckFile_andAddError(path, true));
    // A file that does not exist must fail the check, not count as an empty and therefore sound
    // database.
    EXPECT_FALSE(QVsqlite3_integrityCheckFile(path + QStringLiteral(".missing"), true));
    sqlite3 *reopened = nullptr;
    // Opening does not read the damaged pages, so the check on the open connection is what has to
    // find them.
    sqlite3_open_v2(path.toUtf8().constData(), &reopened, SQLITE_OPEN_READWRITE, nullptr);
    EXPECT_FALSE(QVsqlite3_integrityCheck(reopened, QString(), false));
    sqlite3_close(reopened);
}

TEST_F(SQLiteUtilities, SchemaCopyTakesTablesAndIndexesOnly)
{
    TestDatabase empty;
    TestDatabase fromEmpty;
    // Having nothing to copy counts as success.
    EXPECT_TRUE(QVsqlite3_copySchema(empty.handle(), fromEmpty.handle()));
    EXPECT_EQ(fromEmpty.integer("SELECT count(*) FROM sqlite_master"), 0);

    // The text primary key gives "keyed" an automatic index. SQLite stores no SQL for such an
    // index and makes it along with the table, so a copy cannot create it by a statement of its
    // own.
    TestDatabase source("CREATE TABLE entries (creator integer, number integer, amount double);"
                        "CREATE UNIQUE INDEX entriesIndex ON entries (creator, number);"
                        "CREATE TABLE keyed (k text PRIMARY KEY, v);"
                        "CREATE VIEW bigEntries AS SELECT * FROM entries WHERE amount > 100;"
                        "CREATE TRIGGER touch AFTER INSERT ON entries BEGIN DELETE FROM keyed; END;");
    TestDatabase destination;
    EXPECT_TRUE(QVsqlite3_copySchema(source.handle(), destination.handle()));
    // The inner query fixes the order by name. Had the view been copied, "view:bigEntries" would
    // stand first.
    EXPECT_EQ(destination.text("SELECT group_concat(type || ':' || name, ' ') FROM "
                               "(SELECT type, name FROM sqlite_master ORDER BY name)"),
              QStringLiteral("table:entries index:entriesIndex table:keyed index:sqlite_autoindex_keyed_1"));
}

TEST_F(SQLiteUtilities, ColumnIndexByExactName)
{
    TestDatabase db("CREATE TABLE t (creator, number, Amount, number2);");
    sqlite3_stmt *statement = nullptr;
    // The fourth column repeats the name "number", and the lookup must give the first match, 1 and
    // not 3.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT creator, number, Amount, number AS number FROM t", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    const std::vector<std::pair<const char *, qint64>> cases = {
        {"creator", 0}, {"number", 1}, {"Amount", 2}, {"amount", QVNotFound}, {"missing", QVNotFound}};
    // "Amount" is found and "amount" is not, so letter case counts.
    for (const auto &[name, index] : cases)
        EXPECT_EQ(QVsqlite3_columnIndexWithName(statement, QString::fromUtf8(name)), index) << name;
    sqlite3_finalize(statement);
    EXPECT_EQ(QVsqlite3_columnIndexWithName(nullptr, QStringLiteral("creator")), QVNotFound);
}

TEST_F(SQLiteUtilities, LogCallbackSkipsAutomaticIndexNotices)
{
    TestLogCapture log;
    // Two calls that must log nothing: the automatic index notice, and a message that is null.
    QVsqlite3_logCallback(nullptr, SQLITE_WARNING_AUTOINDEX, "automatic index on t(a)");
    QVsqlite3_logCallback(nullptr, SQLITE_BUSY, nullptr);
    EXPECT_TRUE(log.lines().isEmpty());
    // The %d must come out as written. Used as a format string, the message would read an argument
    // that was never passed.
    QVsqlite3_logCallback(nullptr, SQLITE_BUSY, "database is locked %d");
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("SQLite3 error:  5\ndatabase is locked %d")});
}

TEST_F(SQLiteUtilities, CollectIntIntGathersTwoColumns)
{
    // A NULL is gathered as 0 and not skipped, so both lists keep one entry per row and the same
    // position means the same row.
    TestDatabase db("CREATE TABLE t (creator, number); INSERT INTO t VALUES (1, 10), (2, NULL), (-3, 30);");
    TLMSQLiteIntIntLists lists;
    EXPECT_EQ(QVsqlite3_exec(db.handle(), "SELECT creator, number FROM t ORDER BY rowid",
                             TLMSQLiteExecCollectIntInt, &lists),
              SQLITE_OK);
    EXPECT_EQ(lists[0], (QList<qint64>{1, 2, -3}));
    EXPECT_EQ(lists[1], (QList<qint64>{10, 0, 30}));
}

// The reals are read with a decimal point even where the user's locale writes a decimal comma.
TEST_F(SQLiteUtilities, CollectIntIntDoubleGathersThreeColumnsUnderACommaLocale)
{
    TestCommaLocale comma;
    // Without the comma locale in force the test would pass without proving anything, so it stops
    // here.
    ASSERT_TRUE(comma.isActive()) << comma.failure().toStdString();
    // A conversion that follows the locale would stop at the point in '12.5' and give 12.
    TestDatabase db("CREATE TABLE t (a, b, c); INSERT INTO t VALUES (1, 2, '12.5'), (3, NULL, NULL);");
    TLMSQLiteIntIntDoubleLists lists;
    EXPECT_EQ(QVsqlite3_exec(db.handle(), "SELECT a, b, c FROM t ORDER BY rowid",
                             TLMSQLiteExecCollectIntIntDouble, &lists),
              SQLITE_OK);
    EXPECT_EQ(lists.first, (QList<qint64>{1, 3}));
    EXPECT_EQ(lists.second, (QList<qint64>{2, 0}));
    EXPECT_EQ(lists.third, (QList<double>{12.5, 0}));
}

// The program's connections wait for another connection's read to end instead of failing a commit
// at once. The reader lets go only once the writer is seen waiting: a commit that waits holds the
// pending lock, which keeps a third connection from starting a read.
TEST_F(SQLiteUtilities, OpenedConnectionsWaitForAReaderToLetGo)
{
    TestDatabase reader("CREATE TABLE t (a integer);");
    sqlite3 *writer = nullptr;
    // Opened through the wrapper, which is what gives this connection its patience with locks.
    ASSERT_EQ(QVsqlite3_open_v2(reader.path(), &writer, SQLITE_OPEN_READWRITE), SQLITE_OK);
    sqlite3 *probe = nullptr;
    // Opened directly and given no busy timeout, so a lock makes it fail at once. That turns it
    // into a sensor for the writer's pending lock.
    ASSERT_EQ(sqlite3_open_v2(reader.path().toUtf8().constData(), &probe, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // The SELECT takes the read lock, and the open transaction keeps it until the COMMIT below.
    reader.exec("BEGIN; SELECT count(*) FROM t;");

    // SQLite's result codes are not negative, so -1 cannot be mistaken for a finished write.
    constexpr int kRunning = -1;
    std::atomic<int> written{kRunning};
    std::thread writing([&] { written = QVsqlite3_exec(writer, "INSERT INTO t VALUES (1)"); });
    // Ends when the probe is refused, which means the writer is waiting, or when the write has
    // returned. Without the first condition a writer that gave up at once would leave the probe
    // succeeding for ever.
    while (written == kRunning &&
           sqlite3_exec(probe, "SELECT count(*) FROM t", nullptr, nullptr, nullptr) == SQLITE_OK)
        std::this_thread::yield();
    // Lets go of the read lock, after which the waiting commit can finish.
    reader.exec("COMMIT");
    // The thread uses this test's variables and the writer connection, so it has to end before the
    // result is checked and the connection closed.
    writing.join();

    EXPECT_EQ(written, SQLITE_OK);
    EXPECT_EQ(reader.integer("SELECT count(*) FROM t"), 1);
    EXPECT_EQ(QVsqlite3_close(writer), SQLITE_OK);
    sqlite3_close(probe);
}

} // namespace
