// Columns that join the layout at the same data version are added when a document opens.

#include "store/opening/TLMOpeningColumns.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

int pairSecretColumns(sqlite3 *database)
{
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(database,
                       "SELECT count(*) FROM pragma_table_info('synceddocuments') WHERE name='pairSecret'",
                       -1, &select, nullptr);
    const int count = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int(select, 0) : -1;
    sqlite3_finalize(select);
    return count;
}

TEST(OpeningColumns, AreAddedOnceToADocumentThatLacksThemKeepingItsRows)
{
    sqlite3 *database = nullptr;
    sqlite3_open(":memory:", &database);
    sqlite3_exec(database,
                 "CREATE TABLE synceddocuments (documentID BLOB, syncedDate integer);"
                 "INSERT INTO synceddocuments VALUES (x'01', 5);",
                 nullptr, nullptr, nullptr);
    EXPECT_EQ(pairSecretColumns(database), 0);
    EXPECT_TRUE(TLMMakeOpeningColumns(database));
    // A bare ALTER TABLE ADD COLUMN would fail here on the duplicate name, so a repeated opening
    // must still report success and leave one column.
    EXPECT_TRUE(TLMMakeOpeningColumns(database));
    EXPECT_EQ(pairSecretColumns(database), 1);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(database, "SELECT syncedDate, pairSecret IS NULL FROM synceddocuments", -1, &select,
                       nullptr);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(select, 0), 5);
    // The row was inserted before the column existed, so it has to read as NULL there.
    EXPECT_EQ(sqlite3_column_int(select, 1), 1);
    sqlite3_finalize(select);
    sqlite3_close(database);
}

TEST(OpeningColumns, FailWhenTheTableIsMissing)
{
    sqlite3 *database = nullptr;
    sqlite3_open(":memory:", &database);
    EXPECT_FALSE(TLMMakeOpeningColumns(database));
    sqlite3_close(database);
}

} // namespace
