// The opening indexes: a document made before they existed gets them all, a second opening changes
// nothing, and the row look-ups by identifier use them instead of scanning their tables.
#include "store/opening/TLMOpeningIndexes.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

// The plan's details, one line per step.
QString queryPlan(sqlite3 *database, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // EXPLAIN QUERY PLAN makes SQLite describe how it would run the statement without running it.
    // The readable text of each step is in result column 3.
    const QByteArray explain = QByteArray("EXPLAIN QUERY PLAN ") + sql;
    sqlite3_prepare_v2(database, explain.constData(), -1, &statement, nullptr);
    QString plan;
    while (sqlite3_step(statement) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3))) + '\n';
    sqlite3_finalize(statement);
    return plan;
}

class OpeningIndexes : public TestErrorScopes
{
};

TEST_F(OpeningIndexes, AreMadeWhenMissingAndKeptWhenPresent)
{
    TestDatabase database(TestDatabase::TemplateLayout{},
                          "DROP INDEX entriesIdee; DROP INDEX splitLineItemsEntryIdee");
    // Two indexes are dropped from the template, so the count must start two short. Indexes that
    // SQLite makes for itself would be counted too, so this also relies on the layout having none.
    ASSERT_EQ(database.integer("SELECT count(*) FROM sqlite_master WHERE type='index'"),
              qint64(TLMOpeningIndexes.size()) - 2);
    // The first pass has to restore the two dropped indexes; the second finds them all and must
    // neither fail nor add any.
    for (int opening = 0; opening < 2; ++opening) {
        ASSERT_TRUE(TLMMakeOpeningIndexes(database.handle()));
        EXPECT_EQ(database.integer("SELECT count(*) FROM sqlite_master WHERE type='index'"),
                  qint64(TLMOpeningIndexes.size()));
    }
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(OpeningIndexes, ServeLookUpsByIdentifier)
{
    TestDatabase database(TestDatabase::TemplateLayout{});
    for (const char *lookUp :
         {"SELECT rowid FROM entries WHERE creator=1 AND number=2",
          "SELECT * FROM splitlineitems WHERE entryCreator=1 AND entryNumber=2",
          "SELECT * FROM entries WHERE accountCreator=1 AND accountNumber=2 ORDER BY rowid"}) {
        const QString plan = queryPlan(database.handle(), lookUp);
        // Both halves are needed: a step such as "SCAN entries USING INDEX" names an index yet
        // still reads all of it. A statement that fails to prepare gives an empty plan, which
        // fails the first half.
        EXPECT_TRUE(plan.contains(QLatin1String("INDEX")) && !plan.contains(QLatin1String("SCAN")))
            << lookUp << ": " << qPrintable(plan);
    }
}

TEST_F(OpeningIndexes, ReportADatabaseWithoutTheirTables)
{
    TestDatabase database("CREATE TABLE unrelated (x)");
    EXPECT_FALSE(TLMMakeOpeningIndexes(database.handle()));
    EXPECT_FALSE(actual().isEmpty());
}

} // namespace
