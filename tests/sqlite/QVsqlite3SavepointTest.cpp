#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/QVsqlite3.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

class Savepoint : public TestErrorScopes
{
protected:
    TestDatabase db{"CREATE TABLE t (a integer UNIQUE); INSERT INTO t VALUES (1);"};
};

TEST_F(Savepoint, ReleaseKeepsTheChanges)
{
    QVsqlite3Savepoint savepoint(db.handle(), "writeToSQLite3");
    ASSERT_TRUE(savepoint.isOpen());
    db.exec("INSERT INTO t VALUES (2)");
    EXPECT_TRUE(savepoint.release());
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
    for (const Case c : {Case{"rollback", true}, Case{"end of scope", false}}) {
        SCOPED_TRACE(c.name);
        {
            QVsqlite3Savepoint savepoint(db.handle(), "writeToSQLite3");
            db.exec("DELETE FROM t");
            EXPECT_NE(QVsqlite3_exec(db.handle(), "INSERT INTO nowhere VALUES (1)"), SQLITE_OK);
            if (c.explicitRollback)
                savepoint.rollback();
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.text("SELECT group_concat(a) FROM t"), QStringLiteral("1"));
        // A later write on the same connection commits.
        db.exec("INSERT INTO t VALUES (9)");
        db.exec("DELETE FROM t WHERE a = 9");
    }
}

TEST_F(Savepoint, NestedSavepointRollsBackOnlyItsOwnChanges)
{
    QVsqlite3Savepoint outer(db.handle(), "outer");
    db.exec("INSERT INTO t VALUES (2)");
    {
        QVsqlite3Savepoint inner(db.handle(), "inner");
        db.exec("INSERT INTO t VALUES (3)");
    }
    EXPECT_TRUE(db.inTransaction());
    EXPECT_TRUE(outer.release());
    EXPECT_EQ(db.text("SELECT group_concat(a) FROM t ORDER BY a"), QStringLiteral("1,2"));
}

TEST_F(Savepoint, FailedSavepointIsNotOpen)
{
    QVsqlite3Savepoint missing(nullptr, "writeToSQLite3");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.release());
    // The failure is said, as the writers' named error, not only answered.
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToExecDatabaseStatement")));
    QVsqlite3Savepoint badName(db.handle(), "x; DROP TABLE t");
    EXPECT_FALSE(badName.isOpen());
    EXPECT_EQ(db.integer("SELECT count(*) FROM t"), 1);
}

} // namespace
