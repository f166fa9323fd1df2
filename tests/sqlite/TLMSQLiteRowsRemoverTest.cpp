#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char *schema =
    "CREATE TABLE records (creator integer, number integer, name text);"
    "CREATE INDEX recordsIdee ON records(creator,number);"
    "CREATE TABLE removedrecords (creator integer, number integer, removedDate double)";

using RowsRemover = TestErrorScopes;

// Records numbered 1 to 200 of creators 0 and 1, one of them stored twice.
void fill(const TestDatabase &db)
{
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
            "INSERT INTO records SELECT c, i, 'r' || i FROM n, (SELECT 0 AS c UNION ALL SELECT 1);"
            "INSERT INTO records VALUES (0, 7, 'again')");
}

// Removing in runs leaves the rows and tombstones that removing each record alone leaves, in the
// same order: runs cut short by a change of creator, runs longer than one statement, identifiers
// given twice or stored twice, and identifiers without a row (which still leave a tombstone).
TEST_F(RowsRemover, LeavesWhatRemovingEachAloneLeaves)
{
    const auto numbers = [](int creator, int first, int last, int step = 1) {
        std::vector<QVUIID> identifiers;
        for (int number = first; number <= last; number += step)
            identifiers.push_back(QVUIIDMake(creator, number));
        return identifiers;
    };
    const auto join = [](std::vector<QVUIID> a, const std::vector<QVUIID> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<QVUIID> alternating;
    for (int number = 1; number <= 40; ++number)
        alternating.push_back(QVUIIDMake(number % 3 == 0 ? 1 : 0, number));
    struct Case
    {
        const char *name;
        std::vector<QVUIID> removed;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", numbers(0, 5, 5)},
        {"one full run", numbers(0, 1, 64)},
        {"runs and a rest", numbers(1, 1, 200, 1)},
        {"two creators in turn", alternating},
        {"one creator, then the other", join(numbers(0, 10, 150, 2), numbers(1, 3, 90, 3))},
        {"given twice, stored twice, not stored",
         join(numbers(0, 7, 7), join(numbers(0, 1, 70), numbers(0, 190, 260)))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase alone(schema), inRuns(schema);
        fill(alone);
        fill(inRuns);
        alone.exec("BEGIN");
        for (const QVUIID &idee : c.removed)
            ASSERT_TRUE(TLMSQLiteDeleteRowAndAddTombstone(alone.handle(), "records", "removedrecords", idee));
        alone.exec("COMMIT");
        inRuns.exec("BEGIN");
        TLMSQLiteRowsRemover remover(inRuns.handle(), "records", "removedrecords");
        for (const QVUIID &idee : c.removed)
            ASSERT_TRUE(remover.remove(idee));
        ASSERT_TRUE(remover.flush());
        inRuns.exec("COMMIT");
        EXPECT_EQ(TestTableDump(inRuns.handle(), "records"), TestTableDump(alone.handle(), "records"));
        const char *tombstones = "SELECT group_concat(creator || '-' || number, ' ') FROM "
                                 "(SELECT creator, number FROM removedrecords ORDER BY rowid)";
        EXPECT_EQ(inRuns.text(tombstones), alone.text(tombstones));
        EXPECT_EQ(inRuns.integer("SELECT count(*) FROM removedrecords WHERE removedDate > 0"),
                  qint64(c.removed.size()));
    }
    EXPECT_FALSE(errors().hasActualErrors());
}

// A failed run says so: nothing is reported as removed that was not.
TEST_F(RowsRemover, AFailedRunFails)
{
    TestDatabase db("CREATE TABLE records (creator integer, number integer)");
    TLMSQLiteRowsRemover remover(db.handle(), "records", "removedrecords"); // no tombstone table
    ASSERT_TRUE(remover.remove(QVUIIDMake(0, 1)));
    EXPECT_FALSE(remover.flush());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
}

} // namespace
