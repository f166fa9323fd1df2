/*
 * Checks how a tree of categories is written to, touched in, removed from and read back from the
 * categories table, with removals recorded in removedcategories. Tests build trees in memory or
 * insert rows by SQL, call one of the writers or the loader, and then compare table contents,
 * error names and log lines. Rows point to their parents by creator and number, so the reading
 * tests feed in loops, duplicates and very deep chains. The writing tests require each write to
 * take effect as a whole or not at all.
 */
#include "model/entries/TLMAccountEntryCategory.h"

#include "support/TestCategories.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

using Category = TLMAccountEntryCategory;

QVariantMap categoryRowDictionary(const QString &name, int number, const QVariantList &children = {})
{
    return TestCategoryDictionary(name, number, children);
}

// The template database and the tree Auto > Fuel > Diesel, Auto > Insurance.
class CategoryRows : public TestErrorScopes
{
protected:
    // Dumps both tables into one string, so that a single comparison also catches a tombstone left
    // behind by a failed removal.
    QString tables() const
    {
        return TestTableDump(db.handle(), "categories") + TestTableDump(db.handle(), "removedcategories");
    }
    // The top-level categories as the document loads them.
    TLMAccountEntryCategoryList load() const
    {
        // A parentCreator of 2147483647 marks a category with no parent. The query selects these
        // alone; categoryWithSQLite3 reads the descendants of each itself.
        const QByteArray sql = QByteArray("SELECT ") + Category::SQLite3ColumnList +
                               " FROM categories WHERE parentCreator=2147483647";
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        TLMAccountEntryCategoryList result;
        while (sqlite3_step(statement) == SQLITE_ROW)
            result.append(Category::categoryWithSQLite3(statement));
        sqlite3_finalize(statement);
        return result;
    }

    // This moment is one day after the start of 2001 in UTC, so times stamped during a test are
    // stored as 86400.0 seconds.
    TestClock clock{QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)};
    TestDatabase db{TestDatabase::TemplateLayout{}};
    std::shared_ptr<Category> tree = std::make_shared<Category>(
        categoryRowDictionary(QStringLiteral("Auto"), 1,
                              {categoryRowDictionary(QStringLiteral("Fuel"), 2,
                                                     {categoryRowDictionary(QStringLiteral("Diesel"), 3)}),
                               categoryRowDictionary(QStringLiteral("Insurance"), 4)}));
};

TEST_F(CategoryRows, WrittenTreeLoadsBack)
{
    ASSERT_TRUE(tree->writeToSQLite3(db.handle()));
    // Row order shows that a parent is inserted before its children and each branch is finished
    // before the next: Diesel, under Fuel (0/2), comes before Insurance, under Auto (0/1).
    EXPECT_EQ(db.text("SELECT group_concat(name||':'||parentCreator||'/'||parentNumber, ' ') FROM "
                      "(SELECT * FROM categories ORDER BY rowid)"),
              QStringLiteral("Auto:2147483647/0 Fuel:0/1 Diesel:0/2 Insurance:0/1"));
    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first()->asDictionary(), tree->asDictionary());
    EXPECT_EQ(loaded.first()->childWithFullName(QStringLiteral("auto:fuel:diesel"))->idee(),
              QVUIIDMake(0, 3));

    // Rows are matched by identifier, not by name, so a renamed category updates its row and the
    // count stays at 4.
    tree->children().first()->setName(QStringLiteral("Gas"));
    ASSERT_TRUE(tree->writeToSQLite3(db.handle()));
    EXPECT_EQ(db.integer("SELECT count(*) FROM categories"), 4);
    EXPECT_EQ(db.text("SELECT name FROM categories WHERE number=2"), QStringLiteral("Gas"));
    EXPECT_EQ(Category::categoryWithSQLite3(nullptr), nullptr);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(CategoryRows, TouchingWritesOnlyTheTimeOrTheWholeSubtree)
{
    // Nothing is stored yet, so touching has no row to update and writes all four categories
    // instead.
    ASSERT_TRUE(tree->updateModifiedDateWithSQLite3(db.handle()));
    EXPECT_EQ(db.integer("SELECT count(*) FROM categories"), 4);
    // The table is made to differ from memory. Touching must then change the time of row 1 alone:
    // its name stays 'elsewhere', which a full write would have put back to 'Auto', and Fuel keeps
    // the time 1.
    db.exec("UPDATE categories SET name='elsewhere' WHERE number=1; UPDATE categories SET modifiedDate=1");
    ASSERT_TRUE(tree->updateModifiedDateWithSQLite3(db.handle()));
    EXPECT_EQ(
        db.text("SELECT group_concat(name||'@'||modifiedDate, ' ') FROM categories WHERE number IN (1,2)"),
        QStringLiteral("elsewhere@86400.0 Fuel@1.0"));
}

TEST_F(CategoryRows, RemovingASubtreeLeavesTombstonesDeepestFirst)
{
    ASSERT_TRUE(tree->writeToSQLite3(db.handle()));
    const auto fuel = tree->children().first();
    const auto chain = std::make_shared<Category>(
        categoryRowDictionary(QStringLiteral("Home"), 5,
                              {categoryRowDictionary(QStringLiteral("Repairs"), 6,
                                                     {categoryRowDictionary(QStringLiteral("Roof"), 7)})}));
    ASSERT_TRUE(chain->writeToSQLite3(db.handle()));
    ASSERT_TRUE(chain->removeFromSQLite3(db.handle()));
    EXPECT_EQ(db.integer("SELECT count(*) FROM categories"), 4);
    // Tombstones follow the order of removal, from Roof (7) up to Home (5), so no row is deleted
    // while its children still point to it. The four rows of the other tree remain.
    EXPECT_EQ(db.text("SELECT group_concat(number||'@'||removedDate, ' ') FROM "
                      "(SELECT * FROM removedcategories ORDER BY rowid)"),
              QStringLiteral("7@86400.0 6@86400.0 5@86400.0"));
    // Removal affects the tables; the tree in memory keeps its children.
    EXPECT_EQ(chain->children().size(), 1);
}

// A row naming its own descendant as parent must not send the reader round for ever.
TEST_F(CategoryRows, ALoopInTheTableIsReadOnce)
{
    // 'Loop' has the same identifier as 'Top', 0/1, and names 'Middle' as its parent. Reading goes
    // from Top to Middle and stops there, as 0/1 has been read already, which leaves one
    // descendant.
    db.exec("INSERT INTO categories (name,creator,number,parentCreator,parentNumber) VALUES "
            "('Top',0,1,2147483647,0),('Middle',0,2,0,1),('Loop',0,1,0,2)");
    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first()->allChildren().size(), 1);
}

// A damaged or badly merged table can hold one identifier in several rows. Two rows on each of
// twenty levels, each pair naming the one above as parent, would make two to the twentieth
// categories if every row were followed: each identifier is read once, the first row of it met.
TEST_F(CategoryRows, AnIdentifierInSeveralRowsIsReadOnce)
{
    QByteArray rows = "('Top',0,1,2147483647,0)";
    for (int level = 2; level <= 21; ++level) {
        // Both copies take the level as their number and the level above as their parent; level 2
        // gives ('2 first',0,2,0,1) and ('2 second',0,2,0,1). With the top row that makes 1 + 20 *
        // 2 = 41 rows.
        for (const char *copy : {"first", "second"})
            rows += QStringLiteral(",('%1 %2',0,%1,0,%3)").arg(level).arg(copy).arg(level - 1).toUtf8();
    }
    db.exec("INSERT INTO categories (name,creator,number,parentCreator,parentNumber) VALUES " + rows);
    ASSERT_EQ(db.integer("SELECT count(*) FROM categories"), 41);
    TestLogCapture log;
    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1);
    const auto descendants = loaded.first()->allChildren();
    ASSERT_EQ(descendants.size(), 20);
    for (const auto &category : descendants)
        EXPECT_TRUE(category->name().endsWith(QStringLiteral(" first"))) << qPrintable(category->name());
    // One line is logged for the second copy on each of the twenty levels. If the children of
    // skipped copies were followed too, there would be far more.
    EXPECT_EQ(log.lines().filter(QStringLiteral("was read already; left out")).size(), 20);
}

// A chain of parents ten thousand deep is read without a recursion per level: down to
// SQLite3ReadDepth levels below the category read, the rest logged and left out.
TEST_F(CategoryRows, AVeryDeepChainIsReadToTheReadDepth)
{
    // Row i has the number and name i and the parent i - 1; row 1 is the top-level category.
    db.exec("WITH RECURSIVE level(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM level WHERE i < 10000) "
            "INSERT INTO categories (name,creator,number,parentCreator,parentNumber) "
            "SELECT i, 0, i, CASE i WHEN 1 THEN 2147483647 ELSE 0 END, i - 1 FROM level");
    TestLogCapture log;
    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1);
    const auto descendants = loaded.first()->allChildren();
    ASSERT_EQ(descendants.size(), Category::SQLite3ReadDepth);
    // The category read is named 1, so the one SQLite3ReadDepth levels below it is named
    // SQLite3ReadDepth + 1.
    EXPECT_EQ(descendants.last()->name(), QString::number(Category::SQLite3ReadDepth + 1));
    EXPECT_TRUE(descendants.last()->children().isEmpty());
    // The chain is cut at one place, so there is one line, not one for each category below the
    // cut.
    EXPECT_EQ(log.lines().filter(QStringLiteral("levels deep; left out")).size(), 1);
}

// A trigger makes one statement fail inside a writer; the tables must come out as they went in,
// with no transaction open, and the same write must commit once the trigger is gone.
TEST_F(CategoryRows, AFailedWriteLeavesTheTablesAsTheyWere)
{
    // Its numbers, 5 to 7, don't overlap the fixture tree's 1 to 4. In the first case Auto, Fuel
    // and Diesel are therefore new rows, inserted before Insurance fails, and they must be undone.
    const auto stored = std::make_shared<Category>(
        categoryRowDictionary(QStringLiteral("Home"), 5,
                              {categoryRowDictionary(QStringLiteral("Repairs"), 6,
                                                     {categoryRowDictionary(QStringLiteral("Roof"), 7)})}));
    struct Case
    {
        const char *name;
        const char *trigger;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"second child fails to insert", "BEFORE INSERT ON categories WHEN NEW.name='Insurance'",
         [&] { return tree->writeToSQLite3(db.handle()); }},
        {"update fails", "BEFORE UPDATE ON categories", [&] { return stored->writeToSQLite3(db.handle()); }},
        {"touch fails", "BEFORE UPDATE ON categories",
         [&] { return stored->updateModifiedDateWithSQLite3(db.handle()); }},
        {"a descendant cannot be removed", "BEFORE DELETE ON categories WHEN OLD.name='Roof'",
         [&] { return stored->removeFromSQLite3(db.handle()); }},
        {"the category itself cannot be removed", "BEFORE DELETE ON categories WHEN OLD.name='Home'",
         [&] { return stored->removeFromSQLite3(db.handle()); }},
        {"no tombstone", "BEFORE INSERT ON removedcategories",
         [&] { return stored->removeFromSQLite3(db.handle()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        // Each case starts with the stored tree alone and no tombstones, whatever the case before
        // it committed.
        db.exec("DELETE FROM categories; DELETE FROM removedcategories");
        ASSERT_TRUE(stored->writeToSQLite3(db.handle()));
        const QString before = tables();
        const double modified = stored->modifiedDate();
        // RAISE(ABORT) undoes the failing statement but leaves earlier changes and the transaction
        // in place, so the writer itself has to roll back. The checks below fail if it doesn't.
        db.exec(
            (QByteArray("CREATE TRIGGER fail ") + c.trigger + " BEGIN SELECT RAISE(ABORT,'injected'); END")
                .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(db.inTransaction());
        // The time held in memory must not move either, or the category would claim a change that
        // the table doesn't have.
        EXPECT_EQ(stored->modifiedDate(), modified);
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        db.exec("DROP TRIGGER fail");
        EXPECT_TRUE(c.write());
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(CategoryRows, NoDatabaseAnswersNo)
{
    EXPECT_FALSE(tree->writeToSQLite3(nullptr));
    EXPECT_FALSE(tree->updateModifiedDateWithSQLite3(nullptr));
    EXPECT_FALSE(tree->removeFromSQLite3(nullptr));
    // The tree keeps the time it was built with; a touch that failed must not have set it to the
    // clock's 86400.
    EXPECT_EQ(tree->modifiedDate(), 10.5);
}

} // namespace
