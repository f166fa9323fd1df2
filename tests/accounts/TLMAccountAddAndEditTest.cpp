// Adding an account through its sheet, typed into and confirmed with QTest: the free name, the
// first account of an empty document, what OK lists, writes and selects, what Cancel gives back,
// and a write that fails.

#include "AccountsWindowFixture.h"
#include "support/TestPrompter.h"

#include "entries/TLMEntrySheetServices.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/text/QVTextField.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tests drive the sheet with real key and mouse events and then compare what the window shows,
// what the document lists and, through text(), what the database row holds. The account pointers
// they keep belong to the document and must not be used once it is reset or read again.
class TLMAccountAddAndEdit : public AccountsWindowFixture
{
protected:
    // Types into the sheet's name field in place of what it holds.
    static void typeName(TLMAccountEditSheetServices *sheet, const QString &name)
    {
        QLineEdit *field = sheet->accountEditSheet_Name_Field();
        field->setFocus();
        field->selectAll();
        // The old text is deleted by its own key press because keyClicks sends nothing for an
        // empty string: typing QString() has to leave the field empty, not holding the old name.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, name);
    }
};

TEST_F(TLMAccountAddAndEdit, TheNewAccountTakesTheFirstFreeName)
{
    // The expected names show the search starting at the number of accounts plus one, not at the
    // lowest gap. Two names, "Account 2" and "Savings", give "Account 3" although "Account 1" is
    // free; three names including "Account 4" start at 4, find it taken and give "Account 5". With
    // "account 2" alone the start is 2, and the different case does not count as taken.
    const struct
    {
        const char *name;
        QStringList names;
        const char *proposed;
    } cases[] = {
        {"a gap below the count", {"Account 2", "Savings"}, "Account 3"},
        {"the next number", {"Account 1", "Account 2", "Account 3"}, "Account 4"},
        {"the next number taken", {"Account 4", "Savings", "Cash"}, "Account 5"},
        {"letter case counts", {"account 2"}, "Account 2"},
        {"no accounts", {}, "Account 1"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(TLMAccountsDocumentController::freeAccountName(row.names, QStringLiteral("Account")),
                  row.proposed)
            << row.name;

    // The window asks with its document's names.
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Account 2',0,10001,28),"
             "('Savings',0,10002,28);");
    ASSERT_NE(window, nullptr);
    auto *add = window->window()->findChild<QPushButton *>(QStringLiteral("VRE_accountsDrawer_Add_Button"));
    ASSERT_NE(add, nullptr);
    // The click has to return while the sheet is still up, since the following lines read the
    // sheet and then cancel it from the same thread.
    add->click(); // the button under the accounts list
    ASSERT_NE(window->accountEditSheet(), nullptr);
    // The document holds the same two names as the first row of the table, so the proposal must be
    // the same.
    EXPECT_EQ(window->accountEditSheet()->accountEditSheet_Name_Field()->text(), "Account 3");
    EXPECT_TRUE(window->accountEditSheet()->accountEditSheet_Cancel_Button()->isEnabled());
    EXPECT_FALSE(document->canSaveOrSync()) << "saving waits while the sheet is up";
    QTest::mouseClick(window->accountEditSheet()->accountEditSheet_Cancel_Button(), Qt::LeftButton);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountAddAndEdit, AnEmptyDocumentAsksForItsFirstAccountAndOKAddsIt)
{
    // Without SQL the package has no accounts, which is the state that brings the sheet up during
    // loading, with no command from the test.
    TLMAccountsDocumentController *window = open(nullptr);
    ASSERT_NE(window, nullptr);
    TLMAccountEditSheetServices *sheet = window->accountEditSheet();
    ASSERT_NE(sheet, nullptr) << "the sheet comes up by itself after loading";
    EXPECT_TRUE(sheet->accountEditSheet()->isVisible());
    EXPECT_EQ(sheet->accountEditSheet_Name_Field()->text(), "Account 1");
    // With no account to fall back on, the sheet cannot be given up; in the test above, where two
    // accounts exist, the same button is enabled.
    EXPECT_FALSE(sheet->accountEditSheet_Cancel_Button()->isEnabled());
    // Escape does not give up the first account either.
    QApplication::setActiveWindow(sheet->accountEditSheet());
    QTest::keyClick(sheet->accountEditSheet_Name_Field(), Qt::Key_Escape);
    EXPECT_TRUE(sheet->accountEditSheet()->isVisible());

    typeName(sheet, QStringLiteral("Checking"));
    QVTextField *balance = sheet->accountEditSheet_StartingBalance_Field();
    balance->setFocus();
    balance->selectAll();
    // No Backspace is needed here: the whole text is selected, so the first typed character
    // replaces it.
    QTest::keyClicks(balance, QStringLiteral("125.5"));
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);

    EXPECT_FALSE(sheet->accountEditSheet()->isVisible());
    TLMAccount *checking = account(QStringLiteral("Checking"));
    ASSERT_NE(checking, nullptr) << accountNames().join(", ").toStdString();
    EXPECT_EQ(window->currentAccount(), checking);
    EXPECT_EQ(document->accounts_Visible().size(), 1);
    EXPECT_EQ(window->entryOutlineViewController()->rowCount(), 0) << "an empty register";
    // One string checks three columns at once. In SQLite a NULL operand makes the whole ||
    // expression NULL, so a column left unset fails the comparison too. The currency was never
    // chosen in the sheet, so USD has to come from the new account itself.
    EXPECT_EQ(text("SELECT name || ' ' || startingBalance || ' ' || currency FROM accounts"),
              "Checking 125.5 USD");
    // A new account must come with preferences of its own, in which both tables already have
    // "date" as their selected column.
    const std::shared_ptr<TLMAccountPreferences> preferences =
        document->accountPreferencesForAccountWithIdee(checking->idee());
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier(QStringLiteral("entry")), "date");
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier(QStringLiteral("reconcile")), "date");
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
}

TEST_F(TLMAccountAddAndEdit, CancelHandsTheSameIdentifierToTheNextRecord)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    window->account_Add_MenuItem();
    ASSERT_NE(window->editAccount(), nullptr);
    // The identifier is copied out before Escape, as the account being edited is given up with the
    // sheet. The document must then hand out the same identifier next, so a cancelled sheet uses
    // none up.
    const QVUIID abandoned = window->editAccount()->idee();
    QApplication::setActiveWindow(window->accountEditSheet()->accountEditSheet());
    // Escape closes the sheet here because the document already has an account, unlike the sheet
    // for a first one.
    QTest::keyClick(window->accountEditSheet()->accountEditSheet_Name_Field(), Qt::Key_Escape);
    EXPECT_FALSE(window->accountEditSheet()->accountEditSheet()->isVisible());
    EXPECT_EQ(accountNames(), QStringList({"Checking"}));
    EXPECT_EQ(document->nextIdee(), abandoned);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountAddAndEdit, EditingRenamesTheCurrentAccountAndAnEmptyNameIsRefused)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    // Editing works on the current account, so the selection has to come before the edit command.
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    window->account_Edit_Button();
    TLMAccountEditSheetServices *sheet = window->accountEditSheet();
    ASSERT_NE(sheet, nullptr);
    typeName(sheet, QString());
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_TRUE(sheet->accountEditSheet()->isVisible()) << "an empty name keeps the sheet up";
    // A refused empty name is replaced by the account's present one. The next typeName therefore
    // starts from "Checking" and must replace it, or the name would become "CheckingHouse".
    EXPECT_EQ(sheet->accountEditSheet_Name_Field()->text(), "Checking");

    typeName(sheet, QStringLiteral("House"));
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_FALSE(sheet->accountEditSheet()->isVisible());
    EXPECT_EQ(accountNames(), QStringList({"House"}));
    EXPECT_EQ(text("SELECT name FROM accounts"), "House");
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountAddAndEdit, HidingTheShownAccountShowsTheNextWholeAndShowingPutsItBack)
{
    // The entries are chosen so that a wrong account shows in the sums: Checking has -10, Savings
    // has 25 and 5, and Cash has none.
    TLMAccountsDocumentController *window = open(
        "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
        "UPDATE general SET currency='USD';"
        "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD'),"
        "('Savings',0,10002,28,'USD'),('Cash',0,10003,28,'USD');"
        "INSERT INTO entries "
        "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
        "VALUES (0,10001,0,20001,20260105,-10,1,2147483647),(0,10002,0,20002,20260105,25,2,2147483647),"
        "(0,10002,0,20003,20260106,5,2,2147483647);");
    ASSERT_NE(window, nullptr);
    const auto visibleNames = [this] {
        QStringList names;
        for (const auto &each : document->accounts_Visible())
            names << each->name();
        return names;
    };
    ASSERT_EQ(visibleNames(), QStringList({"Checking", "Savings", "Cash"}));
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccount *savings = account(QStringLiteral("Savings"));
    // Selects the account, opens its sheet, sets the box to the wanted state and confirms. The
    // selection comes first because the edit command takes the current account, which hiding an
    // account changes.
    const auto setShown = [&](TLMAccount *edited, bool shown) {
        window->selectAccount(edited, std::monostate());
        window->account_Edit_Button();
        window->accountEditSheet()->accountEditSheet_ShowAccount_Button()->setChecked(shown);
        QTest::mouseClick(window->accountEditSheet()->accountEditSheet_OK_Button(), Qt::LeftButton);
    };

    setShown(checking, false);
    EXPECT_TRUE(checking->hidden());
    EXPECT_EQ(window->currentAccount(), savings) << "the next account is shown";
    EXPECT_TRUE(window->window()->windowTitle().endsWith(QStringLiteral(":  Savings")))
        << window->window()->windowTitle().toStdString();
    // Collects the owner of each listed entry. Exactly two, both Savings, proves that the register
    // was filled anew: a leftover Checking row would appear as a third item or another pointer.
    QList<TLMAccount *> listed;
    for (const auto &entry : window->entryOutlineViewController()->entries())
        listed << entry->account();
    EXPECT_EQ(listed, QList<TLMAccount *>({savings, savings})) << "the register lists Savings";
    auto *balance = window->window()->findChild<QLabel *>(QStringLiteral("accountBalance_Field"));
    ASSERT_NE(balance, nullptr);
    // 25 + 5 = 30.00 is Savings alone; with Checking's -10 counted in, the label would read 20.00.
    // Only a part of the text is compared, so other text may stand around the number.
    EXPECT_TRUE(balance->text().contains(QStringLiteral("30.00"))) << balance->text().toStdString();
    auto *deposit = window->window()->findChild<QAbstractButton *>(QStringLiteral("depositEntry_Button"));
    ASSERT_NE(deposit, nullptr);
    ASSERT_TRUE(deposit->isEnabled());
    QTest::mouseClick(deposit, Qt::LeftButton);
    ASSERT_NE(window->depositSheet(), nullptr);
    EXPECT_TRUE(window->depositSheet()->isOpen()) << "Deposit opens its sheet for Savings";
    // The sheet is cancelled before accounts are edited again, so no entry is added and the
    // balances stay as they were.
    window->depositSheet()->Cancel();

    // The last shown account hidden too: All Accounts, whole.
    setShown(account(QStringLiteral("Cash")), false);
    // Cash is already hidden, so Savings is the last visible account and there is no next one to
    // show. The current account then becomes null, which the window titles "All Accounts".
    setShown(savings, false);
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_TRUE(window->window()->windowTitle().endsWith(QStringLiteral(":  All Accounts")));
    EXPECT_TRUE(visibleNames().isEmpty());

    // Shown again, each account goes back to its place.
    window->toggleHiddenAccounts();
    // The accounts are shown again in the order Savings, Checking, Cash, while the list must read
    // Checking, Savings, Cash. Simply appending each one as it returns would fail the check.
    setShown(savings, true);
    setShown(checking, true);
    setShown(account(QStringLiteral("Cash")), true);
    EXPECT_EQ(visibleNames(), QStringList({"Checking", "Savings", "Cash"}));
    EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(TLMAccountAddAndEdit, AWriteTheDatabaseRefusesLeavesTheAccountsAsTheyWere)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    window->selectAccount(checking, std::monostate());
    // The triggers are added to the open document's own database after loading and selecting, so
    // only the writes from the sheet meet them. Refusing both INSERT and UPDATE makes adding and
    // editing fail alike.
    ASSERT_TRUE(execute(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON accounts BEGIN SELECT RAISE(ABORT, 'no'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT, 'no'); END;"));

    // A new account leaves the document's lists again.
    window->account_Add_Button();
    typeName(window->accountEditSheet(), QStringLiteral("Savings"));
    QTest::mouseClick(window->accountEditSheet()->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_EQ(accountNames(), QStringList({"Checking"}));
    EXPECT_EQ(document->accounts_Visible().size(), 1);
    EXPECT_EQ(window->currentAccount(), checking);
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_TRUE(document->canSaveOrSync());

    // An edited one takes back its values.
    shownErrors.clear();
    window->account_Edit_Button();
    // The edit changes both the name and the visibility, so restoring only one of them would be
    // noticed. The checks below use the pointer taken before the edit, so the same object must get
    // its old values back.
    typeName(window->accountEditSheet(), QStringLiteral("House"));
    window->accountEditSheet()->accountEditSheet_ShowAccount_Button()->setChecked(false);
    QTest::mouseClick(window->accountEditSheet()->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_EQ(checking->name(), "Checking");
    EXPECT_FALSE(checking->hidden());
    EXPECT_EQ(document->accounts_Visible().size(), 1);
    EXPECT_TRUE(document->accounts_Hidden().isEmpty());
    EXPECT_EQ(text("SELECT name FROM accounts"), "Checking");
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_TRUE(document->canSaveOrSync());
}

} // namespace

namespace {

// Checking in dollars with one debit of 10.00; euros are worth two dollars' rate.
constexpr const char *currenciesSQL =
    "INSERT INTO currencies "
    "(code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,decimalSeparator,"
    "rate,lastUpdate) VALUES ('USD','US "
    "Dollar','$',1,',','.',1,20260101),('EUR','Euro','E',1,'.',',',2,20260101);"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES (0,10001,0,20001,20260105,-10,1,2147483647);";

TEST_F(TLMAccountAddAndEdit, AnotherCurrencyAsksWhetherTheAmountsFollow)
{
    // The rates are 1 for USD and 2 for EUR, so applying them turns -10 into -10 / (2 / 1) = -5.0.
    const struct
    {
        const char *name;
        bool apply;
        const char *amount;
        bool refused = false;
    } cases[] = {
        {"Cancel keeps the amounts", false, "-10.0"},
        {"OK divides them by the rates' ratio", true, "-5.0"},
        {"a write the database refuses leaves every amount", true, "-10.0", true},
    };
    // The temporary folder lasts for the whole test, so each row numbers its own package and
    // working database and starts from fresh data.
    int opened = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        shownErrors.clear();
        TLMAccountsDocumentController *window =
            open(currenciesSQL, QStringLiteral("Document %1").arg(++opened));
        ASSERT_NE(window, nullptr);
        // Only updates of an entry's amount are refused. The account's change to EUR still goes
        // through, and the failure falls on the amounts alone.
        if (row.refused)
            ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE UPDATE OF amount ON entries BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END;"));
        TLMAccount *checking = account(QStringLiteral("Checking"));
        window->selectAccount(checking, std::monostate());
        window->account_Edit_MenuItem();
        QVPopUpButton *popUp = window->accountEditSheet()->accountEditSheet_Currency_Button();
        const int euro = popUp->findText(QStringLiteral("EUR (Euro)"));
        ASSERT_GE(euro, 0);
        popUp->setCurrentIndex(euro);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT popUp->activated(euro);
        QString statement;
        // The click on OK does not return until the question is answered, so the answer has to run
        // from the fixture's timer while the question is up.
        withAlert(
            window,
            [&] {
                QTest::mouseClick(window->accountEditSheet()->accountEditSheet_OK_Button(), Qt::LeftButton);
            },
            [&](QVAlert *alert) {
                statement = alert->statement();
                QTest::keyClick(alert->window(), Qt::Key_Return); // answers neither button
                if (row.apply)
                    QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
                else
                    QTest::keyClick(alert->window(), Qt::Key_Escape);
            });
        EXPECT_EQ(statement, "The selected Account's Currency has changed.  Would you like to apply the new "
                             "Currency rate to your existing Entries and Schedules?");
        // The account takes the new currency in all three rows, even after Cancel; the question
        // decides only about the amounts.
        EXPECT_EQ(checking->currency()->code(), "EUR");
        EXPECT_EQ(text("SELECT currency FROM accounts"), "EUR");
        EXPECT_EQ(text("SELECT amount FROM entries"), row.amount);
        // One decimal matches the way SQLite writes a real number as text, so the same expected
        // string checks both the row and the loaded entry.
        EXPECT_EQ(QString::number(checking->allEntries().first()->amount(), 'f', 1), row.amount);
        EXPECT_EQ(shownErrors.isEmpty(), !row.refused) << shownErrors.join(", ").toStdString();
        EXPECT_TRUE(document->canSaveOrSync());
        document.reset();
    }
}

// A starting balance that is not wholly an amount keeps the sheet up with the typed text: the field
// is marked and OK says which field and why. The balance is never stored as 0.
TEST_F(TLMAccountAddAndEdit, AStartingBalanceThatIsNoAmountIsRefusedWithTheFieldAndWhy)
{
    TestPrompter prompter;
    // The stored balance is 7 and not 0, so a refused text that was saved as zero would show.
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version,startingBalance) VALUES "
             "('Checking',0,10001,28,7);");
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    window->account_Edit_Button();
    TLMAccountEditSheetServices *sheet = window->accountEditSheet();
    ASSERT_NE(sheet, nullptr);
    auto *balance = sheet->accountEditSheet()->findChild<QLineEdit *>(
        QStringLiteral("accountEditSheet_StartingBalance_Field"));
    auto *ok =
        sheet->accountEditSheet()->findChild<QPushButton *>(QStringLiteral("accountEditSheet_OK_Button"));
    ASSERT_TRUE(balance && ok);
    // Three of these begin like a number: a parser that stopped at the first wrong character would
    // accept 12, 1.2 and 5.
    for (const char *typed : {"abc", "12,x", "1.2.3", "5-"}) {
        SCOPED_TRACE(typed);
        prompter.asked.clear();
        balance->setFocus();
        balance->selectAll();
        QTest::keyClick(balance, Qt::Key_Backspace);
        QTest::keyClicks(balance, QString::fromLatin1(typed));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(sheet->accountEditSheet()->isVisible());
        // The refused text stays for correction, unlike an empty name, which is replaced by the
        // old one.
        EXPECT_EQ(balance->text(), QString::fromLatin1(typed));
        EXPECT_TRUE(balance->property("refusedInput").isValid());
        // The list is cleared on each pass, so one entry means one message per refusal; the ASSERT
        // also keeps first() from running on an empty list.
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked.first().statement, QStringLiteral("Unable to store the Starting Balance."));
        EXPECT_EQ(prompter.asked.first().message,
                  QStringLiteral("\u201c%1\u201d is not an amount.").arg(QString::fromLatin1(typed)));
        EXPECT_EQ(account(QStringLiteral("Checking"))->startingBalance(), 7);
    }
    balance->selectAll();
    QTest::keyClick(balance, Qt::Key_Backspace);
    // After the refusals a valid text must still go through. The sign before the symbol, the
    // space, the thousands separator and the trailing zero are all accepted, giving -1234.5.
    QTest::keyClicks(balance, QStringLiteral("-$ 1,234.50"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(sheet->accountEditSheet()->isVisible());
    EXPECT_EQ(account(QStringLiteral("Checking"))->startingBalance(), -1234.5);
    EXPECT_EQ(text("SELECT startingBalance FROM accounts"), "-1234.5");
}

} // namespace
