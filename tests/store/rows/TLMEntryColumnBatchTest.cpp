// Writing chosen columns of many entries: the row each column set leaves is the row the whole-row
// writer leaves when only those fields changed, the columns left out keep what the table holds, and
// a batch failing part-way leaves the tables, the transaction state and the entries' times as they
// were.

#include "store/rows/TLMEntryColumnBatch.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace TLMEntryColumnBatch;

// Midnight UTC on 2 January 2001 is exactly one day after the start of 2001, the point the entry
// times count from, so an entry stamped under this clock gets 86400.
const QDateTime kColumnBatchNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
// Every test entry starts with this time. It differs from 86400, so a changed stamp shows up, and
// so does one that should not have changed.
constexpr double kColumnBatchOld = 500;

// Each test changes the entries in memory and then runs the column writer on the database that
// SetUp filled. Results are compared as table dumps. Tests that check a writer's output run it
// through tablesAfter, which undoes the rows but not the entries in memory.
class EntryColumnBatch : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The document opens the file by its path, so the helper's own connection is closed
        // beforehand.
        file = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, nullptr);
        file->close();
        document.setWorkingDatabasePath(file->path());
        ASSERT_NE(document.database(), nullptr);
        account.setIdee(QVUIIDMake(0, 1));
        other.setIdee(QVUIIDMake(0, 2));
        folder = std::make_shared<TLMAccountFolder>();
        folder->setIdee(QVUIIDMake(0, 30));
        folder->setEntries({});
        // Gives entries 10001 to 10003, dated 20010102 to 20010104, with amounts of -10, -20 and
        // -30.
        for (int i = 1; i <= 3; ++i) {
            auto entry = std::make_shared<TLMAccountEntry>();
            entry->setAccount(&account);
            entry->setIdee(QVUIIDMake(0, 10000 + i));
            entry->setDate(20010101 + i);
            entry->setAmount(-10.0 * i);
            entry->setToFrom(QStringLiteral("Payee %1").arg(i));
            entry->setDescription(QStringLiteral("Description %1").arg(i));
            entry->setNotes(QStringLiteral("Notes %1").arg(i));
            entry->setLinkedEntry(QVUIIDMake(0, 500 + i));
            entry->setModifiedDates(kColumnBatchOld);
            entry->setCreatedDate(kColumnBatchOld);
            list.append(entry);
        }
        // The two lines of -4 and -6 add up to the entry's -10. This is the one entry with stored
        // split lines, which the later tests for lines kept and lines deleted depend on.
        list[0]->setSplit(true);
        list[0]->addSplitLineItemWithCategory(QVUIIDMake(0, 7), QStringLiteral("first"), QStringLiteral("A"),
                                              -4);
        list[0]->addSplitLineItemWithCategory(QVUIIDMake(0, 8), QStringLiteral("second"), QStringLiteral("B"),
                                              -6);
        account.setEntries(list);
        ASSERT_TRUE(document.writeEntries(list, db()));
    }
    sqlite3 *db() { return document.database(); }
    void exec(const char *sql)
    {
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test carries on with the failure recorded.
        ASSERT_EQ(sqlite3_exec(db(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // SQLite turns autocommit off while a transaction is open, hence the negation.
    bool inTransaction() { return !sqlite3_get_autocommit(db()); }
    QString dump() { return TestTableDump(db(), "entries") + TestTableDump(db(), "splitlineitems"); }
    // The tables after `writeBatch`, undone again afterwards.
    QString tablesAfter(const std::function<bool()> &writeBatch)
    {
        // The writer runs inside this outer transaction and has to leave it open: a ROLLBACK with
        // no transaction active is an error, which exec reports.
        exec("BEGIN");
        EXPECT_TRUE(writeBatch());
        const QString after = dump();
        exec("ROLLBACK");
        return after;
    }

    TestClock clock{kColumnBatchNow};
    std::unique_ptr<TestDatabase> file;
    TLMAccount account, other;
    std::shared_ptr<TLMAccountFolder> folder;
    TLMAccountEntryList list;
    // Declared last and so destroyed first, before the TestDatabase whose file it has open and
    // before the accounts and entries it worked on.
    TLMAccountsDocument document;
};

// For each case the same changed entries are written twice from the same stored rows, once by
// columns and once whole, and the two dumps must match. A column missing from the narrow write
// would keep its old value and differ.
TEST_F(EntryColumnBatch, EachColumnSetLeavesTheRowsTheWholeRowWriterLeaves)
{
    struct Case
    {
        const char *name;
        Columns columns;
        // Takes the entry and its position counted from zero, so a case can give each row its own
        // value.
        std::function<void(TLMAccountEntry &, int)> change;
    };
    const Case cases[] = {
        {"flags", Flags,
         [](TLMAccountEntry &e, int i) {
             // The first and third entries become void and the second does not, so one batch
             // carries differing flags.
             e.setVoid(i != 1);
             e.setTaxDeductible(true);
         }},
        {"category", Category, [](TLMAccountEntry &e, int i) { e.setCategory(QVUIIDMake(0, 40 + i)); }},
        {"date, amount, description", Date | Amount | Description,
         [](TLMAccountEntry &e, int i) {
             e.setDate(20020101 + i);
             // Gives zero for the first entry, then -1.25 and -2.5. The second entry also gets an
             // empty description while the others get text.
             e.setAmount(-1.25 * i);
             e.setDescription(i == 2 ? QStringLiteral("") : QStringLiteral("New"));
         }},
        {"type, check number, notes", Type | CheckNumber | Notes,
         [](TLMAccountEntry &e, int i) {
             e.setType(QVUIIDMake(0, 60 + i));
             e.setCheckNumber(100 + i);
             e.setNotes(QStringLiteral("Changed"));
         }},
        {"the move's columns", Account | Folder | Flags | Type,
         [this](TLMAccountEntry &e, int i) {
             // All three entries change account, but just the first is put into the folder. The
             // folder columns therefore have to be right both for an entry that is filed and for
             // entries that are not.
             e.setAccount(&other);
             e.setCleared(false);
             e.setType(QVUIIDMake(0, 70));
             if (i == 0)
                 folder->entries().append(list[0]);
         }},
        {"a transfer's columns", ToFrom | LinkedEntry | LinkedAccount | LinkedExchangedAmount | Flags,
         [](TLMAccountEntry &e, int i) {
             // The third entry is marked as not linked although it still receives linked
             // identifiers, so the flag and the link columns have to be written independently.
             e.setIsLinked(i != 2);
             e.setToFrom(QStringLiteral("Savings"));
             e.setLinkedEntry(QVUIIDMake(0, 900 + i));
             e.setLinkedAccount(QVUIIDMake(0, 2));
             e.setLinkedExchangedAmount(5.5 * i);
         }},
        {"split lines", SplitLines | Flags | Amount,
         [](TLMAccountEntry &e, int i) {
             // The first entry loses its two stored lines and its split state, while the others
             // gain one line each, of -1 and -2. Deleting and inserting lines are thus covered in
             // one batch.
             if (i == 0) {
                 e.removeAllSplitLineItems();
                 e.setSplit(false);
             } else {
                 e.setSplit(true);
                 e.addSplitLineItemWithCategory(QVUIIDMake(0, 9), QStringLiteral("line"), QStringLiteral("L"),
                                                -1.0 * i);
             }
         }},
    };
    other.addFolder(folder);
    // Changes pile up in memory from case to case. The whole-row write that ends each round stores
    // them; without it the next narrow write would leave the earlier case's columns old while the
    // whole-row writer stored them, and the dumps would differ for the wrong reason.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < list.size(); ++i)
            c.change(*list[i], i);
        // Both writers start from the same rows because the first dump's changes are rolled back.
        // Both also run under the same test clock, so the times they stamp agree.
        const QString narrow = tablesAfter([&] { return write(list, c.columns, db()); });
        const QString whole = tablesAfter([&] { return document.updateEntries(list, db()); });
        EXPECT_EQ(narrow.toStdString(), whole.toStdString());
        EXPECT_FALSE(inTransaction());
        EXPECT_TRUE(actual().isEmpty());
        // The next case starts from the stored rows again.
        ASSERT_TRUE(document.updateEntries(list, db()));
    }
}

TEST_F(EntryColumnBatch, ManyRowsLeaveTheRowsTheWholeRowWriterLeaves)
{
    // Rows taking the same values are written in runs: runs longer than one statement and too short
    // for one, more sets of values than are grouped, two creators, null and empty texts, amounts
    // apart by less than 1.
    TLMAccountEntryList many;
    for (int i = 0; i < 300; ++i) {
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setAccount(&account);
        // Every seventh entry has creator 1, so 43 of the 300 differ from the rest in creator and
        // a run cannot be addressed by number alone.
        entry->setIdee(QVUIIDMake(i % 7 == 0 ? 1 : 0, 20000 + i));
        entry->setLinkedEntry(QVUIIDMake(0, 700 + i));
        entry->setModifiedDates(kColumnBatchOld);
        entry->setCreatedDate(kColumnBatchOld);
        many.append(entry);
    }
    ASSERT_TRUE(document.writeEntries(many, db()));
    struct Case
    {
        const char *name;
        Columns columns;
        std::function<void(TLMAccountEntry &, int)> change;
    };
    const Case cases[] = {
        {"one set", Category | Flags | LinkedExchangedAmount,
         [](TLMAccountEntry &e, int) { e.setCategory(QVUIIDMake(0, 41)); }},
        {"a few sets", Category | Amount | Description,
         [](TLMAccountEntry &e, int i) {
             // Three categories, two amounts and two descriptions make 12 sets of values. Row 0
             // gets 40, -0.25 and empty text; row 1 gets 41, -0.5 and null text. Grouping must
             // keep null apart from empty, and must not round the amounts, or rows would receive
             // each other's values.
             e.setCategory(QVUIIDMake(0, 40 + i % 3));
             e.setAmount(i % 5 == 0 ? -0.25 : -0.5);
             e.setDescription(i % 2 ? QString() : QStringLiteral(""));
         }},
        {"more sets than are grouped", Date | Type | Folder,
         [](TLMAccountEntry &e, int i) {
             // Forty dates over 300 rows, so each date is shared by seven or eight rows.
             e.setDate(20020101 + i % 40);
             e.setType(QVUIIDMake(0, 60));
         }},
        {"a run of one value among many", Flags | CheckNumber,
         [](TLMAccountEntry &e, int i) {
             // Rows 100 to 169 share check number 5 and are cleared; the others take their own
             // position. Row 5 therefore has the same check number without being cleared, and the
             // flags alone keep it out of the run.
             e.setCleared(i >= 100 && i < 170);
             e.setCheckNumber(i >= 100 && i < 170 ? 5 : i);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < many.size(); ++i)
            c.change(*many[i], i);
        const QString narrow = tablesAfter([&] { return write(many, c.columns, db()); });
        const QString whole = tablesAfter([&] { return document.updateEntries(many, db()); });
        EXPECT_EQ(narrow.toStdString(), whole.toStdString());
        EXPECT_TRUE(actual().isEmpty());
        ASSERT_TRUE(document.updateEntries(many, db()));
    }
    // Listed in the order of their identifiers, which a batch need not sort to find repeats.
    TLMAccountEntryList inOrder = many;
    // The list is a copy but the entries are shared, so the categories set below also change the
    // entries in the original list. Sorting goes by creator first, then number.
    std::sort(inOrder.begin(), inOrder.end(), [](const auto &a, const auto &b) {
        return std::pair(a->idee().creator, a->idee().number) < std::pair(b->idee().creator, b->idee().number);
    });
    for (const auto &entry : inOrder)
        entry->setCategory(QVUIIDMake(0, 50 + entry->idee().number % 3));
    // The order in which the two arguments are evaluated does not matter, since each call rolls
    // its rows back.
    EXPECT_EQ(tablesAfter([&] { return write(inOrder, Category | Flags, db()); }).toStdString(),
              tablesAfter([&] { return document.updateEntries(inOrder, db()); }).toStdString());
    // An identifier listed twice keeps the values of its later entry, as row by row, also when the
    // later one takes the values of rows met before the earlier one's.
    auto twin = std::make_shared<TLMAccountEntry>();
    twin->setAccount(&account);
    twin->setIdee(many[11]->idee());
    // Entry 20011 has category 51 and this twin takes 50 from entry 20001. Category 50 is met
    // earlier in the list, so writing groups in the order they were first met would store 50 and
    // then overwrite it with 51. The last listed value, 50, has to win.
    twin->setCategory(many[1]->category());
    many.append(twin);
    ASSERT_TRUE(write(many, Category, db()));
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db(), "SELECT categoryNumber FROM entries WHERE number=20011", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), many[1]->category().number);
    // Without two differing categories the check above would pass whichever of the twins was
    // stored.
    EXPECT_NE(many[11]->category().number, many[1]->category().number);
    sqlite3_finalize(statement);
}

TEST_F(EntryColumnBatch, ColumnsLeftOutKeepWhatTheTableHolds)
{
    // Memory differs from the table in every field; only the category is written.
    for (const auto &entry : list) {
        entry->setToFrom(QStringLiteral("Unsaved"));
        entry->setAmount(-99);
        entry->removeAllSplitLineItems();
        entry->setCategory(QVUIIDMake(0, 44));
    }
    ASSERT_TRUE(write(list, Category, db()));
    sqlite3_stmt *statement = nullptr;
    // Each row is joined as number, category, payee, amount, modified time and count of split
    // lines. The inner query is named entries again so that the line count can refer to its number
    // column.
    ASSERT_EQ(
        sqlite3_prepare_v2(db(),
                           "SELECT group_concat(number||':'||categoryNumber||':'||toFrom||':'||amount||':'||"
                           "modifiedDate||':'||(SELECT count(*) FROM splitlineitems WHERE entryNumber="
                           "entries.number),' ') FROM (SELECT * FROM entries ORDER BY rowid) AS entries",
                           -1, &statement, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The first entry still has its two stored lines although memory has none. The modified time
    // is written along with the category although it was not among the chosen columns. The text
    // belongs to the statement, so it is compared before the statement is finalized.
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                 "10001:44:Payee 1:-10.0:86400.0:2 10002:44:Payee 2:-20.0:86400.0:0 "
                 "10003:44:Payee 3:-30.0:86400.0:0");
    sqlite3_finalize(statement);
    for (const auto &entry : list)
        EXPECT_EQ(entry->modifiedDate(), 86400);
}

TEST_F(EntryColumnBatch, AFailurePartWayLeavesTablesAndTimesAsTheyWere)
{
    struct Case
    {
        // The middle of a CREATE TRIGGER statement: the event that is refused and the condition
        // for it.
        const char *trigger;
        Columns columns;
    };
    const Case cases[] = {
        {"BEFORE UPDATE ON entries WHEN NEW.number=10002", Flags},
        {"BEFORE INSERT ON splitlineitems WHEN NEW.entryNumber=10002", SplitLines},
        {"BEFORE DELETE ON splitlineitems", SplitLines | Date},
    };
    // The second case needs a line to insert for entry 10002; without this one its trigger would
    // not fire. The third case relies on the lines stored for 10001 in SetUp.
    list[1]->setSplit(true);
    list[1]->addSplitLineItemWithCategory(QVUIIDMake(0, 9), QStringLiteral("x"), QStringLiteral("X"), -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger);
        const QString before = dump();
        // ABORT undoes just the refused statement and leaves earlier ones and the transaction in
        // place, so restored tables show that the batch itself rolled back. A temporary trigger
        // lives outside the dumped tables.
        exec(("CREATE TEMP TRIGGER injected " + QByteArray(c.trigger) +
              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                 .constData());
        for (const auto &entry : list)
            entry->setVoid(true);
        // Called without an outer transaction, so the batch has to end whatever it began itself,
        // as the autocommit check below confirms.
        EXPECT_FALSE(write(list, c.columns, db()));
        EXPECT_EQ(dump(), before);
        EXPECT_FALSE(inTransaction());
        for (const auto &entry : list)
            EXPECT_EQ(entry->modifiedDate(), kColumnBatchOld);
        EXPECT_FALSE(actual().isEmpty());
        exec("DROP TRIGGER injected");
        // Cleared so that the next case is judged by the errors it raises itself.
        errors().removeAllErrors();
    }
}

} // namespace
