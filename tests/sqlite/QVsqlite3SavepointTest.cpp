/*
 * Runs savepoints against a real SQLite table and checks which rows survive, whether a transaction
 * is still open and which errors were collected. The earlier tests drive the savepoint object
 * itself through release, rollback and end of scope. The later ones pass a body to the functions
 * that open a savepoint, run the body and settle the savepoint by its answer. The fixture's table
 * starts with the single value 1, and the expected rows build on that. Tests that loop over cases
 * must bring the table and the collected errors back to that start between rounds.
 */
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

class Savepoint : public TestErrorScopes
{
protected:
    // UNIQUE lets a second insert of 1 prepare well and then fail when stepped, which the failing
    // body below relies on.
    TestDatabase db{"CREATE TABLE t (a integer UNIQUE); INSERT INTO t VALUES (1);"};
};

TEST_F(Savepoint, ReleaseKeepsTheChanges)
{
    // No transaction is open here, so this outermost savepoint begins one.
    QVsqlite3Savepoint savepoint(db.handle(), "writeToSQLite3");
    ASSERT_TRUE(savepoint.isOpen());
    db.exec("INSERT INTO t VALUES (2)");
    EXPECT_TRUE(savepoint.release());
    // Releasing the outermost savepoint commits, so the connection must be back in autocommit
    // mode.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.integer("SELECT count(*) FROM t"), 2);
}

TEST_F(Savepoint, RollbackRestoresTheTableAndLeavesNoTransaction)
{
    struct Case
    {
        const char *name;
        bool explicitRollback;
    };
    // Both ways out must end alike. In the second case nothing but the destructor undoes the
    // delete.
    for (const Case c : {Case{"rollback", true}, Case{"end of scope", false}}) {
        SCOPED_TRACE(c.name);
        {
            QVsqlite3Savepoint savepoint(db.handle(), "writeToSQLite3");
            db.exec("DELETE FROM t");
            // The failed statement does not end the transaction, so the delete before it is still
            // pending and has to be undone by the savepoint.
            EXPECT_NE(QVsqlite3_exec(db.handle(), "INSERT INTO nowhere VALUES (1)"), SQLITE_OK);
            if (c.explicitRollback)
                savepoint.rollback();
        }
        // In SQLite, rolling back to a savepoint keeps that savepoint and its transaction open. It
        // takes a release as well to get here.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.text("SELECT group_concat(a) FROM t"), QStringLiteral("1"));
        // A later write on the same connection commits.
        db.exec("INSERT INTO t VALUES (9)");
        // Back to the single row 1. If 9 stayed, the next case would read "1,9" after its
        // rollback.
        db.exec("DELETE FROM t WHERE a = 9");
    }
}

TEST_F(Savepoint, NestedSavepointRollsBackOnlyItsOwnChanges)
{
    QVsqlite3Savepoint outer(db.handle(), "outer");
    db.exec("INSERT INTO t VALUES (2)");
    {
        // Never released, so the end of this block undoes the insert of 3, while the 2 written
        // under the outer savepoint stays.
        QVsqlite3Savepoint inner(db.handle(), "inner");
        db.exec("INSERT INTO t VALUES (3)");
    }
    // The inner rollback must not end the transaction, which belongs to the outer savepoint.
    EXPECT_TRUE(db.inTransaction());
    EXPECT_TRUE(outer.release());
    EXPECT_EQ(db.text("SELECT group_concat(a) FROM t ORDER BY a"), QStringLiteral("1,2"));
}

TEST_F(Savepoint, FailedSavepointIsNotOpen)
{
    // Without a connection the savepoint cannot open, and a release must then answer false instead
    // of passing for a commit.
    QVsqlite3Savepoint missing(nullptr, "writeToSQLite3");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.release());
    // The failure is said, as the writers' named error, not only answered.
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToExecDatabaseStatement")));
    // A savepoint name is part of the SQL text and cannot be bound as a parameter. The count of 1
    // below shows that the second statement in this name was not run.
    QVsqlite3Savepoint badName(db.handle(), "x; DROP TABLE t");
    EXPECT_FALSE(badName.isOpen());
    EXPECT_EQ(db.integer("SELECT count(*) FROM t"), 1);
}

// The writers' form: what a body's answer leaves in the table, and where its errors are collected.
TEST_F(Savepoint, WritersRunTheirStatementsInOneSavepoint)
{
    // The first form calls the plain function. The other two call the writer function and differ
    // in the error scope they pass.
    enum Form { plain, ownScope, callersScope };
    struct Case
    {
        const char *name;
        Form form;
        bool database;
        // False sends the body on to a second insert that fails; true ends it after the first.
        bool bodyAnswer;
        const char *rows; // the table afterwards
        bool bodyRun;
        const char *error;     // the error collected, if any
        bool inInvisibleScope; // the error stands in an invisible scope of the writer's own
    };
    const Case cases[] = {
        {"a body that answers true is kept", ownScope, true, true, "1,2", true, nullptr, false},
        {"a failing body is undone; errors in the writer's own scope", ownScope, true, false, "1", true,
         "unableToStepDatabaseStatement", true},
        {"a failing body is undone; errors in the caller's scope", callersScope, true, false, "1", true,
         "unableToStepDatabaseStatement", false},
        {"a writer given no database answers false at once", ownScope, false, true, "1", false, nullptr,
         false},
        {"a savepoint without a database says so", plain, false, true, "1", false,
         "unableToExecDatabaseStatement", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one error collection, and the check for exactly one error below would
        // otherwise count those of earlier rounds.
        errors().removeAllErrors();
        bool bodyRun = false;
        // The insert of 2 succeeds in either case, so a missing rollback would show as "1,2" where
        // "1" is expected.
        const auto body = [&] {
            bodyRun = true;
            db.exec("INSERT INTO t VALUES (2)");
            if (c.bodyAnswer)
                return true;
            TLMSQLiteStatement duplicate; // a value the table holds already
            // The prepare succeeds and the step breaks the UNIQUE constraint, hence the step error
            // in the table of cases.
            return duplicate.prepare(db.handle(), "INSERT INTO t VALUES (1)") && duplicate.stepDone();
        };
        sqlite3 *database = c.database ? db.handle() : nullptr;
        const bool answer =
            c.form == plain
                ? QVsqlite3RunInSavepoint(database, "writeToSQLite3", body)
                : QVsqlite3RunWriterInSavepoint(
                      database, "writeToSQLite3",
                      c.form == ownScope ? QVsqlite3ErrorScope::own : QVsqlite3ErrorScope::callers, body);
        // Without a database the body does not run, so the answer is false even where bodyAnswer
        // is true.
        EXPECT_EQ(answer, c.bodyRun && c.bodyAnswer);
        EXPECT_EQ(bodyRun, c.bodyRun);
        EXPECT_EQ(db.text("SELECT group_concat(a) FROM t"), QString::fromLatin1(c.rows));
        EXPECT_FALSE(db.inTransaction());
        if (!c.error) {
            EXPECT_FALSE(errors().hasActualErrors());
        } else {
            EXPECT_TRUE(errors().containsErrorNamed(QString::fromLatin1(c.error)));
            // Asserted, not expected, because the next line takes the first element of the list.
            ASSERT_EQ(errors().errors().size(), 1);
            EXPECT_EQ(errors().errors().first()->isInvisibleScope(), c.inInvisibleScope);
        }
        // The first case commits its 2. Left in place, it would make the next body's first insert
        // break the UNIQUE constraint.
        db.exec("DELETE FROM t WHERE a <> 1");
    }
}

// Another connection's read keeps a commit from taking its lock. The release that would commit
// fails; the whole transaction must end with it, or later writes on the connection would answer
// true inside a transaction that is never committed and be lost when the connection closes.
TEST_F(Savepoint, ACommitThatCannotTakeItsLockEndsTheTransaction)
{
    struct Case
    {
        const char *name;
        bool nested; // the writer's savepoint stands inside another writer's
    };
    for (const Case c : {Case{"the writer began the transaction", false},
                         Case{"an enclosing writer began the transaction", true}}) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        // Each case has a database file of its own, which a second connection can open by its
        // path.
        TestDatabase file{"CREATE TABLE t (a integer); INSERT INTO t VALUES (1);"};
        sqlite3 *reader = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.path().toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        // A plain BEGIN takes no lock yet. It is the SELECT that takes the read lock, which then
        // lasts until the reader's COMMIT.
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr),
                  SQLITE_OK);

        // Returns a body for the given value. The value is captured by copy because the body runs
        // after this call has returned.
        const auto insert = [&](int value) {
            return [&file, value] {
                TLMSQLiteStatement statement;
                return statement.prepare(file.handle(), "INSERT INTO t VALUES (?)") &&
                       statement.bindInteger(value).stepDone();
            };
        };
        // In the nested case releasing "inner" only hands its changes to "outer", so no commit is
        // tried until "outer" is released.
        const bool answer =
            c.nested ? QVsqlite3RunInSavepoint(
                           file.handle(), "outer",
                           [&] { return QVsqlite3RunInSavepoint(file.handle(), "inner", insert(2)); })
                     : QVsqlite3RunInSavepoint(file.handle(), "writeToSQLite3", insert(2));
        // The body itself succeeded; the false comes from the failed release.
        EXPECT_FALSE(answer);
        EXPECT_FALSE(file.inTransaction());
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToExecDatabaseStatement")));

        ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(reader);
        EXPECT_TRUE(QVsqlite3RunInSavepoint(file.handle(), "writeToSQLite3", insert(3)));
        // Reopening shows what reached the file: the 2 of the failed commit is gone, and the 3
        // written afterwards is there.
        file.reopen();
        EXPECT_EQ(file.text("SELECT group_concat(a) FROM t"), QStringLiteral("1,3"));
    }
}

} // namespace
