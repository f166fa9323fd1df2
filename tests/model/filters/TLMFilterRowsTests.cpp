/*
 * Checks how a smart folder is stored in SQLite and read back: one row in filters, rows for its
 * groups and conditions in two child tables, and on some removals a row in removedfilters. The
 * fixture builds an account and a filter in memory and stores neither, so each test writes what it
 * needs, then looks at the tables through SQL or reads filters back with load(). The failure tests
 * break a statement or hide a table and expect unchanged rows or no filter.
 */
#include "model/accounts/TLMAccount.h"
#include "model/filters/TLMFilter.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

const QDateTime kFilterRowsNow(QDate(2001, 1, 2), QTime(0, 0),
                               Qt::UTC); // 86400 seconds after the reference date

// A smart folder of an account with two groups, written into a document made from the template.
class FilterRows : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // Bases are constructed before members, so document does not exist yet here. The base may keep
    // the reference but must not use it in its constructor.
    FilterRows() : TestDocumentQueries(document) {}

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        account.setIdee(QVUIIDMake(1, 2));
        filter = makeFilter(QVUIIDMake(0, 100), &account);
    }

    // The two groups differ in logic and qualifier: group 1 gets 0 and 1, group 2 gets 1 and 0, so
    // swapped values show in a comparison. A null owner makes a filter of no account.
    static std::shared_ptr<TLMFilter> makeFilter(const QVUIID &idee, TLMAccount *owner)
    {
        auto made = std::make_shared<TLMFilter>();
        made->setIdee(idee);
        made->setName(QStringLiteral("Groceries"));
        made->setAccount(owner);
        made->setModifiedDate(50.5);
        for (int g = 1; g <= 2; ++g) {
            auto group = std::make_shared<TLMFilterConditionGroup>();
            // The filter's number becomes the group's creator: filter 300 has groups 300/1 and
            // 300/2. The removal test relies on this when it looks for conditions by
            // conditiongroupCreator=300.
            group->setIdee(QVUIIDMake(idee.number, g));
            group->setLogic(g - 1);
            group->setQualifier(2 - g);
            group->addConditionWithCategory(0, 1, 6, QStringLiteral("g%1 first").arg(g));
            // Empty but not null: it must be stored as text, which the typeof check on category 90
            // verifies.
            group->addConditionWithCategory(90, 0, 150, QStringLiteral(""));
            group->addConditionWithCategory(2, 1, 3, QStringLiteral("g%1 last").arg(g));
            made->addConditionGroup(group);
        }
        return made;
    }

    QString tables() const
    {
        return TestTableDump(db(), "filters") + TestTableDump(db(), "filterconditiongroups") +
               TestTableDump(db(), "filterconditions") + TestTableDump(db(), "removedfilters");
    }

    // The filters a query of `filters` finds, read back whole (null for one that could not be).
    QList<std::shared_ptr<TLMFilter>> load(const char *where) const
    {
        const QByteArray sql =
            QByteArray("SELECT ") + TLMFilter::SQLite3ColumnList + " FROM filters " + where;
        sqlite3_stmt *statement = nullptr;
        // ASSERT cannot stand in a function that returns a value. If preparing fails, the
        // statement stays null: sqlite3_step then answers SQLITE_MISUSE, the loop is skipped, and
        // finalizing null does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        QList<std::shared_ptr<TLMFilter>> read;
        while (sqlite3_step(statement) == SQLITE_ROW)
            read.append(TLMFilter::filterWithSQLite3(statement));
        sqlite3_finalize(statement);
        return read;
    }

    // Members are constructed in this order and destroyed in reverse: the clock is set before the
    // document is made, and the account, whose bare address the filter gets, goes after this
    // filter pointer.
    TestClock clock{kFilterRowsNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    std::shared_ptr<TLMFilter> filter;
};

TEST_F(FilterRows, AFilterReadsBackWithItsGroupsAndConditionsInOrder)
{
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    // The date is still the 50.5 of makeFilter: a plain write does not stamp the current time,
    // unlike updateModifiedDateWithSQLite3.
    EXPECT_EQ(text("SELECT name||','||creator||','||number||','||accountCreator||','||accountNumber||','||"
                   "modifiedDate FROM filters"),
              QStringLiteral("Groceries,0,100,1,2,50.5"));
    EXPECT_EQ(text("SELECT typeof(data) FROM filterconditions WHERE category=90"), QStringLiteral("text"));
    const auto read = load("WHERE accountCreator=1 AND accountNumber=2");
    ASSERT_EQ(read.size(), 1);
    ASSERT_NE(read.first(), nullptr);
    // The owner sets the account of a filter read back.
    EXPECT_EQ(read.first()->account(), nullptr);
    // The dictionary holds the account's idee, so the comparison below would fail while the
    // account is null.
    read.first()->setAccount(&account);
    EXPECT_EQ(read.first()->asDictionary(), filter->asDictionary());
    EXPECT_EQ(TLMFilter::filterWithSQLite3(nullptr), nullptr);
    EXPECT_TRUE(TLMFilter::SQLite3ToFilterDictionary(nullptr).isEmpty());

    // A NULL name or data reads as the empty text.
    document.file().exec("UPDATE filters SET name=NULL; UPDATE filterconditions SET data=NULL");
    const auto nulls = load("");
    ASSERT_NE(nulls.value(0), nullptr);
    EXPECT_EQ(nulls.first()->name(), QStringLiteral(""));
    EXPECT_EQ(nulls.first()->conditionGroups().first()->conditions().first()->data(), QStringLiteral(""));
    EXPECT_FALSE(errors().hasActualErrors());
}

// A second write must delete stored rows that the filter no longer has: group 1 with its three
// conditions, and the first condition of group 2.
TEST_F(FilterRows, RewritingReplacesTheGroupsAndLeavesNoOrphans)
{
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    filter->setName(QStringLiteral("Food"));
    filter->conditionGroups().removeFirst();
    filter->conditionGroups().first()->removeConditionAtIndex(0);
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    EXPECT_EQ(text("SELECT count(*)||','||name FROM filters"), QStringLiteral("1,Food"));
    EXPECT_EQ(text("SELECT group_concat(filterNumber||':'||number, ' ') FROM filterconditiongroups"),
              QStringLiteral("100:2"));
    EXPECT_EQ(text("SELECT group_concat(conditiongroupNumber||':'||category, ' ') FROM filterconditions"),
              QStringLiteral("2:90 2:2"));

    // Without groups only the filter's row stays.
    filter->conditionGroups().clear();
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM filterconditiongroups") +
                  integer("SELECT count(*) FROM filterconditions"),
              0);
    EXPECT_EQ(integer("SELECT count(*) FROM filters"), 1);
}

// A filter without an account is stored with accountCreator 2147483647 and accountNumber 0, so a
// plain comparison finds it. The filter of account 1/2 must stay out of the result.
TEST_F(FilterRows, ADocumentWideSmartFolderIsFoundByTheDocumentsQuery)
{
    const auto documentWide = makeFilter(QVUIIDMake(0, 200), nullptr);
    ASSERT_TRUE(documentWide->writeToSQLite3(db()));
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    EXPECT_EQ(text("SELECT accountCreator||','||accountNumber FROM filters WHERE number=200"),
              QStringLiteral("2147483647,0"));
    const auto read = load("WHERE accountCreator=2147483647");
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first()->idee(), QVUIIDMake(0, 200));
}

// Style 0 deletes the rows and leaves nothing in removedfilters; the default style adds a
// tombstone with the idee and the clock's time. Both must take the group and condition rows along.
TEST_F(FilterRows, RemovingDeletesEveryRowAndTombstonesByStyle)
{
    const auto other = makeFilter(QVUIIDMake(0, 300), &account);
    ASSERT_TRUE(other->writeToSQLite3(db()));
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    ASSERT_TRUE(TLMFilter::removeFilterIdee(other->idee(), db(), 0));
    EXPECT_EQ(integer("SELECT count(*) FROM removedfilters"), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM filterconditions WHERE conditiongroupCreator=300"), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM filterconditiongroups WHERE filterNumber=300"), 0);

    ASSERT_TRUE(filter->removeFromSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM filters") +
                  integer("SELECT count(*) FROM filterconditiongroups") +
                  integer("SELECT count(*) FROM filterconditions"),
              0);
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate) FROM removedfilters"),
              QStringLiteral("0-100@86400.0"));
    EXPECT_FALSE(TLMFilter::removeFilterIdee(filter->idee(), nullptr, 1));
}

// The stored name is changed behind the filter's back, so a touch that wrote the whole filter
// would bring Groceries back.
TEST_F(FilterRows, TouchingStoresOnlyTheModificationTime)
{
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    document.file().exec("UPDATE filters SET name='changed elsewhere'");
    ASSERT_TRUE(filter->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(filter->modifiedDate(), 86400.0);
    EXPECT_EQ(text("SELECT name||','||modifiedDate FROM filters"),
              QStringLiteral("changed elsewhere,86400.0"));

    // With no row to touch, the filter is written whole, so its two group rows appear as well.
    const auto unstored = makeFilter(QVUIIDMake(0, 400), nullptr);
    ASSERT_TRUE(unstored->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM filterconditiongroups WHERE filterNumber=400"), 2);
    EXPECT_FALSE(filter->writeToSQLite3(nullptr));
    EXPECT_FALSE(filter->updateModifiedDateWithSQLite3(nullptr));
    EXPECT_FALSE(filter->removeFromSQLite3(nullptr));
}

// A trigger makes one kind of statement fail inside a writer: the four tables come out as they went
// in, no transaction stays open, the error is named, and the same write commits once the trigger is gone.
TEST_F(FilterRows, AFailedWriteLeavesTheTablesAsTheyWere)
{
    // When a case runs, stored has a row and fresh has none, so one drives the writers through
    // their update path and the other through their insert path.
    const auto stored = makeFilter(QVUIIDMake(0, 500), &account);
    const auto fresh = makeFilter(QVUIIDMake(0, 600), nullptr);
    struct Case
    {
        const char *failing; // the trigger's event
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"INSERT ON filters", [&] { return fresh->writeToSQLite3(db()); }},
        {"UPDATE ON filters", [&] { return stored->writeToSQLite3(db()); }},
        {"DELETE ON filterconditiongroups", [&] { return stored->writeToSQLite3(db()); }},
        {"INSERT ON filterconditiongroups", [&] { return stored->writeToSQLite3(db()); }},
        {"DELETE ON filterconditions", [&] { return stored->writeToSQLite3(db()); }},
        {"INSERT ON filterconditions", [&] { return fresh->writeToSQLite3(db()); }},
        {"UPDATE ON filters", [&] { return stored->updateModifiedDateWithSQLite3(db()); }},
        {"INSERT ON filterconditions", [&] { return fresh->updateModifiedDateWithSQLite3(db()); }},
        {"DELETE ON filters", [&] { return stored->removeFromSQLite3(db()); }},
        {"DELETE ON filterconditiongroups", [&] { return stored->removeFromSQLite3(db()); }},
        {"DELETE ON filterconditions", [&] { return stored->removeFromSQLite3(db(), 0); }},
        {"INSERT ON removedfilters", [&] { return stored->removeFromSQLite3(db()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // The previous case ended with a successful write, so the tables are emptied and the same
        // filter stored again. That must happen before the trigger exists, or the setup itself
        // could fail.
        document.file().exec("DELETE FROM filters; DELETE FROM filterconditiongroups; "
                             "DELETE FROM filterconditions; DELETE FROM removedfilters");
        stored->setName(QStringLiteral("Groceries"));
        stored->setModifiedDate(50.5);
        ASSERT_TRUE(stored->writeToSQLite3(db()));
        errors().removeAllErrors();
        const QString before = tables();
        // So that the write changes the rows once it succeeds.
        stored->setName(QStringLiteral("renamed"));
        // Read here rather than taken as 50.5: the case that touches fresh ends by giving it the
        // clock's time, and fresh is not reset. A failed touch must leave the old date in the
        // object.
        const double storedTime = stored->modifiedDate(), freshTime = fresh->modifiedDate();
        // RAISE(ABORT) undoes the one statement but leaves the surrounding transaction open, so
        // what the write did before it is undone only if the writer rolls back.
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(document.file().inTransaction());
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_EQ(stored->modifiedDate(), storedTime);
        EXPECT_EQ(fresh->modifiedDate(), freshTime);
        document.file().exec("DROP TRIGGER fail");
        EXPECT_TRUE(c.write());
        EXPECT_NE(tables(), before);
    }
}

// Refuses savepoint operations and lets other actions pass. SQLite asks an authorizer while it
// compiles a statement, so a refused SAVEPOINT never runs.
int denySavepoints(void *, int action, const char *, const char *, const char *, const char *)
{
    return action == SQLITE_SAVEPOINT ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(FilterRows, ARemovalWhoseSavepointFailsAnswersNo)
{
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    const QString before = tables();
    sqlite3_set_authorizer(db(), denySavepoints, nullptr);
    EXPECT_FALSE(filter->removeFromSQLite3(db()));
    sqlite3_set_authorizer(db(), nullptr, nullptr);
    EXPECT_EQ(tables(), before);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToExecDatabaseStatement")));
    EXPECT_TRUE(filter->removeFromSQLite3(db()));
}

// A smart folder whose groups or conditions cannot all be read is not made: its next write would
// store it without them.
TEST_F(FilterRows, AFilterThatCannotBeReadWholeIsNotMade)
{
    ASSERT_TRUE(filter->writeToSQLite3(db()));
    for (const char *table : {"filterconditions", "filterconditiongroups"}) {
        SCOPED_TRACE(table);
        errors().removeAllErrors();
        // Renaming the table makes its queries fail while the row in filters stays readable, so
        // load() finds one row and gets null for it.
        document.file().exec((QByteArray("ALTER TABLE ") + table + " RENAME TO hidden").constData());
        const auto read = load("");
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first(), nullptr);
        // Prepared before, a cached statement fails at its step instead.
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")) ||
                    errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        document.file().exec((QByteArray("ALTER TABLE hidden RENAME TO ") + table).constData());
    }
    ASSERT_NE(load("").value(0), nullptr);
}

} // namespace
