/*
 * Runs one SQL statement on a connection with a main and an attached database and compares the
 * tables recorded as written with those expected. The recorder is started on a list of schemas
 * before the statement and asked for each schema afterwards, so the statement has to run between
 * the two.
 */
#include "sync/TLMMergeWrittenTables.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

namespace {

// Three tables in each of two files, with rows and an index each, then one statement; the tables
// each file names as written afterwards.
struct WriteCase
{
    const char *name;
    const char *sql;
    // Sorted names joined by commas, as writtenIn gives them; empty when the statement wrote
    // nothing there.
    const char *mainTables;
    const char *attachedTables;
};

class WrittenTables : public testing::TestWithParam<WriteCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
        exec("ATTACH ':memory:' AS syncDatabase");
        for (const char *schema : {"main", "syncDatabase"}) {
            for (const char *table : {"a", "b", "c"}) {
                // The index is named after its table, ax on a for example, which the case that
                // drops syncDatabase.bx relies on.
                exec(QByteArray("CREATE TABLE ") + schema + "." + table + "(x); INSERT INTO " + schema + "." +
                     table + " VALUES (1),(2); CREATE INDEX " + schema + "." + table + "x ON " + table +
                     "(x)");
            }
        }
    }
    void TearDown() override { sqlite3_close(database); }

    void exec(const QByteArray &sql) const
    {
        ASSERT_EQ(sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql.constData() << ": " << sqlite3_errmsg(database);
    }

    // Turns the three possible answers into text: a failed call, a result without a set, meaning
    // that the whole file must be checked, or the set itself.
    static QByteArray writtenIn(const TLMMergeWrittenTables &written, const QByteArray &schema)
    {
        std::optional<QSet<QByteArray>> tables;
        if (!written.tablesWrittenIn(schema, tables))
            return "failed";
        if (!tables)
            return "whole file";
        QList<QByteArray> sorted = tables->values();
        // QSet has no fixed order, so the names are sorted before they are compared.
        std::sort(sorted.begin(), sorted.end());
        return sorted.join(',');
    }

    sqlite3 *database = nullptr;
};

TEST_P(WrittenTables, AreTheOnesTheStatementWrote)
{
    TLMMergeWrittenTables written(database);
    ASSERT_TRUE(written.start({"main", "syncDatabase"}));
    exec(GetParam().sql);
    EXPECT_EQ(writtenIn(written, "main"), GetParam().mainTables);
    EXPECT_EQ(writtenIn(written, "syncDatabase"), GetParam().attachedTables);
}

// Names come back as the table was declared, so an insert into A is expected as a, and changes of
// the schema also count as a write to sqlite_master.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenTables,
    testing::Values(
        WriteCase{"aReadWritesNothing", "SELECT * FROM a, syncDatabase.b", "", ""},
        WriteCase{"anUpdateOfNoRowWritesNothing", "UPDATE a SET x=3 WHERE x=9", "", ""},
        WriteCase{"anInsert", "INSERT INTO A VALUES (3)", "a", ""},
        WriteCase{"anUpdateOfTheAttachedFile", "UPDATE syncDatabase.b SET x=x+1", "", "b"},
        WriteCase{"aTableEmptiedAtOnce", "DELETE FROM c", "c", ""},
        WriteCase{"aRowRemoved", "DELETE FROM syncDatabase.c WHERE x=1", "", "c"},
        WriteCase{"anIndexMade", "CREATE INDEX ax2 ON a(x)", "a,sqlite_master", ""},
        WriteCase{"anIndexDropped", "DROP INDEX syncDatabase.bx", "", "b,sqlite_master"},
        WriteCase{"aColumnAdded", "ALTER TABLE syncDatabase.c ADD COLUMN y", "", "c,sqlite_master"},
        WriteCase{"twoFilesAtOnce",
                  "INSERT INTO b SELECT x FROM syncDatabase.a; UPDATE syncDatabase.a SET x=0", "b", "a"}),
    [](const auto &info) { return info.param.name; });

TEST_F(WrittenTables, AFileNotWatchedIsCheckedWhole)
{
    TLMMergeWrittenTables written(database);
    ASSERT_TRUE(written.start({"main"}));
    EXPECT_EQ(writtenIn(written, "syncDatabase"), "whole file");
}

} // namespace
