/*
 * Checks how committing, uncommitting and resetting a reconciliation change the cleared entries,
 * their rows and the account's own row. The fixture stores one account with four entries, and
 * memory(), rows() and accountRow() turn each side into a short string, so that one comparison
 * covers flags and modification times together. A fixed clock makes touched records stand out:
 * they carry 129600, untouched ones keep their set-up time. The last test makes single statements
 * fail through triggers and expects memory and database to be as before.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestCommaLocale.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

const QDateTime kReconcileNow(QDate(2001, 1, 2), QTime(12, 0),
                              Qt::UTC); // 129600 seconds after the reference date

// rows() writes these two masks out as 256 and 16384, so the SQL there has to change if either
// flag's value does.
constexpr int32_t Cleared = TLMAccountEntry::ClearedFlag;
constexpr int32_t Reconciled = TLMAccountEntry::ReconciledFlag;

// The account (1,2), stored with a statement balance of 1234.5, and its entries: in the own list
// 1 not cleared, 2 cleared, 3 cleared and reconciled; in a folder 4 cleared. Every entry is
// stored, modified at time 5.
class Reconcile : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // Base classes are constructed before members, so the reference passed here names a document
    // that does not exist yet. The base constructor must not use it, only keep it.
    Reconcile() : TestDocumentQueries(document) {}

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        account.setModifiedDate(7);
        ASSERT_TRUE(account.writeToSQLite3(db()));
        ASSERT_TRUE(account.setStatementBalance(1234.5));
        std::ignore = account.entries();
        for (const auto &entry :
             {makeRegisterEntry(1, 20010101, 5), makeRegisterEntry(2, 20010101, -2, Cleared),
              makeRegisterEntry(3, 20010101, 4, Cleared | Reconciled)})
            account.addNewEntry(entry);
        auto folder = std::make_shared<TLMAccountFolder>();
        folder->setIdee(QVUIIDMake(3, 17));
        folder->setEntries({makeRegisterEntry(4, 20010101, 1, Cleared)});
        account.addFolder(folder);
        // The time is set after the entries have been added, so 5 is the baseline in memory and in
        // the rows. A later 129600 then proves that an operation touched the entry.
        for (TLMAccountEntry *entry : account.allEntries_NoRetain()) {
            entry->setModifiedDate(5);
            ASSERT_TRUE(entry->writeToSQLite3(db()));
        }
    }

    // number:cleared reconciled modified, of memory and of the rows.
    QString memory()
    {
        // An item such as 2:11 129600 reads as entry 2, cleared, reconciled, modified at 129600.
        // The items follow the account's own order, with the folder's entry last.
        QStringList list;
        for (const TLMAccountEntry *entry : account.allEntries_NoRetain())
            list.append(QStringLiteral("%1:%2%3 %4")
                            .arg(entry->idee().number)
                            .arg(int(entry->cleared()))
                            .arg(int(entry->reconciled()))
                            .arg(entry->modifiedDate()));
        return list.join(QLatin1Char(','));
    }
    QString rows()
    {
        // Gives the same text as memory() so the two can be compared with one literal. Flags of
        // 16640 (256 + 16384) print as 11, and the cast turns 5.0 into 5. The inner SELECT feeds
        // the rows to group_concat by number.
        return text("SELECT group_concat(number||':'||(entryFlags&256>0)||(entryFlags&16384>0)||' '||"
                    "CAST(modifiedDate AS INTEGER)) FROM (SELECT * FROM entries ORDER BY number)");
    }
    QString accountRow()
    {
        // quote() and typeof() expose the storage class: a balance stored as text would appear in
        // quotes and as text, not real.
        return text(
            "SELECT reconciledDate||' '||quote(reconciledBalance)||' '||typeof(reconciledBalance)||' '||"
            "modifiedDate FROM accounts");
    }

    // The order matters: members are destroyed in reverse, so the account goes before the document
    // it points to, and the clock outlives both.
    TestClock clock{kReconcileNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
};

TEST_F(Reconcile, CommitUncommitAndResetChangeTheClearedEntriesEverywhere)
{
    // Entry 3 is already reconciled and still gets the new time; entry 1 is not cleared and keeps
    // its 5.
    ASSERT_TRUE(account.setReconciled(true));
    EXPECT_EQ(memory(), QStringLiteral("1:00 5,2:11 129600,3:11 129600,4:11 129600"));
    EXPECT_EQ(rows(), QStringLiteral("1:00 5,2:11 129600,3:11 129600,4:11 129600"));
    EXPECT_EQ(account.reconciledDate(), 20010102);
    EXPECT_EQ(account.reconciledBalance(), 1234.5);
    EXPECT_EQ(accountRow(), QStringLiteral("20010102 1234.5 real 129600.0"));

    // Uncommitting takes away the reconciled flag but leaves the entries cleared, and it sets the
    // account's date and balance back to zero.
    ASSERT_TRUE(account.setReconciled(false));
    EXPECT_EQ(rows(), QStringLiteral("1:00 5,2:10 129600,3:10 129600,4:10 129600"));
    EXPECT_EQ(accountRow(), QStringLiteral("0 0.0 real 129600.0"));

    // Reconciled entries and the last reconciliation stay; the account is touched all the same.
    account.entries().at(2)->setReconciled(true);
    account.setReconciledDate(20000101);
    account.setReconciledBalance(9.5);
    // The clock stands still, so without this the account would already carry 129600 and the touch
    // could not be seen.
    account.setModifiedDate(1);
    ASSERT_TRUE(account.resetUnreconciledEntries());
    EXPECT_EQ(memory(), QStringLiteral("1:00 5,2:00 129600,3:11 129600,4:00 129600"));
    // Entry 3 was marked reconciled in memory only. Reset skips it, so its row still says 10 while
    // memory says 11: only the entries that reset changes are written.
    EXPECT_EQ(rows(), QStringLiteral("1:00 5,2:00 129600,3:10 129600,4:00 129600"));
    EXPECT_EQ(accountRow(), QStringLiteral("20000101 9.5 real 129600.0"));
    EXPECT_FALSE(errors().hasActualErrors());
}

// Nothing cleared in memory: no entry row is written, and the reconciliation is still recorded; the
// balance is bound, so a decimal comma cannot turn it into a text.
TEST_F(Reconcile, NoClearedEntriesStillRecordTheReconciliation)
{
    // The rows keep their cleared flags, so the expected 2:10 5 below shows that a commit goes by
    // the entries in memory, not by the table.
    for (TLMAccountEntry *entry : account.allEntries_NoRetain())
        entry->setCleared(false);
    TestCommaLocale comma;
    ASSERT_TRUE(comma.isActive()) << qPrintable(comma.failure());
    ASSERT_TRUE(account.setReconciled(true));
    EXPECT_EQ(accountRow(), QStringLiteral("20010102 1234.5 real 129600.0"));
    EXPECT_EQ(rows(), QStringLiteral("1:00 5,2:10 5,3:11 5,4:10 5"));
}

TEST_F(Reconcile, TheEntryUpdateFindsItsRowThroughAnIndex)
{
    // EXPLAIN QUERY PLAN does not run the update, so the parameters can stay unbound. The SQL is
    // spelled out here, and the test speaks only for an update of this shape.
    sqlite3_stmt *plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db(),
                                 "EXPLAIN QUERY PLAN UPDATE entries SET entryFlags=?,modifiedDate=? WHERE "
                                 "creator=? AND number=?",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    QString details;
    // Column 3 holds the plan's readable text. SEARCH means a lookup by key; SCAN would mean
    // walking the whole table for each entry updated.
    while (sqlite3_step(plan) == SQLITE_ROW)
        details += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    EXPECT_TRUE(details.startsWith(QStringLiteral("SEARCH entries"))) << qPrintable(details);
    EXPECT_FALSE(details.contains(QStringLiteral("SCAN"))) << qPrintable(details);
}

// A failure at any statement answers no with the step error and leaves the rows, the entries in
// memory and the account's reconciliation as they were.
TEST_F(Reconcile, AFailedCommitPutsEverythingBack)
{
    struct Case
    {
        const char *failing;
        std::function<bool()> commit;
    };
    const Case cases[] = {
        {"UPDATE ON entries WHEN NEW.number=4", [&] { return account.setReconciled(true); }},
        {"UPDATE ON entries WHEN NEW.number=2", [&] { return account.setReconciled(false); }},
        {"UPDATE ON accounts", [&] { return account.setReconciled(true); }},
        {"UPDATE ON entries WHEN NEW.number=4", [&] { return account.resetUnreconciledEntries(); }},
        {"UPDATE ON accounts", [&] { return account.resetUnreconciledEntries(); }},
    };
    account.setReconciledDate(20000101);
    account.setReconciledBalance(9.5);
    // Brings the row in line with memory, so that the values expected after each failure are the
    // same on both sides.
    ASSERT_TRUE(account.writeToSQLite3(db()));
    const QString inMemory = memory();
    const QString stored = rows() + accountRow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // An error left from the previous case would otherwise satisfy the check for this one.
        errors().removeAllErrors();
        // RAISE(ABORT) undoes only the failing statement and leaves an open transaction open. Rows
        // changed by earlier statements come back only if the commit rolls back itself, which the
        // row comparison and the inTransaction check below verify.
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.commit());
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_EQ(memory(), inMemory);
        EXPECT_EQ(rows() + accountRow(), stored);
        EXPECT_EQ(account.reconciledDate(), 20000101);
        EXPECT_EQ(account.reconciledBalance(), 9.5);
        EXPECT_EQ(account.modifiedDate(), 7);
        EXPECT_FALSE(document.file().inTransaction());
        // Each case creates a trigger of the same name, so the old one has to go first.
        document.file().exec("DROP TRIGGER fail");
    }
}

} // namespace
