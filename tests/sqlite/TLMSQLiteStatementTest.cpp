#include "sqlite/TLMSQLiteStatement.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

class Statement : public TestErrorScopes
{
protected:
    TestDatabase db{"CREATE TABLE t (a integer, b text)"};
};

TEST_F(Statement, FailuresAreNamedErrors)
{
    TLMSQLiteStatement statement;
    EXPECT_FALSE(statement.prepare(db.handle(), "INSERT INTO missing (a) VALUES (?)"));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));

    errors().removeAllErrors();
    ASSERT_TRUE(statement.prepare(db.handle(), "SELECT 1"));
    EXPECT_FALSE(statement.stepDone()); // a row where a write expected its end
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
}

// A bind that fails makes that step fail, so no row goes in with a value missing; after a reset
// the next row is bound and written afresh.
TEST_F(Statement, AFailedBindFailsOnlyItsOwnRow)
{
    TLMSQLiteStatement insert;
    ASSERT_TRUE(insert.prepare(db.handle(), "INSERT INTO t (a,b) VALUES (?,?)"));
    insert.bindInteger(1).bindText(QStringLiteral("one")).bindInteger(3); // no third parameter
    EXPECT_FALSE(insert.stepDone());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_EQ(db.integer("SELECT count(*) FROM t"), 0);

    insert.reset();
    insert.bindInteger(2).bindText(QStringLiteral("two"));
    EXPECT_TRUE(insert.stepDone());
    EXPECT_EQ(db.text("SELECT a||b FROM t"), QStringLiteral("2two"));
}

} // namespace
