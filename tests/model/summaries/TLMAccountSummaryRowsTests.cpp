/*
 * Checks how summaries are stored in, loaded from and removed from a SQLite document, by comparing
 * what the TLM functions answer with what plain SQL finds in the tables. Each test gets a new
 * fixture with a fixed clock and a document that already holds four rows of other owners, so a
 * write that strays beyond its owner shows up. Summaries from makeRowSummary are written for
 * kAccount or for the All Accounts owner and then looked up through text(), integer(), namesOf()
 * or a dump of both tables. Failures are provoked with a trigger, a null database or a renamed
 * table.
 */
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryRows.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// A time taken from the clock therefore reads 86400.0 in the tables, which can't be confused with
// the 50.5 that makeRowSummary sets.
const QDateTime kSummaryRowsNow(QDate(2001, 1, 2), QTime(0, 0),
                                Qt::UTC); // 86400 seconds after the reference date
// Creator 1 and number 2 become accountCreator 1 and accountNumber 2. None of kOtherRows has
// account number 2, so a test can clear this account's rows by that number alone.
const QVUIID kAccount = QVUIIDMake(1, 2);

// Summaries of another account (1,3) and of All Accounts, stored before each test.
constexpr const char *kOtherRows =
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES "
    "(1,3,'Other',0,31),(0,0,'b 10',0,40),(0,0,'B 9',0,41),(0,0,'a',0,42);";

// The tests look rows up by number alone, so a number must differ from those in kOtherRows (31,
// 40, 41, 42) and from the others in the same test. The fraction in 50.5 shows whether the time is
// stored as a real number.
std::shared_ptr<TLMAccountSummary> makeRowSummary(int number, const char *name)
{
    auto summary = std::make_shared<TLMAccountSummary>();
    summary->setIdee(QVUIIDMake(0, number));
    summary->setName(QString::fromUtf8(name));
    summary->setModifiedDate(50.5);
    return summary;
}

// The bases are constructed before the members, so TestDocumentQueries receives a document that
// doesn't exist yet: its constructor may keep the reference but must not query through it. The
// clock is declared ahead of the document, so the fixed time already holds while the document is
// built and still holds while it is destroyed.
class AccountSummaryRows : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    AccountSummaryRows() : TestDocumentQueries(document) {}

    qint64 integer(const char *sql) { return document.file().integer(sql); }
    // Joins the dumps of both tables, so that a single comparison notices a change in either of
    // them.
    QString tables() { return TestTableDump(db(), "summaries") + TestTableDump(db(), "removedsummaries"); }
    // The names of the owner's rows, in stored order.
    QString namesOf(const char *owner)
    {
        // The owner is given as text, creator and number with a comma between, such as "1,2". The
        // inner query sorts by rowid before the names are joined, which lets a test check the
        // order of insertion.
        return text((QByteArray("SELECT group_concat(name) FROM (SELECT name FROM summaries WHERE "
                                "accountCreator||','||accountNumber='") +
                     owner + "' ORDER BY rowid)")
                        .constData());
    }

    TestClock clock{kSummaryRowsNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}, kOtherRows};
};

// Every option reaches its own column, under the column's name, and reads back equal.
TEST_F(AccountSummaryRows, AWrittenSummaryFillsEveryColumnAndReadsBackEqual)
{
    // Most values differ from the defaults, so a column that was skipped or swapped changes the
    // joined row below. The options left alone, such as the deposits switch and the checks choice,
    // must arrive with their defaults, 1 and 2.
    const auto summary = makeRowSummary(100, "Rent");
    summary->setDateRangeStyle(20);
    summary->setStartDate(20240101);
    summary->setEndDate(20240131);
    summary->setShowStyle(1);
    summary->setGroupEntriesStyle(5);
    summary->setShowDebits(false);
    summary->setShowResolved(1);
    summary->setShowTaxDeductible(0);
    summary->setSubtotalChartStyle(7);
    summary->setSubtotalDescriptions(false);
    summary->setSubtotalToFroms(false);
    summary->setSubtotalPeriodStyle(4);
    summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    summary->setFilter(true);
    summary->setFilterType(20);
    summary->setFilterData(QStringLiteral("landlord"));
    ASSERT_TRUE(TLMWriteSummaryToSQLite3(*summary, kAccount, db()));

    // Each comma of the column list becomes ||'|'||, so "a,b" turns into "a||'|'||b" and SQLite
    // returns the row as one string in the order of the list. Joining with a NULL gives NULL, so
    // the comparison also fails if a column was left empty.
    const QByteArray everyColumn = "SELECT " +
                                   QByteArray(TLMAccountSummary::SQLite3ColumnList).replace(",", "||'|'||") +
                                   " FROM summaries WHERE number=100";
    // The row starts with the owner (1|2), the name and the summary's own idee (0|100), and ends
    // with the filter type, the filter data and the time. Adding or moving a column in
    // SQLite3ColumnList means changing this text too.
    EXPECT_EQ(
        text(everyColumn.constData()),
        QStringLiteral("1|2|Rent|0|100|20|20240101|20240131|1|5|0|1|1|0|2|7|0|1|0|1|4|0|1|20|landlord|50.5"));
    // The joined string above looks the same for the text '50.5' and the number 50.5, so the
    // storage classes are checked separately.
    EXPECT_EQ(
        text("SELECT typeof(name)||typeof(filterData)||typeof(modifiedDate) FROM summaries WHERE number=100"),
        QStringLiteral("texttextreal"));

    const auto read = TLMSummaryOptionsOfAccountWithSQLite3(kAccount, db());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->first(), summary->optionsAsDictionary());
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(AccountSummaryRows, WritingAgainUpdatesTheSameRow)
{
    // The rowid is compared as well as the count, because deleting and inserting again would also
    // leave one row but could give it a new rowid, and with it another place in the stored order.
    const auto summary = makeRowSummary(100, "Rent");
    ASSERT_TRUE(TLMWriteSummaryToSQLite3(*summary, kAccount, db()));
    const qint64 rowid = integer("SELECT rowid FROM summaries WHERE number=100");
    summary->setName(QStringLiteral("Housing"));
    ASSERT_TRUE(TLMWriteSummaryToSQLite3(*summary, kAccount, db()));
    EXPECT_EQ(text("SELECT count(*)||','||rowid||','||name FROM summaries WHERE number=100"),
              QStringLiteral("1,%1,Housing").arg(rowid));
}

TEST_F(AccountSummaryRows, AllAccountsSummariesAreStoredForOwnerZeroAndLoadedSortedByName)
{
    // The three All Accounts rows of kOtherRows were inserted as 'b 10', 'B 9', 'a', so neither
    // insertion order nor byte order gives the expected list. Case is ignored and digits count as
    // numbers: "B 9" comes before "b 10". "Rent" belongs to kAccount and must not appear.
    ASSERT_TRUE(
        TLMWriteSummaryToSQLite3(*makeRowSummary(43, "Trip 9"), TLMAllAccountsSummariesOwner(), db()));
    ASSERT_TRUE(TLMWriteSummaryToSQLite3(*makeRowSummary(100, "Rent"), kAccount, db()));
    EXPECT_EQ(text("SELECT accountCreator||','||accountNumber FROM summaries WHERE number=43"),
              QStringLiteral("0,0"));

    const auto all = TLMAllAccountsSummariesWithSQLite3(db());
    ASSERT_TRUE(all.has_value());
    QStringList names;
    for (const auto &summary : *all)
        names.append(summary->name());
    EXPECT_EQ(names, QStringList({"a", "B 9", "b 10", "Trip 9"}));

    // The other direction: loading one account leaves out the All Accounts rows.
    const auto ofAccount = TLMSummaryOptionsOfAccountWithSQLite3(kAccount, db());
    ASSERT_TRUE(ofAccount.has_value());
    ASSERT_EQ(ofAccount->size(), 1);
    EXPECT_EQ(ofAccount->first().value(QStringLiteral("name")), QStringLiteral("Rent"));
}

TEST_F(AccountSummaryRows, WritingAllOfAnOwnerReplacesOnlyItsRows)
{
    ASSERT_TRUE(TLMWriteSummaryToSQLite3(*makeRowSummary(100, "Dropped"), kAccount, db()));
    // The null pointer in the middle must be skipped without failing the write. "Dropped" isn't in
    // the list, so its row goes. The names are not in alphabetical order, which shows that rows
    // are stored in the order of the list.
    const QList<std::shared_ptr<TLMAccountSummary>> summaries{makeRowSummary(101, "Second"), nullptr,
                                                              makeRowSummary(102, "First")};
    ASSERT_TRUE(TLMWriteSummariesToSQLite3(summaries, kAccount, db()));
    EXPECT_EQ(namesOf("1,2"), QStringLiteral("Second,First"));
    EXPECT_EQ(namesOf("1,3"), QStringLiteral("Other"));
    EXPECT_EQ(namesOf("0,0"), QStringLiteral("b 10,B 9,a"));

    // An empty list is a valid write: it removes the owner's rows and adds none. The rows with
    // accountCreator 0 are the three of All Accounts, so the count falls from 3 to 0.
    ASSERT_TRUE(TLMWriteSummariesToSQLite3({}, TLMAllAccountsSummariesOwner(), db()));
    EXPECT_EQ(integer("SELECT count(*) FROM summaries WHERE accountCreator=0"), 0);
    EXPECT_EQ(namesOf("1,2"), QStringLiteral("Second,First"));
}

TEST_F(AccountSummaryRows, RemovalAddsATombstoneOnlyWhenItsStyleAsks)
{
    const auto kept = makeRowSummary(100, "Kept");
    const auto untracked = makeRowSummary(101, "Untracked");
    const auto tracked = makeRowSummary(102, "Tracked");
    for (const auto &summary : {kept, untracked, tracked})
        ASSERT_TRUE(TLMWriteSummaryToSQLite3(*summary, kAccount, db()));

    // No owner is passed for a removal, so the row is found by the summary's own idee. With style
    // 0 it disappears without a trace in removedsummaries.
    ASSERT_TRUE(TLMRemoveSummaryFromSQLite3(*untracked, db(), 0));
    EXPECT_EQ(integer("SELECT count(*) FROM removedsummaries"), 0);
    ASSERT_TRUE(TLMRemoveSummaryFromSQLite3(*tracked, db(), TLMSummaryTrackRemovesRecord));
    // The tombstone carries the idee of the summary (creator 0, number 102) and the clock's time,
    // not the summary's modification time of 50.5.
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate) FROM removedsummaries"),
              QStringLiteral("0-102@86400.0"));
    EXPECT_EQ(namesOf("1,2"), QStringLiteral("Kept"));
    // The four rows of kOtherRows and "Kept".
    EXPECT_EQ(integer("SELECT count(*) FROM summaries"), 5);
}

TEST_F(AccountSummaryRows, TouchingStoresOnlyTheModificationTime)
{
    const auto stored = makeRowSummary(100, "Rent");
    ASSERT_TRUE(TLMWriteSummaryToSQLite3(*stored, kAccount, db()));
    // Changes the row behind the object's back. The object still holds "Rent", so a touch that
    // wrote the whole summary would put the old name back.
    document.file().exec("UPDATE summaries SET name='changed elsewhere' WHERE number=100");
    ASSERT_TRUE(TLMUpdateSummaryModifiedDateWithSQLite3(*stored, kAccount, db()));
    // A successful touch moves the time in the object as well as in the row, here from 50.5 to
    // 86400.
    EXPECT_EQ(stored->modifiedDate(), 86400.0);
    EXPECT_EQ(text("SELECT name||','||modifiedDate FROM summaries WHERE number=100"),
              QStringLiteral("changed elsewhere,86400.0"));

    // A summary without a row is written whole, for its owner.
    const auto unstored = makeRowSummary(101, "New");
    ASSERT_TRUE(TLMUpdateSummaryModifiedDateWithSQLite3(*unstored, kAccount, db()));
    EXPECT_EQ(text("SELECT name||','||accountNumber||','||modifiedDate FROM summaries WHERE number=101"),
              QStringLiteral("New,2,86400.0"));
}

// Rows that another program wrote, or an older version left: NULL texts keep the defaults, and a
// switch is a one-byte boolean.
TEST_F(AccountSummaryRows, TheRowReaderKeepsDefaultsForNullTextsAndReadsSwitchesByTheirLowByte)
{
    // Traced by low byte: 256 is 0x100, whose low byte is 0, so showDebits is off; 257 is 0x101,
    // low byte 1, so showDeposits is on; -1 has low byte 0xFF, so the filter is on. A plain test
    // against zero would turn showDebits on.
    document.file().exec("INSERT INTO summaries ("
                         "accountCreator,accountNumber,name,creator,number,showDebits,showDeposits,filter,"
                         "filterData,subtotalChartStyle,modifiedDate) VALUES "
                         "(1,2,NULL,0,100,256,257,-1,NULL,5,7.5)");
    const auto read = TLMSummaryOptionsOfAccountWithSQLite3(kAccount, db());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    // A NULL text leaves its key out of the dictionary altogether. Options that aren't in the
    // dictionary stay as they are, which is how the defaults checked below survive.
    EXPECT_FALSE(read->first().contains(QStringLiteral("name")));
    EXPECT_FALSE(read->first().contains(QStringLiteral("filterData")));

    const TLMAccountSummary summary(read->first(), {});
    EXPECT_EQ(summary.name(), QStringLiteral("Untitled Summary"));
    EXPECT_EQ(summary.filterData(), QStringLiteral(""));
    EXPECT_FALSE(summary.showDebits());
    EXPECT_TRUE(summary.showDeposits());
    EXPECT_TRUE(summary.filter());
    EXPECT_EQ(summary.subtotalChartStyle(), 5);
    EXPECT_EQ(summary.modifiedDate(), 7.5);
    EXPECT_EQ(summary.idee(), QVUIIDMake(0, 100));

    // Given null, the dictionary reader answers an empty dictionary and the factory a null
    // pointer.
    EXPECT_TRUE(TLMAccountSummary::SQLite3ToOptionsDictionary(nullptr).isEmpty());
    EXPECT_EQ(TLMAccountSummary::accountSummaryWithSQLite3(nullptr), nullptr);
}

// A trigger makes one statement fail inside a writer: both tables come out byte for byte as they
// went in, no transaction stays open, the error is named, the summary keeps its time, and the same
// write commits once the trigger is gone.
TEST_F(AccountSummaryRows, AFailedWriteLeavesTheTablesAsTheyWere)
{
    // The stored summary has a row when the write begins, so writing it runs an UPDATE. The other
    // two have none and lead to an INSERT.
    const auto stored = makeRowSummary(100, "Rent");
    const auto fresh = makeRowSummary(200, "Fresh");
    const auto second = makeRowSummary(201, "Second");
    struct Case
    {
        // It is pasted into CREATE TRIGGER right after BEFORE, so it can also carry a WHEN clause.
        const char *failing; // the trigger's event
        // Called twice for each case, first with the trigger in place and then without it, so it
        // must be repeatable. The lambdas capture the summaries by reference and see the name and
        // times set in the loop.
        std::function<bool()> write;
    };
    // The case with NEW.number=201 fails late: the old row is deleted and number 200 inserted
    // before 201 is refused, so both earlier steps have to be undone. Removal with a tombstone is
    // broken once at each of its two statements, so the test holds whichever of them runs first.
    const Case cases[] = {
        {"INSERT ON summaries", [&] { return TLMWriteSummaryToSQLite3(*fresh, kAccount, db()); }},
        {"UPDATE ON summaries", [&] { return TLMWriteSummaryToSQLite3(*stored, kAccount, db()); }},
        {"DELETE ON summaries",
         [&] {
             return TLMWriteSummariesToSQLite3({fresh, second}, kAccount, db());
         }},
        {"INSERT ON summaries WHEN NEW.number=201",
         [&] {
             return TLMWriteSummariesToSQLite3({fresh, second}, kAccount, db());
         }},
        {"UPDATE ON summaries",
         [&] { return TLMUpdateSummaryModifiedDateWithSQLite3(*stored, kAccount, db()); }},
        {"INSERT ON summaries",
         [&] { return TLMUpdateSummaryModifiedDateWithSQLite3(*fresh, kAccount, db()); }},
        {"INSERT ON removedsummaries", [&] { return TLMRemoveSummaryFromSQLite3(*stored, db(), 1); }},
        {"DELETE ON summaries", [&] { return TLMRemoveSummaryFromSQLite3(*stored, db(), 1); }},
        {"DELETE ON summaries", [&] { return TLMRemoveSummaryFromSQLite3(*stored, db(), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // The previous case ended with a write that went through, so rows, tombstones, names and
        // times are set back here. The stored summary's row is also needed for the DELETE
        // triggers, which fire for each row and would stay silent on an empty account.
        document.file().exec("DELETE FROM summaries WHERE accountNumber=2; DELETE FROM removedsummaries");
        stored->setName(QStringLiteral("Rent"));
        stored->setModifiedDate(50.5);
        fresh->setModifiedDate(60.5);
        ASSERT_TRUE(TLMWriteSummaryToSQLite3(*stored, kAccount, db()));
        // Ensures that the error found below was reported by this case.
        errors().removeAllErrors();
        const QString before = tables();
        // So that the write changes the rows once it succeeds.
        stored->setName(QStringLiteral("renamed"));
        // RAISE(ABORT) undoes the failing statement but leaves earlier ones of the same
        // transaction in place and the transaction open. The writer has to roll back itself, which
        // the table dump and inTransaction() check.
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(document.file().inTransaction());
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        // A touch sets the time to 86400 when it works. After a failure the object must still
        // agree with its row, so the old times are expected.
        EXPECT_EQ(stored->modifiedDate(), 50.5);
        EXPECT_EQ(fresh->modifiedDate(), 60.5);
        document.file().exec("DROP TRIGGER fail");
        EXPECT_TRUE(c.write());
        EXPECT_NE(tables(), before);
    }
}

TEST_F(AccountSummaryRows, NothingIsWrittenOrReadWithoutADatabase)
{
    // An empty list needs no row written, and yet the answer without a database is false rather
    // than success.
    TLMAccountSummary summary;
    EXPECT_FALSE(TLMWriteSummaryToSQLite3(summary, kAccount, nullptr));
    EXPECT_FALSE(TLMWriteSummariesToSQLite3({}, kAccount, nullptr));
    EXPECT_FALSE(TLMRemoveSummaryFromSQLite3(summary, nullptr, 1));
    EXPECT_FALSE(TLMUpdateSummaryModifiedDateWithSQLite3(summary, kAccount, nullptr));
    EXPECT_FALSE(TLMSummaryOptionsOfAccountWithSQLite3(kAccount, nullptr).has_value());
    EXPECT_FALSE(TLMAllAccountsSummariesWithSQLite3(nullptr).has_value());

    // A load whose statement fails answers nothing rather than a short list.
    document.file().exec("ALTER TABLE summaries RENAME TO hidden");
    // With the table renamed the query fails. An empty list would mean that the owner has no
    // summaries, so a failure is told apart by an optional without a value.
    EXPECT_FALSE(TLMAllAccountsSummariesWithSQLite3(db()).has_value());
    EXPECT_FALSE(TLMSummaryOptionsOfAccountWithSQLite3(kAccount, db()).has_value());
}

} // namespace
