#include "sqlite/TLMSQLiteStatement.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>

#include <functional>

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
    statement.reset(); // nothing to reset, and no crash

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

// A row bound short of the statement's parameters is not written: not with the value the row
// before left behind, not with NULL. A deliberate NULL (bindTextOrNull, bindBlob) counts as bound.
TEST_F(Statement, ARowBoundShortIsNotWritten)
{
    struct Case
    {
        const char *name;
        bool resetFirst; // a full row written and reset before the short one
        std::function<void(TLMSQLiteStatement &)> bind;
        bool written;
    };
    const Case cases[] = {
        {"one value short after a reset", true, [](TLMSQLiteStatement &s) { s.bindInteger(2); }, false},
        {"one value short since the prepare", false, [](TLMSQLiteStatement &s) { s.bindInteger(2); }, false},
        {"nothing bound after a reset", true, [](TLMSQLiteStatement &) {}, false},
        {"a null text binds NULL on purpose", true,
         [](TLMSQLiteStatement &s) { s.bindInteger(2).bindTextOrNull(QString()); }, true},
        {"a null blob binds NULL on purpose", false,
         [](TLMSQLiteStatement &s) { s.bindInteger(2).bindBlob(QByteArray()); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        db.exec("DELETE FROM t");
        TLMSQLiteStatement insert;
        ASSERT_TRUE(insert.prepare(db.handle(), "INSERT INTO t (a,b) VALUES (?,?)"));
        if (c.resetFirst) {
            ASSERT_TRUE(insert.bindInteger(1).bindText(QStringLiteral("one")).stepDone());
            insert.reset();
        }
        const QString before = TestTableDump(db.handle(), "t");
        c.bind(insert);
        EXPECT_EQ(insert.stepDone(), c.written);
        EXPECT_EQ(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")), !c.written);
        if (c.written)
            EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE a=2 AND b IS NULL"), QStringLiteral("1"));
        else
            EXPECT_EQ(TestTableDump(db.handle(), "t"), before);
    }
}

// The values of the row before are cleared on reset, so that even a step through the raw handle
// writes none of them.
TEST_F(Statement, ResetClearsTheValuesOfTheRowBefore)
{
    TLMSQLiteStatement insert;
    ASSERT_TRUE(insert.prepare(db.handle(), "INSERT INTO t (a,b) VALUES (?,?)"));
    ASSERT_TRUE(insert.bindInteger(1).bindText(QStringLiteral("one")).stepDone());
    insert.reset();
    ASSERT_EQ(sqlite3_step(insert.handle()), SQLITE_DONE);
    EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE a IS NULL AND b IS NULL"), QStringLiteral("1"));
}

} // namespace
