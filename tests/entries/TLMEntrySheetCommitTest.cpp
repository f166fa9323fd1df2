// OK on the entry sheets, driven through the real sheets: what a deposit, a check and a transfer
// store in the working database, how a transfer's mirror follows its target, the tabs' veto, the
// rapid buttons, the check controls, the transfer controls, and that a failed write anywhere leaves
// the database, the entries and balances in memory and the sheet as they were.

#include "TLMEntrySheetFixture.h"

#include "accounts/TLMCurrencyExchangeHelper.h"
#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "support/TestPrompter.h"

#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/windows/ZARNTabView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace entrysheettest;

// Tests here press the real OK button and then read the result with SQL, so they see what was
// stored and not just what the objects in memory claim.
class TLMEntrySheetCommitTest : public TLMEntrySheetTest
{
protected:
    // The first column of the first row as text; "" without a row.
    QString sql(const QString &query)
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        // A statement that does not compile gives "" as well, so a mistyped query fails its
        // comparison. So does a joined result in which one column is NULL, since || then yields
        // NULL.
        if (sqlite3_prepare_v2(document->database(), query.toUtf8().constData(), -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // Finalizing a null statement does nothing, so this also holds after a failed prepare.
        sqlite3_finalize(statement);
        return value;
    }
    void exec(const char *statement)
    {
        // ASSERT in a helper returns from the helper alone: the failure is recorded, but the
        // calling test carries on.
        ASSERT_EQ(sqlite3_exec(document->database(), statement, nullptr, nullptr, nullptr), SQLITE_OK)
            << statement << sqlite3_errmsg(document->database());
    }
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    TLMEntrySheet *editSheetOf(const std::shared_ptr<TLMAccountEntry> &entry)
    {
        // The edit command works on the register's selection, so the entry is selected first.
        entries().selectRow(rowOf(entry.get()));
        window->Entry_Edit();
        TLMEntrySheet *sheet = entry->isDebit() ? debitSheet() : depositSheet();
        EXPECT_TRUE(sheet->isOpen());
        return sheet;
    }
    std::shared_ptr<TLMAccountEntry> newestOf(TLMAccount *account)
    {
        std::shared_ptr<TLMAccountEntry> newest;
        // With >= the later entry in the list wins when two share a creation time, which happens
        // easily as a test stores entries in quick succession.
        for (const auto &entry : account->entries())
            if (!newest || entry->createdDate() >= newest->createdDate())
                newest = entry;
        // Null for an account without entries; tests that cannot rule this out assert on it.
        return newest;
    }
    QString number(const std::shared_ptr<TLMAccountEntry> &entry)
    {
        // Just the number part of the identifier, which is what the queries look for.
        return QString::number(entry->idee().number);
    }
    // A transfer debit of 25.00 from Checking to Savings, stored.
    std::shared_ptr<TLMAccountEntry> storeTransferToSavings()
    {
        // With true the debit sheet starts as a transfer, so the account can be chosen without
        // switching the payee label first.
        window->Entry_Debit(true);
        TLMEntrySheet *sheet = debitSheet();
        choose(sheet->Account_Accounts_Button(), QStringLiteral("Savings"));
        type(sheet->Amount_Field(), QStringLiteral("25.00"));
        click(sheet->OK_Button());
        EXPECT_FALSE(sheet->isOpen());
        // Returns the Checking side; the matching deposit is found with newestOf() on Savings.
        return newestOf(checking);
    }
};

// Follows one deposit through everything OK has to keep in step: the entry row, two new
// categories, the account's balance in memory and on disk, and the register.
TEST_F(TLMEntrySheetCommitTest, ANewDepositStoresItsNewCategoriesItsDatesAndTheAccountsBalance)
{
    window->Entry_Deposit(false);
    TLMEntrySheet *sheet = depositSheet();
    type(sheet->Amount_Field(), QStringLiteral("25.00"));
    type(sheet->Payee_Box(), QStringLiteral("Grocer"));
    // The colon separates levels: Food is the parent and Groceries the child, and both are made by
    // OK.
    type(sheet->Category_Box(), QStringLiteral("Food:Groceries"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    // Must be true again once the sheet has closed, as an open edit blocks saving.
    EXPECT_TRUE(document->canSaveOrSync());

    const auto deposit = newestOf(checking);
    // Joining the columns lets one query check three of them. The last part is 1 only if both
    // dates were written with the same value.
    EXPECT_EQ(sql("SELECT amount||'|'||toFrom||'|'||(createdDate=modifiedDate) FROM entries WHERE number=" +
                  number(deposit)),
              QStringLiteral("25.0|Grocer|1"));
    // The join proves the nesting: a Groceries category outside Food would give "".
    EXPECT_EQ(sql("SELECT c.name FROM categories c JOIN categories p ON c.parentCreator=p.creator AND "
                  "c.parentNumber=p.number WHERE p.name='Food' AND p.parentCreator=2147483647"),
              QStringLiteral("Groceries"));
    EXPECT_EQ(sql("SELECT count(*) FROM entries e JOIN categories c ON e.categoryCreator=c.creator AND "
                  "e.categoryNumber=c.number WHERE c.name='Groceries' AND e.number=" +
                  number(deposit)),
              QStringLiteral("1"));
    // Checking starts at 50, so the deposit of 25 makes 75.
    EXPECT_EQ(checking->balance(), 75);
    // The account row is written along with the entry; without that the stored balance would stay
    // behind the one in memory.
    EXPECT_EQ(sql("SELECT balance FROM accounts WHERE number=10001"), QStringLiteral("75.0"));
    EXPECT_EQ(deposit->cachedRunningBalance(), 75);
    // The register shows and selects it.
    EXPECT_EQ(entries().selectedEntries(), QList<TLMAccountEntry *>{deposit.get()});
}

// Edit and Delete under the account register follow their own rule after OK, whatever the
// register shown: All Accounts shows no account, so they stay off while its selection holds the
// changed entry.
TEST_F(TLMEntrySheetCommitTest, EditAndDeleteFollowTheirRuleAfterOK)
{
    window->selectAllAccountsWithSubAccount(std::monostate());
    // The combined register has a controller of its own, so the selection is made and checked
    // there and not through entries().
    TLMAccountEntryOutlineViewController &all = *window->allAccountsEntries_OutlineViewController();
    const auto deposit = entryNumbered(20001);
    all.selectEntry(deposit.get());
    window->Entry_Edit();
    TLMEntrySheet *sheet = depositSheet();
    ASSERT_TRUE(sheet->isOpen());
    type(sheet->Amount_Field(), QStringLiteral("90.00"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    EXPECT_EQ(all.selectedEntries(), QList<TLMAccountEntry *>{deposit.get()});
    // Checked after OK on purpose: the register has a selected entry at that moment, which alone
    // must not switch the buttons on.
    for (const char *name : {"editEntry_Button", "deleteEntry_Button"})
        EXPECT_FALSE(window->window()->findChild<QWidget *>(QLatin1String(name))->isEnabled()) << name;
}

// One debit goes through three states: transfer to Savings, transfer to Brokerage, plain payment
// to a payee. After each change the earlier mirror must be gone and the balances must fit.
TEST_F(TLMEntrySheetCommitTest, ATransferKeepsItsMirrorInTheTargetAndFollowsItsChanges)
{
    const auto debit = storeTransferToSavings();
    TLMAccount *savings = account(QStringLiteral("Savings"));
    TLMAccount *brokerage = account(QStringLiteral("Brokerage"));
    // Gives the creator number that new records carry; the mirror's type is expected to have the
    // same creator.
    const QVUIID creator = document->nextID();
    // Of the masked flags, 1 marks a debit and 4 a transfer, so 5 means both are set. The payee is
    // the name of the other account.
    EXPECT_EQ(
        sql("SELECT amount||'|'||toFrom||'|'||(entryFlags&5) FROM entries WHERE number=" + number(debit)),
        QStringLiteral("-25.0|Savings|5"));
    const auto mirror = newestOf(savings);
    ASSERT_NE(mirror, nullptr);
    // The mirror shows the transfer from the other side: a positive amount, Checking as the payee,
    // and flags 2 for a deposit and 4 for a transfer, together 6.
    EXPECT_EQ(
        sql("SELECT amount||'|'||toFrom||'|'||linkedExchangedAmount||'|'||typeNumber||'|'||typeCreator||'|'||"
            "(entryFlags&6) FROM entries WHERE number=" +
            number(mirror)),
        QStringLiteral("25.0|Checking|25.0|100|%1|6").arg(creator.creator));
    EXPECT_EQ(savings->balance(), 25);
    EXPECT_EQ(sql("SELECT balance FROM accounts WHERE number=10002"), QStringLiteral("25.0"));
    // Checking remembers the target, which the sheet can offer for the next transfer.
    EXPECT_TRUE(QVUIIDEqual(checking->lastToAccount(), savings->idee()));

    // Another target: the mirror in Savings goes, with its tombstone, and a new one is made.
    TLMEntrySheet *sheet = editSheetOf(debit);
    // On reopening, the pop-up must show the stored target before another one is chosen.
    EXPECT_EQ(sheet->Account_Accounts_Button()->currentText(), QStringLiteral("Savings"));
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Brokerage"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    // The tombstone row records the removal, so it is not enough that the entry has left the
    // account.
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries WHERE number=" + number(mirror)), QStringLiteral("1"));
    EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE accountNumber=10002"), QStringLiteral("0"));
    const auto moved = newestOf(brokerage);
    ASSERT_NE(moved, nullptr);
    // A different number proves that a new mirror was made and the old one was not moved across.
    EXPECT_NE(moved->idee().number, mirror->idee().number);
    EXPECT_EQ(sql("SELECT amount||'|'||typeNumber FROM entries WHERE number=" + number(moved)),
              QStringLiteral("25.0|100"));
    // The 25 that Savings had received are taken back along with the mirror.
    EXPECT_EQ(savings->balance(), 0);

    // Back to a payee: the mirror goes and the exchanged amount is the amount.
    sheet = editSheetOf(debit);
    // Tag 0 is the payee choice in the label's menu and tag 1 the account choice.
    sheet->PayeeLabel_Button()->itemWithTag(0)->trigger();
    EXPECT_FALSE(sheet->Payee_Box()->isHidden());
    type(sheet->Payee_Box(), QStringLiteral("Grocer"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries WHERE number=" + number(moved)), QStringLiteral("1"));
    EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE accountNumber=10003"), QStringLiteral("0"));
    // With the transfer flag cleared, the exchanged amount falls back to the entry's own -25.
    EXPECT_EQ(
        sql("SELECT linkedExchangedAmount||'|'||toFrom||'|'||(entryFlags&4) FROM entries WHERE number=" +
            number(debit)),
        QStringLiteral("-25.0|Grocer|0"));
}

// The mirror can be found although the entry names an account that does not exist. If the search
// relied on that account, the old mirror would stay in Savings beside the new one.
TEST_F(TLMEntrySheetCommitTest, AMirrorFoundThroughAStaleAccountIsReplacedInTheChosenAccount)
{
    const auto debit = storeTransferToSavings();
    // Fetched while the link is still intact, to have the number whose removal is checked below.
    const auto mirror = newestOf(account(QStringLiteral("Savings")));
    // The entry names an account that is gone; the mirror is still found among all entries.
    debit->setLinkedAccount(QVUIIDMake(0, 99999));
    TLMEntrySheet *sheet = editSheetOf(debit);
    // The link must survive the missing account; otherwise the sheet would treat the entry as a
    // plain payment and leave the mirror alone.
    ASSERT_TRUE(sheet->editState().editEntryDictionary->linked);
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Brokerage"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries WHERE number=" + number(mirror)), QStringLiteral("1"));
    const auto made = newestOf(account(QStringLiteral("Brokerage")));
    ASSERT_NE(made, nullptr);
    // OK also repairs the stale reference: the debit now names Brokerage, 10003, and the new
    // mirror's number.
    EXPECT_EQ(
        sql("SELECT linkedAccountNumber||'|'||linkedEntryNumber FROM entries WHERE number=" + number(debit)),
        QStringLiteral("10003|") + number(made));
}

// The same OK is pressed twice, first against a trigger that refuses a write and then without it.
// The first press must undo its work in the database and in memory, or the second would store
// something double.
TEST_F(TLMEntrySheetCommitTest, AFailedWriteLeavesEverythingAsItWasAndASecondOKStoresItOnce)
{
    const struct
    {
        const char *name;
        // The first trigger stops the insert of an entry. The second refuses only the update of
        // Savings' account row, so writes to other rows can succeed first and have to be undone.
        const char *trigger;
    } cases[] = {
        {"entries",
         "CREATE TEMP TRIGGER refuse BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT,'no'); END;"},
        {"mirror's account", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts WHEN OLD.number=10002 "
                             "BEGIN SELECT RAISE(ABORT,'no'); END;"},
    };
    TLMAccount *savings = account(QStringLiteral("Savings"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.trigger);
        // Taken with the trigger in place and before the sheet opens, so any difference comes from
        // OK.
        const QStringList before = databaseContents();
        const TLMAccountEntryList checkingEntries = checking->entries();
        const TLMAccountEntryList savingsEntries = savings->entries();
        // New categories also enter the document's memory, and a failed OK must take them out
        // again.
        const qsizetype categories = document->allCategories().size();
        window->Entry_Debit(true);
        TLMEntrySheet *sheet = debitSheet();
        choose(sheet->Account_Accounts_Button(), QStringLiteral("Savings"));
        type(sheet->Amount_Field(), QStringLiteral("25.00"));
        // Neither level exists yet, so the attempt has categories to create and, on failure, to
        // take back.
        type(sheet->Category_Box(), QStringLiteral("Transfers:Saving"));
        click(sheet->OK_Button());
        EXPECT_TRUE(sheet->isOpen());
        // The typed values stay in the fields, which is what lets the second OK work without
        // typing them again.
        EXPECT_EQ(sheet->Amount_Field()->text(), QStringLiteral("25.00"));
        EXPECT_EQ(sheet->Category_Box()->text(), QStringLiteral("Transfers:Saving"));
        EXPECT_EQ(databaseContents(), before);
        EXPECT_EQ(checking->entries(), checkingEntries);
        EXPECT_EQ(savings->entries(), savingsEntries);
        EXPECT_EQ(checking->balance(), 50);
        EXPECT_EQ(savings->balance(), 0);
        EXPECT_EQ(document->allCategories().size(), categories);
        // The sheet is still open with an unfinished edit, so the document must not be saved or
        // synced.
        EXPECT_FALSE(document->canSaveOrSync());

        // Without the trigger the same OK stores everything once.
        exec("DROP TRIGGER refuse;");
        // Nothing in the sheet is touched between the two clicks.
        click(sheet->OK_Button());
        EXPECT_FALSE(sheet->isOpen());
        EXPECT_TRUE(document->canSaveOrSync());
        // A count of 1 shows that nothing from the refused attempt was left behind.
        EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE accountNumber=10002"), QStringLiteral("1"));
        EXPECT_EQ(sql("SELECT count(*) FROM categories WHERE name='Saving'"), QStringLiteral("1"));
        // Checking goes from 50 to 25 and Savings from 0 to 25.
        EXPECT_EQ(checking->balance(), 25);
        EXPECT_EQ(savings->balance(), 25);
        // The next case starts from the document as it was.
        entries().selectRow(rowOf(newestOf(checking).get()));
        // Holding both entries in shared pointers keeps them alive while the accounts drop them
        // below.
        const auto stored = newestOf(checking);
        const auto mirror = newestOf(savings);
        // From here on the case is undone by hand: first the rows, then the lists in memory, then
        // the balances, and last the account rows, which need the recomputed balances.
        ASSERT_TRUE(stored->removeFromSQLite3(document->database()));
        ASSERT_TRUE(mirror->removeFromSQLite3(document->database()));
        checking->removeEntry(stored.get());
        savings->removeEntry(mirror.get());
        // The balance is checked against 50 and 0 in the next round, so it has to be computed anew
        // without the removed entries.
        checking->cacheRunningBalances();
        savings->cacheRunningBalances();
        exec("DELETE FROM removedentries; DELETE FROM categories WHERE name IN ('Transfers','Saving');");
        // The SQL names parent and child, while here Transfers alone is taken from the list; the
        // recache then rebuilds the set whose size the next case compares.
        document->categories().removeIf([](const auto &category) { return category->name() == "Transfers"; });
        std::ignore = document->recacheAllCategories();
        // Writes the restored balances back, so the next case starts with an account row that
        // agrees with memory.
        ASSERT_TRUE(checking->writePostEntryEditDataToSQLite3(document->database()));
        ASSERT_TRUE(savings->writePostEntryEditDataToSQLite3(document->database()));
    }
}

// Three things in turn: which account a first switch to a transfer picks, how the sheet grows for
// a second currency, and when a payee fills in the category.
TEST_F(TLMEntrySheetCommitTest, TheTransferControlsChooseTheAccountSizeTheViewAndFillTheCategory)
{
    TLMAccount *savings = account(QStringLiteral("Savings"));
    TLMAccount *brokerage = account(QStringLiteral("Brokerage"));
    // The first switch takes the last transfer source unless it is gone or the account itself.
    const struct
    {
        // A usable account is taken as it is. Checking itself, an unknown number and a null
        // identifier are each unusable and lead to the same fallback, Brokerage.
        QVUIID last;
        TLMAccount *chosen;
    } cases[] = {
        {savings->idee(), savings},
        {checking->idee(), brokerage},
        {QVUIIDMake(0, 99999), brokerage},
        {QVUIIDNull(), brokerage},
    };
    for (const auto &c : cases) {
        // Set before the sheet opens; the switch to a transfer reads it from the account being
        // edited.
        checking->setLastFromAccount(c.last);
        window->Entry_Deposit(false);
        TLMEntrySheet *sheet = depositSheet();
        // Calls the label's handler directly with tag 1, the account choice; further down the menu
        // item itself is triggered.
        sheet->FromLabel_Button(1);
        EXPECT_EQ(sheet->editState().editEntryDictionary->linkedAccount, c.chosen);
        EXPECT_EQ(sheet->Account_Accounts_Button()->currentText(), c.chosen->name());
        EXPECT_TRUE(sheet->Payee_Box()->isHidden());
        EXPECT_FALSE(sheet->Account_View()->isHidden());
        // Nothing is stored, so the next row starts from the same accounts.
        sheet->Cancel();
    }

    // One currency: 25 points; two: 55, the sheet 30 taller, the helper disabled without a helper.
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    // Changed in memory only. Checking keeps its currency, so a transfer to Brokerage now involves
    // two.
    brokerage->setCurrency(euro);
    window->Entry_Deposit(false);
    TLMEntrySheet *sheet = depositSheet();
    sheet->PayeeLabel_Button()->itemWithTag(1)->trigger();
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Savings"));
    EXPECT_EQ(sheet->Account_View()->height(), TLMEntrySheet::oneCurrencyHeight);
    EXPECT_TRUE(sheet->Account_Exchanged_Field()->isHidden());
    // Measured with a single currency in view, as the base for both the growth and the way back.
    const int oneCurrencySheet = sheet->height();
    // The distance from the bottom edge, not the y position, is what must stay the same when the
    // sheet grows.
    const int okFromBottom = sheet->height() - sheet->OK_Button()->y();
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Brokerage"));
    EXPECT_EQ(sheet->Account_View()->height(), TLMEntrySheet::twoCurrencyHeight);
    // The account view goes from 25 to 55, and the sheet has to take up the same 30 points.
    EXPECT_EQ(sheet->height(), oneCurrencySheet + 30);
    EXPECT_EQ(sheet->height() - sheet->OK_Button()->y(), okFromBottom); // the buttons move down with it
    EXPECT_FALSE(sheet->Account_Exchanged_Field()->isHidden());
    // No exchange helper has been set in this test, so the button has nothing to open.
    EXPECT_FALSE(sheet->Account_ExchangeHelper_Button()->isEnabled());
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Savings"));
    // Going back to one currency must undo the growth exactly, or the sheet would get taller with
    // each change.
    EXPECT_EQ(sheet->height(), oneCurrencySheet);
    sheet->Cancel();

    // The autofill: an empty category takes the payee's last one, letter case ignored; a typed one stays.
    window->Entry_Deposit(false);
    sheet = depositSheet();
    // This stored deposit is the earlier entry from which the autofill takes "Pay".
    type(sheet->Payee_Box(), QStringLiteral("Employer"));
    type(sheet->Category_Box(), QStringLiteral("Pay"));
    click(sheet->OK_Button());
    // The empty string asks for the fill, "Gifts" must survive it.
    for (const auto &[typed, expected] : {std::pair{QString(), QStringLiteral("Pay")},
                                          std::pair{QStringLiteral("Gifts"), QStringLiteral("Gifts")}}) {
        window->Entry_Deposit(false);
        sheet = depositSheet();
        // Typed before the payee, since the fill happens on leaving the payee box and must find
        // this text in place.
        type(sheet->Category_Box(), typed);
        QApplication::setActiveWindow(sheet); // Tab moves the keyboard only in the active window
        sheet->Payee_Box()->setFocus();
        // Spelled differently from the stored "Employer" to show that letter case does not matter.
        type(sheet->Payee_Box(), QStringLiteral("EMPLOYER"));
        // Tab ends the editing of the payee as a user would; setting the text alone would not
        // leave the box.
        QTest::keyClick(sheet->Payee_Box(), Qt::Key_Tab);
        EXPECT_EQ(sheet->Category_Box()->text(), expected);
        sheet->Cancel();
    }
}

// A helper that answers as a user would, with a fixed rate.
struct ScriptedExchangeHelper : TLMCurrencyExchangeHelperInterface
{
    // The result of the run: 1 accepts the exchange, 0 cancels it.
    int answer = 1;
    double givenRate = 0;
    // Starts at -1, so a test can tell a mode that was handed over from one that never arrived.
    int givenMode = -1;
    // Kept as received, because the test checks the sign and value that the sheet passes in.
    QList<double> amounts;
    void setAmountLabelString(const QString &) override {}
    void setExchangedAmountLabelString(const QString &) override {}
    void setRateMode(int mode) override { givenMode = mode; }
    void setRate(double rate) override { givenRate = rate; }
    void setAmounts(const QList<double> &values) override { amounts = values; }
    void setSourceCurrencyCode(const QString &) override {}
    void setTargetCurrencyCode(const QString &) override {}
    void setSourceCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    void setTargetCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    // Returns at once without showing anything, so the test needs no timer to answer a dialog.
    int runAtPoint(const QPoint &) override { return answer; }
    // value(0) gives 0 for an empty list. With 40 the result is 20.
    double exchangedAmount() const override { return amounts.value(0) * 0.5; }
    QList<double> exchangedAmounts() const override { return {exchangedAmount()}; }
    // A constant that does not depend on setRate(), so the rate found in the sheet afterwards can
    // only come from the helper's answer.
    double rate() const override { return 0.5; }
    int rateMode() const override { return 1; }
};

// The helper's rate of 0.5 must end up in the sheet and in both stored entries, each seen from its
// own currency.
TEST_F(TLMEntrySheetCommitTest, TheExchangeHelperFillsTheExchangedAmountThatATwoCurrencyTransferStores)
{
    ScriptedExchangeHelper helper;
    // Installed before the sheet opens, since the button's state depends on there being a helper.
    TLMSetSharedCurrencyExchangeHelper(&helper);
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    account(QStringLiteral("Brokerage"))->setCurrency(euro);
    window->Entry_Debit(true);
    TLMEntrySheet *sheet = debitSheet();
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Brokerage"));
    type(sheet->Amount_Field(), QStringLiteral("40.00"));
    ASSERT_TRUE(sheet->Account_ExchangeHelper_Button()->isEnabled());
    // Cancelled: nothing changes.
    helper.answer = 0;
    click(sheet->Account_ExchangeHelper_Button());
    // The amounts and the rate must be taken over only after an accepted run.
    EXPECT_FALSE(sheet->editState().editEntryDictionary->currencyExchangeRate.has_value());
    helper.answer = 1;
    click(sheet->Account_ExchangeHelper_Button());
    EXPECT_EQ(helper.givenMode, 1);
    // The helper gets the amount as typed, 40, although the debit will be stored as -40.
    EXPECT_EQ(helper.amounts, QList<double>{40.0});
    EXPECT_EQ(sheet->editState().editEntryDictionary->currencyExchangeRate, 0.5);
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    const auto debit = newestOf(checking);
    // -40 times 0.5 is -20, in Brokerage's currency.
    EXPECT_EQ(sql("SELECT amount||'|'||linkedExchangedAmount FROM entries WHERE number=" + number(debit)),
              QStringLiteral("-40.0|-20.0"));
    // In the mirror the two numbers change places and sign: 20 arrives, and 40 is what it was in
    // Checking.
    EXPECT_EQ(sql("SELECT amount||'|'||linkedExchangedAmount FROM entries WHERE accountNumber=10003"),
              QStringLiteral("20.0|40.0"));
    // The helper is a local object, so the shared pointer to it has to be cleared before the test
    // ends.
    TLMSetSharedCurrencyExchangeHelper(nullptr);
}

// The same path with the real helper, where the test plays the user by typing a rate into its
// view.
TEST_F(TLMEntrySheetCommitTest, TheInstalledHelperOpensAtTheButtonAndItsRateFillsTheExchangedAmount)
{
    TLMCurrencyExchangeHelper::install();
    TLMCurrencyExchangeHelper *helper = TLMCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    account(QStringLiteral("Brokerage"))->setCurrency(euro);
    window->Entry_Debit(true);
    TLMEntrySheet *sheet = debitSheet();
    choose(sheet->Account_Accounts_Button(), QStringLiteral("Brokerage"));
    type(sheet->Amount_Field(), QStringLiteral("40.00"));
    ASSERT_TRUE(sheet->Account_ExchangeHelper_Button()->isEnabled());
    bool shown = false;
    // Scheduled before the click, because the click does not return until the helper is finished;
    // the lambda runs while the helper is open.
    QTimer::singleShot(30, [&] {
        QWidget *view = helper->currencyExchangeHelperView();
        // Noted here and checked after the click, when the view has closed again.
        shown = view->isVisible();
        auto *rate = view->findChild<QLineEdit *>(QStringLiteral("rateField"));
        rate->setText(QStringLiteral("0.25"));
        // Return accepts the rate and ends the run, which lets the click below return.
        QTest::keyClick(rate, Qt::Key_Return);
    });
    click(sheet->Account_ExchangeHelper_Button());
    EXPECT_TRUE(shown);
    EXPECT_DOUBLE_EQ(helper->rate(), 0.25);
    EXPECT_EQ(sheet->editState().editEntryDictionary->currencyExchangeRate, 0.25);
    // 40 times 0.25 is 10. The field may add a currency sign, so the text is searched for the
    // number and not compared whole.
    EXPECT_TRUE(sheet->Account_Exchanged_Field()->text().contains(QStringLiteral("10.00")))
        << sheet->Account_Exchanged_Field()->text().toStdString();
    sheet->Cancel();
    // Removes the installed helper, so a later test that expects none finds none.
    TLMSetSharedCurrencyExchangeHelper(nullptr);
}

// The check box and the type pop-up drive each other, and the number typed by hand must outlast a
// later change of type.
TEST_F(TLMEntrySheetCommitTest, TheCheckBoxAndTheTypePopUpNumberTheCheckThatOKStores)
{
    // The two types differ in the last argument, which makes Check a type that writes checks and
    // Card one that does not.
    const auto check = addType(QStringLiteral("Check"), false, true);
    addType(QStringLiteral("Card"), false, false);
    // Has to be on before the sheet opens, since the test expects the field to be filled without
    // typing.
    TLMPreferences::sharedPreferences()->setNumberChecksAutomatically(true);
    window->Entry_Debit(false);
    TLMEntrySheet *sheet = debitSheet();
    EXPECT_FALSE(sheet->CheckNumber_Button()->isChecked());
    // Gives the focus a known place, so that a jump to the number field would be noticed.
    sheet->Amount_Field()->setFocus();
    // A check type turns the box on and fills the field, the focus staying where it was.
    choose(sheet->Type_Button(), QStringLiteral("Check"));
    EXPECT_TRUE(sheet->CheckNumber_Button()->isChecked());
    // The expected number is asked of the account, so the test does not depend on which checks
    // exist.
    EXPECT_EQ(sheet->CheckNumber_Field()->text(), QString::number(checking->nextAvailableCheckNumber()));
    EXPECT_TRUE(sheet->Amount_Field()->hasFocus() || !sheet->CheckNumber_Field()->hasFocus());
    // "None" changes nothing; another type turns it off.
    choose(sheet->Type_Button(), QStringLiteral("None"));
    EXPECT_TRUE(sheet->CheckNumber_Button()->isChecked());
    choose(sheet->Type_Button(), QStringLiteral("Card"));
    EXPECT_FALSE(sheet->CheckNumber_Button()->isChecked());
    EXPECT_FALSE(sheet->CheckNumber_Field()->isEnabled());
    // The box itself: on, with the number kept and the field focused.
    sheet->CheckNumber_Button()->click();
    EXPECT_TRUE(sheet->CheckNumber_Field()->isEnabled());
    // Typed before the type is chosen again: choosing Check must not replace 1234 with the next
    // available number.
    type(sheet->CheckNumber_Field(), QStringLiteral("1234"));
    choose(sheet->Type_Button(), QStringLiteral("Check"));
    type(sheet->Amount_Field(), QStringLiteral("25.50"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    const auto stored = newestOf(checking);
    // Flag 16 marks a check. The type's number is read from the object, as it is assigned when the
    // type is made.
    EXPECT_EQ(sql("SELECT amount||'|'||(entryFlags&16)||'|'||checkNumber||'|'||typeNumber FROM entries WHERE "
                  "number=" +
                  number(stored)),
              QStringLiteral("-25.5|16|1234|%1").arg(check->idee().number));
    // The last number is kept in two places, the account and the document's preferences for that
    // account, and OK must update both.
    EXPECT_EQ(checking->lastCheckNumber(), 1234);
    EXPECT_EQ(document->accountPreferencesForAccountWithIdee(checking->idee())->lastCheckNumber(), 1234);
}

// The account's first number is 100, and three kinds of wrong input are tried against it: too low,
// negative, and no number.
TEST_F(TLMEntrySheetCommitTest, ACheckNumberBelowTheAccountsFirstKeepsTheSheetOpen)
{
    checking->setStartingCheckNumber(100);
    window->Entry_Debit(false);
    TLMEntrySheet *sheet = debitSheet();
    const QStringList before = databaseContents();
    sheet->CheckNumber_Button()->click();
    // A valid amount, so that only the check number can be the reason for the refusal.
    type(sheet->Amount_Field(), QStringLiteral("5"));
    for (const char *refused : {"99", "-1", "x"}) {
        type(sheet->CheckNumber_Field(), QString::fromLatin1(refused));
        click(sheet->OK_Button());
        EXPECT_TRUE(sheet->isOpen()) << refused;
        // Asks the sheet for its focus widget, which also works when the sheet is not the active
        // window.
        EXPECT_EQ(sheet->focusWidget(), sheet->CheckNumber_Field()) << refused;
        EXPECT_EQ(databaseContents(), before) << refused;
    }
    // The limit itself is allowed: 99 was refused, 100 is stored.
    type(sheet->CheckNumber_Field(), QStringLiteral("100"));
    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    EXPECT_EQ(newestOf(checking)->checkNumber(), 100);
}

// Text that is not wholly an amount, or a negative amount where the sheet takes none, keeps the sheet
// open with the typed text: the field is marked, takes the keyboard, and OK says which field and why.
// Nothing is stored, least of all an entry of 0.00.
TEST_F(TLMEntrySheetCommitTest, AnAmountThatIsNoAmountIsRefusedWithTheFieldAndWhy)
{
    // Collects the messages that would otherwise be shown, so the test can read their text.
    TestPrompter prompter;
    window->Entry_Deposit(false);
    TLMEntrySheet *sheet = depositSheet();
    // Looked up by object name, so the test also holds these names in place; the assertion below
    // stops it if one has changed.
    auto *amount = sheet->findChild<QLineEdit *>(QStringLiteral("depositSheet_Amount_Field"));
    auto *ok = sheet->findChild<QPushButton *>(QStringLiteral("depositSheet_OK_Button"));
    ASSERT_TRUE(amount && ok);
    const QStringList before = databaseContents();
    // "1e400" is beyond the range of a double and counts as no amount. "=5-10" is worked out
    // first, to -5, and is then refused for its sign.
    const std::pair<const char *, const char *> refused[] = {
        {"abc", "\u201cabc\u201d is not an amount."},     {"12,x", "\u201c12,x\u201d is not an amount."},
        {"1.2.3", "\u201c1.2.3\u201d is not an amount."}, {"1e400", "\u201c1e400\u201d is not an amount."},
        {"-12.34", "An amount here can't be negative."},  {"=5-10", "An amount here can't be negative."},
    };
    for (const auto &[typed, why] : refused) {
        SCOPED_TRACE(typed);
        // Emptied for each row, so that a size of 1 means this click brought exactly one message.
        prompter.asked.clear();
        type(amount, QString::fromUtf8(typed));
        click(ok);
        EXPECT_TRUE(sheet->isOpen());
        // The text must stay as typed and not be replaced by a formatted 0.00.
        EXPECT_EQ(amount->text(), QString::fromUtf8(typed));
        // The reason is kept as a dynamic property on the field, the same text as in the tool tip
        // and in the message.
        EXPECT_EQ(amount->property("refusedInput").toString(), QString::fromUtf8(why));
        EXPECT_EQ(amount->toolTip(), QString::fromUtf8(why));
        EXPECT_EQ(sheet->focusWidget(), amount);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked.first().statement, QStringLiteral("Unable to store the Amount."));
        EXPECT_EQ(prompter.asked.first().message, QString::fromUtf8(why));
        EXPECT_EQ(databaseContents(), before);
    }
    // Typing again takes the mark off; an amount as the currency writes it is stored as it reads.
    type(amount, QStringLiteral("$ 1,234.56"));
    // An invalid variant means that the property has been removed and not just emptied.
    EXPECT_FALSE(amount->property("refusedInput").isValid());
    EXPECT_TRUE(amount->toolTip().isEmpty());
    click(ok);
    ASSERT_FALSE(sheet->isOpen());
    // The currency sign, the space and the grouping comma are dropped on reading, which leaves
    // 1234.56.
    EXPECT_EQ(sql("SELECT amount FROM entries WHERE number=" + number(newestOf(checking))),
              QStringLiteral("1234.56"));
}

// Shows that a refused sheet stays in control: neither another tab nor a rapid button gets past
// it, while a valid one is stored and followed by a new sheet.
TEST_F(TLMEntrySheetCommitTest, ARefusedTabKeepsItsSegmentAndTheRapidButtonsStartOnlyAfterAStoredEntry)
{
    TestPrompter prompter;
    // A negative split total refuses to leave the Split tab.
    window->Entry_Deposit(false);
    TLMEntrySheet *sheet = depositSheet();
    // Put straight into the working dictionary, which spares the test from typing into the split
    // table.
    sheet->editState().editEntryDictionary->splitLineItems
        << QVariantMap{{QStringLiteral("category"), QString()},
                       {QStringLiteral("amount"), -5.0},
                       {QStringLiteral("exchangedAmount"), -5.0}};
    // Selecting the segment moves just the control; the call to Mode_Control() afterwards acts on
    // it, as a click would.
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
    sheet->Mode_Control();
    // Entering the Split tab is allowed; the total of -5 is checked when leaving it.
    ASSERT_EQ(sheet->TabView()->indexOfTabViewItem(sheet->TabView()->selectedTabViewItem()),
              int(TLMEntrySheet::splitTab));
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::notesTab);
    sheet->Mode_Control();
    EXPECT_EQ(sheet->TabView()->indexOfTabViewItem(sheet->TabView()->selectedTabViewItem()),
              int(TLMEntrySheet::splitTab));
    // The sheet's own record of the tab must agree with the tab view, or the next switch would
    // start from the wrong one.
    EXPECT_EQ(sheet->selectedTab(), int(TLMEntrySheet::splitTab));
    EXPECT_EQ(prompter.asked.size(), 1);
    // The rapid Debit on the refused sheet: it stays, nothing new opens.
    const TLMAccountEntryList before = checking->entries();
    click(sheet->RapidDebit_Button());
    EXPECT_TRUE(sheet->isOpen());
    // The new sheet must wait until the current entry has been stored.
    EXPECT_FALSE(debitSheet()->isOpen());
    EXPECT_EQ(checking->entries(), before);
    sheet->Cancel();
    // Cancel drops the bad split line along with the edit, and the document can be saved again.
    EXPECT_TRUE(document->canSaveOrSync());

    // The rapid Deposit on a valid debit sheet stores the debit and opens a new deposit sheet.
    window->Entry_Debit(false);
    sheet = debitSheet();
    type(sheet->Amount_Field(), QStringLiteral("7.00"));
    // The debit sheet's button for a deposit: it works like OK and then starts the other kind of
    // entry.
    click(sheet->RapidDeposit_Button());
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_TRUE(depositSheet()->isOpen());
    EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE amount=-7"), QStringLiteral("1"));
    // The debit is stored, but the new deposit sheet is already a running edit and blocks saving
    // again.
    EXPECT_FALSE(document->canSaveOrSync());
    depositSheet()->Cancel();
    EXPECT_TRUE(document->canSaveOrSync());

    // Opened from All Accounts, the sheet offers no rapid buttons.
    window->selectAllAccountsWithSubAccount({});
    ASSERT_TRUE(window->showsAllAccounts());
    TLMEntryEditState &edit = window->entryEditState();
    // Filled by hand in place of the edit command. It must be complete before Populate(), which
    // takes the entry from it.
    edit.editEntry = entryNumbered(20001).get();
    edit.editEntryIsNew = false;
    sheet = depositSheet();
    sheet->Populate();
    sheet->Open();
    // One button is hidden and the other disabled, since a new entry needs an account and All
    // Accounts names none.
    EXPECT_TRUE(sheet->RapidDeposit_Button()->isHidden());
    EXPECT_FALSE(sheet->RapidDebit_Button()->isEnabled());
    sheet->Close();
}

} // namespace
