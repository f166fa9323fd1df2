// No statement of the entry rows scans `entries` or `splitlineitems` to find what its key names:
// every statement that writing, touching, reading and removing a split entry runs is traced, then
// planned, and a full scan of either table fails the test. The same for the category reader and
// `categories`.
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestQueryPlan.h"

#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Trace callback for SQLITE_TRACE_STMT, where the last argument is the SQL text with its
// placeholders unexpanded. A statement run several times with different values is therefore one
// element of the set. The text is copied because it belongs to SQLite.
int collectStatement(unsigned, void *context, void *, void *text)
{
    static_cast<QSet<QByteArray> *>(context)->insert(QByteArray(static_cast<const char *>(text)));
    return 0;
}

// Returns the plan lines that begin with a scan of one of the tables. Just the beginning is
// compared, so walking a whole table by way of an index counts as a scan too; a keyed lookup
// appears as SEARCH and passes.
QStringList scans(sqlite3 *database, const QByteArray &sql,
                  const QStringList &tables = {QStringLiteral("entries"), QStringLiteral("splitlineitems")})
{
    QStringList found;
    for (const QString &detail : TestQueryPlanDetails(database, sql)) {
        for (const QString &table : tables) {
            if (detail.startsWith(QLatin1String("SCAN ") + table))
                found.append(detail);
        }
    }
    return found;
}

class RowQueryPlans : public TestErrorScopes
{
};

TEST_F(RowQueryPlans, FindRowsByTheirKeysThroughAnIndex)
{
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    sqlite3 *db = document.database();
    TLMAccount account;
    account.setAccountsController(&document);
    account.setIdee(QVUIIDMake(1, 2));
    auto entry = std::make_shared<TLMAccountEntry>();
    entry->setAccount(&account);
    entry->setIdee(QVUIIDMake(3, 4));
    entry->setSplit(true);
    // Two split lines make writing, reading and removing the entry touch splitlineitems as well as
    // entries.
    entry->addSplitLineItemWithCategory(QVUIIDMake(5, 6), QStringLiteral("one"), QStringLiteral("A"), -2);
    entry->addSplitLineItemWithCategory(QVUIIDMake(5, 7), QStringLiteral("two"), QStringLiteral("B"), -3);

    QSet<QByteArray> statements;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, collectStatement, &statements);
    ASSERT_TRUE(entry->writeToSQLite3(db));
    // The second write meets the row left by the first, so the statements for an existing entry
    // are traced too.
    ASSERT_TRUE(entry->writeToSQLite3(db));
    ASSERT_TRUE(entry->updateModifiedDateWithSQLite3(db));
    {
        sqlite3_stmt *select = nullptr;
        // This select has no WHERE and is passed over below. It supplies a row for
        // entryWithSQLite3, whose own statements are the ones of interest.
        const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntry::SQLite3ColumnList + " FROM entries";
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
        EXPECT_NE(TLMAccountEntry::entryWithSQLite3(select), nullptr);
        sqlite3_finalize(select);
    }
    ASSERT_TRUE(entry->removeFromSQLite3(db));
    // Tracing ends before the planning, which runs statements on the same connection: they would
    // otherwise be added to the set while the loop walks it.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    int planned = 0;
    for (const QByteArray &sql : statements) {
        // A statement without WHERE, such as a plain insert, looks up no row by key.
        if (!sql.contains("WHERE"))
            continue;
        ++planned;
        EXPECT_TRUE(scans(db, sql).isEmpty())
            << sql.constData() << ": " << qPrintable(scans(db, sql).join('\n'));
    }
    EXPECT_GE(planned, 4) << "the trace saw too few keyed statements to say anything";
}

// A category's children are read with one statement per category: a scan of `categories` in each
// would make reading the tree take time in the square of its size.
TEST_F(RowQueryPlans, FindCategoryChildrenThroughAnIndex)
{
    TestDatabase database{TestDatabase::TemplateLayout{}};
    const TLMAccountEntryCategory tree(TestCategoryDictionary(
        QStringLiteral("Auto"), 1, {TestCategoryDictionary(QStringLiteral("Fuel"), 2)}));
    // The tree is written before tracing begins, so the set holds what reading runs.
    ASSERT_TRUE(tree.writeToSQLite3(database.handle()));

    QSet<QByteArray> statements;
    sqlite3_trace_v2(database.handle(), SQLITE_TRACE_STMT, collectStatement, &statements);
    {
        sqlite3_stmt *top = nullptr;
        // Auto, the top of the tree, is the row with this parent. The query is traced like the
        // reader's own, so it must find its row through an index as well.
        const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntryCategory::SQLite3ColumnList +
                               " FROM categories WHERE parentCreator=2147483647 AND parentNumber=0";
        ASSERT_EQ(sqlite3_prepare_v2(database.handle(), sql.constData(), -1, &top, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(top), SQLITE_ROW);
        const auto read = TLMAccountEntryCategory::categoryWithSQLite3(top);
        // Finalized before the assertion, which would leave the test with the statement still
        // open.
        sqlite3_finalize(top);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->children().size(), 1);
    }
    sqlite3_trace_v2(database.handle(), 0, nullptr, nullptr);

    int planned = 0;
    for (const QByteArray &sql : statements) {
        ++planned;
        const QStringList found = scans(database.handle(), sql, {QStringLiteral("categories")});
        EXPECT_TRUE(found.isEmpty()) << sql.constData() << ": " << qPrintable(found.join('\n'));
    }
    // The two are the query for Auto and at least one for its children.
    EXPECT_GE(planned, 2) << "the trace saw too few statements to say anything";
}

} // namespace
