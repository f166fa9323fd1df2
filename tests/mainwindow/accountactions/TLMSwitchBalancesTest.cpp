// The real window, offscreen: after each command that writes entries, leaving the account and
// choosing it again shows the running balances and the balance that the stored rows add up to,
// never the figures from before the write.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "interchange/TLMEntryPasteboard.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "support/TestTableDump.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

// Checking: a deposit and two debits on three days; Savings: one deposit.
constexpr const char *balancesAccountsSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES (0,10001,0,20001,20231201,100,2,2147483647),(0,10001,0,20002,20231202,-20,1,2147483647),"
    "(0,10001,0,20003,20231203,-30,1,2147483647),(0,10002,0,20004,20231201,10,2,2147483647);";

// A case opens the same small document, chooses both accounts, runs one command, leaves Checking
// and returns. What the register then holds in memory is compared as text with sums SQL takes from
// the entries table, so a balance cached before the write shows up as a difference.
class TLMSwitchBalancesTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // The preferences object is shared, so the old setting is kept here and put back in
        // TearDown; with confirmation off the delete case can run through without an answer.
        savedConfirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    }
    void TearDown() override
    {
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(savedConfirm);
        TLMWindowSetUpFixture::TearDown();
    }

    TLMAccountEntryOutlineViewController &entries() { return *window->entryOutlineViewController(); }
    // Searches all accounts, not just the shown one, because the paste case copies 20004 out of
    // Savings. The account keeps ownership of the returned entry.
    TLMAccountEntry *entry(int32_t number) const
    {
        for (const auto &each : document->accounts())
            if (auto found = each->entryWithIdee(QVUIIDMake(0, number)))
                return found.get();
        return nullptr;
    }
    // A failed ASSERT here leaves only this helper, and the command after it still runs.
    void select(int32_t number)
    {
        entries().selectEntries({entry(number)});
        ASSERT_EQ(entries().selectedEntries().size(), 1);
    }
    // Each shown entry's number and running balance, in date order: "20001:100;20002:80".
    QString shownBalances()
    {
        // Sorting a local copy by date, creator and number gives the ORDER BY of the SQL below,
        // whatever order the register uses.
        QList<std::shared_ptr<TLMAccountEntry>> rows = entries().entries();
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return std::tuple(a->date(), a->idee().creator, a->idee().number) <
                   std::tuple(b->date(), b->idee().creator, b->idee().number);
        });
        QStringList shown;
        for (const auto &row : rows)
            shown << QStringLiteral("%1:%2").arg(row->idee().number).arg(row->cachedRunningBalance());
        return shown.join(QLatin1Char(';'));
    }
    // The same worked out by the database from the stored rows.
    QString storedBalances() const
    {
        // The window sum runs from the first row to the current one and counts an entry with flag
        // 128 as 0: with 20002 void the balances are 100, 100 and 70. Starting balances are left
        // out, so they must be 0 in the test data. Stripping ".0" suits whole amounts only.
        return TestQueryRows(document->database(),
                             "SELECT number || ':' || sum(CASE WHEN entryFlags & 128 THEN 0 ELSE amount END) "
                             "OVER (ORDER BY date, creator, number) FROM entries WHERE accountNumber=10001 "
                             "ORDER BY date, creator, number")
            .replace(QStringLiteral(".0"), QString());
    }
    QString storedBalance() const
    {
        // In SQLite NOT binds more loosely than &, so this tests NOT (entryFlags & 128). total()
        // returns a floating-point 0.0 for no rows, where sum() would give NULL.
        return TestQueryRows(
                   document->database(),
                   "SELECT total(amount) FROM entries WHERE accountNumber=10001 AND NOT entryFlags & 128")
            .replace(QStringLiteral(".0"), QString());
    }

    CountingWindowController *window = nullptr;
    bool savedConfirm = true;
};

TEST_F(TLMSwitchBalancesTest, EveryWriteShowsItsBalancesAfterSwitchingBack)
{
    struct Case
    {
        const char *name;
        std::function<void()> write;
    };
    // The lambdas read window when they run, so each acts on the window opened for its own case,
    // although this table is built before there is one.
    const Case cases[] = {
        {"void", [this] { select(20002), window->Entry_Void(); }},
        {"void undone", [this] { select(20002), window->Entry_Void(), window->Entry_Void(); }},
        {"reconcile flag", [this] { window->Entry_ReconcileToggle(*entry(20002)); }},
        {"delete", [this] { select(20002), window->Entry_Delete(); }},
        {"new entry from a duplicate",
         [this] {
             select(20003);
             window->Entry_Duplicate();
             EXPECT_TRUE(window->DebitSheet_OK());
         }},
        {"paste",
         [this] {
             auto data = std::make_unique<QMimeData>();
             TLMEntryPasteboard::addEntries({entry(20004)}, *document, {QStringLiteral("run"), 0, false},
                                            *data);
             // The clipboard takes ownership of the data, hence release().
             QGuiApplication::clipboard()->setMimeData(data.release());
             EXPECT_TRUE(window->pasteEntries());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window = open(balancesAccountsSQL);
        ASSERT_NE(window, nullptr);
        TLMAccount *checking = account(QStringLiteral("Checking"));
        TLMAccount *savings = account(QStringLiteral("Savings"));
        ASSERT_TRUE(checking && savings);
        // Both accounts' balances are worked out once before the write.
        window->selectAccount(savings, std::monostate());
        window->selectAccount(checking, std::monostate());
        // 100, then 100 - 20 = 80, then 80 - 30 = 50.
        ASSERT_EQ(shownBalances(), "20001:100;20002:80;20003:50");

        c.write();
        window->selectAccount(savings, std::monostate());
        window->selectAccount(checking, std::monostate());
        EXPECT_EQ(shownBalances(), storedBalances());
        EXPECT_EQ(QString::number(checking->balance()), storedBalance());
    }
}

} // namespace
