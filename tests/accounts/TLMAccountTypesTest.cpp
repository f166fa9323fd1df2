// The Types pane of the account sheet and the entry-type window, driven with QTest: adding a type,
// removing one that entries and a schedule use (retired at OK), the default pop-ups, importing,
// Cancel, and a retirement the database refuses.

#include "AccountsWindowFixture.h"

#include "accounts/TLMAccountEditSheet.h"
#include "accounts/TLMTypeEditWindow.h"
#include "model/entries/TLMAccountEntryType.h"
#include "widgets/buttons/QVPopUpButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Checking has the types ATM, Check (a check type) and Payroll (a deposit type); Check is its
// default debit type. Three entries and one schedule use Check; Savings has "check" and "Interest".
const char *const checkingWithTypes =
    "INSERT INTO accounts (name,creator,number,version,defaultDebitTypeCreator,defaultDebitTypeNumber) "
    "VALUES ('Checking',0,10001,28,0,30002),('Savings',0,10002,28,NULL,NULL);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES "
    "(0,10001,'ATM',0,30001,0,0,0),(0,10001,'Check',0,30002,1,0,0),(0,10001,'Payroll',0,30003,0,1,0),"
    "(0,10002,'check',0,30004,1,0,0),(0,10002,'Interest',0,30005,0,1,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "typeCreator,typeNumber) VALUES (0,10001,0,20001,20260105,-10,1,2147483647,0,30002),"
    "(0,10001,0,20002,20260106,-20,1,2147483647,0,30002),(0,10001,0,20003,20260107,-30,1,2147483647,0,30002),"
    "(0,10001,0,20004,20260108,40,2,2147483647,0,30003);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,entryFlags,typeCreator,"
    "typeNumber) VALUES (0,10001,0,40001,20260201,-50,1,0,30002);";

// Helpers for driving the Types pane and the entry-type window it opens. The tests change types in
// the sheet, see them at once in the table and pop-ups, and look in the database after the sheet's
// OK or Cancel, since the sheet holds the changes back until OK.
class TLMAccountTypes : public AccountsWindowFixture
{
protected:
    // The sheet opens for the current account, so Checking is selected first. Returns null if no
    // sheet of the expected class came up, which is why callers assert on the result before using
    // it.
    TLMAccountEditSheet *editChecking(TLMAccountsDocumentController *window)
    {
        window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
        window->account_Edit_Button();
        auto *sheet = dynamic_cast<TLMAccountEditSheet *>(window->accountEditSheet());
        if (sheet)
            sheet->accountEditSheet_ModeControl(TLMAccountEditSheetServices::typesTab);
        return sheet;
    }
    // Turns each table row into its first four cells joined by bars, so that a whole table
    // compares as a list of strings. An unmarked cell leaves nothing between its bars, as in
    // "Payroll||•|".
    static QStringList rows(TLMAccountEditSheet *sheet)
    {
        QStringList shown;
        const QAbstractItemModel *model = sheet->accountEditSheet_Types_Table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << model->index(row, column).data().toString();
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }
    // Matches the name exactly, case included. If no row has it, the selection stays as it was, so
    // a misspelt name shows up only in the checks that follow.
    static void selectType(TLMAccountEditSheet *sheet, const QString &name)
    {
        const QAbstractItemModel *model = sheet->accountEditSheet_Types_Table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                sheet->accountEditSheet_Types_Table()->selectRow(row);
    }
    // Runs `open` (which brings the entry-type window up) and answers the window with `answer`.
    static void inTypeWindow(TLMAccountEditSheet *sheet, const std::function<void()> &open,
                             const std::function<void(TLMTypeEditWindow *)> &answer)
    {
        bool answered = false;
        // The timer is set before open() is called, because open() does not return until the
        // entry-type window has closed. The answer therefore runs inside that call and has to
        // close the window itself, with OK or Cancel, or the test would hang.
        QTimer::singleShot(20, [&] {
            TLMTypeEditWindow *window = sheet->typeEditWindow();
            if (window && window->isRunning()) {
                answered = true;
                answer(window);
            }
        });
        open();
        // Without this check a window that never appeared would skip the answer, and the
        // expectations inside it, without a word.
        EXPECT_TRUE(answered) << "the entry-type window did not come up";
    }
    QString typeUses(const char *table)
    {
        const QByteArray sql =
            QByteArray("SELECT count(DISTINCT typeNumber) || ' ' || min(typeCreator) FROM ") + table +
            " WHERE number IN (20001,20002,20003,40001)";
        return text(sql.constData());
    }
};

TEST_F(TLMAccountTypes, AnAddedTypeIsListedAndWrittenAtOK)
{
    TLMAccountsDocumentController *window = open(checkingWithTypes);
    ASSERT_NE(window, nullptr);
    TLMAccountEditSheet *sheet = editChecking(window);
    ASSERT_NE(sheet, nullptr);
    const QString bullet(QChar(0x2022));
    // The second cell marks a check type and the third a deposit type. The fourth is marked for
    // the types that are not deposits, so ATM and Check have it and Payroll does not; it does not
    // show the default.
    EXPECT_EQ(rows(sheet), QStringList({"ATM|||" + bullet, "Check|" + bullet + "||" + bullet,
                                        "Payroll||" + bullet + "|"}));
    EXPECT_EQ(sheet->accountEditSheet_Types_DefaultDebitType_Button()->currentText(), "Check");
    // Checking's row names only a default debit type, 30002; with no default deposit type given
    // the pop-up falls back to None.
    EXPECT_EQ(sheet->accountEditSheet_Types_DefaultDepositType_Button()->currentText(), "None");

    inTypeWindow(
        sheet, [&] { QTest::mouseClick(sheet->accountEditSheet_Types_Add_Button(), Qt::LeftButton); },
        [](TLMTypeEditWindow *typeWindow) {
            QTest::keyClicks(typeWindow->typeEditWindow_Name_Field(), QStringLiteral("Direct Deposit"));
            // Debit is chosen first so that the check box can be set, which prepares a deposit
            // type whose box is still checked when OK is pressed.
            typeWindow->cellWithTag(TLMTypeEditWindow::debitTag)->click();
            typeWindow->typeEditWindow_IsCheck_Button()->setChecked(true);
            // Deposit turns the check box off for use, but leaves its state.
            typeWindow->cellWithTag(TLMTypeEditWindow::depositTag)->click();
            EXPECT_FALSE(typeWindow->typeEditWindow_IsCheck_Button()->isEnabled());
            EXPECT_TRUE(typeWindow->typeEditWindow_IsCheck_Button()->isChecked());
            QTest::mouseClick(typeWindow->typeEditWindow_OK_Button(), Qt::LeftButton);
        });
    // The names sort as ATM, Check, Direct Deposit, Payroll, so the new type is at index 2.
    EXPECT_EQ(rows(sheet).value(2), "Direct Deposit||" + bullet + "|") << "in name order, no check mark";
    EXPECT_EQ(sheet->accountEditSheet_Types_DefaultDepositType_Button()->count(), 4)
        << "two deposit types, a separator and None";

    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    // isCheck is 0 although the box was still checked at OK: a deposit type is not stored as a
    // check type. The account number keeps the query to Checking's own types.
    EXPECT_EQ(text("SELECT name || ' ' || isCheck || ' ' || isDeposit FROM types WHERE name='Direct Deposit' "
                   "AND accountNumber=10001"),
              "Direct Deposit 0 1");
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
}

TEST_F(TLMAccountTypes, ARemovedTypeIsRetiredAtOKAndItsUsersShareOneNullType)
{
    TLMAccountsDocumentController *window = open(checkingWithTypes);
    ASSERT_NE(window, nullptr);
    TLMAccountEditSheet *sheet = editChecking(window);
    ASSERT_NE(sheet, nullptr);
    // Check is the type with the most to undo: entries 20001 to 20003, schedule 40001 and the
    // default debit type all name it.
    selectType(sheet, QStringLiteral("Check"));
    QTest::mouseClick(sheet->accountEditSheet_Types_Delete_Button(), Qt::LeftButton);
    EXPECT_EQ(rows(sheet).size(), 2);
    EXPECT_EQ(sheet->accountEditSheet_Types_DefaultDebitType_Button()->currentText(), "None")
        << "the removed default goes quietly";
    EXPECT_EQ(text("SELECT count(*) FROM removedtypes"), "0") << "nothing before OK";

    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    // The one row in removedtypes keeps the identity of the removed type, creator 0 and number
    // 30002.
    EXPECT_EQ(text("SELECT count(*) || ' ' || creator || ' ' || number FROM removedtypes"), "1 0 30002");
    // One distinct number means that the three entries share a single null type. The lowest
    // creator is 2147483647, the null creator, so none of them still has creator 0.
    EXPECT_EQ(text("SELECT count(DISTINCT typeNumber) || ' ' || min(typeCreator) FROM entries "
                   "WHERE number IN (20001,20002,20003)"),
              "1 2147483647");
    EXPECT_EQ(text("SELECT typeCreator FROM schedules WHERE number=40001"), "2147483647");
    EXPECT_NE(text("SELECT typeNumber FROM schedules WHERE number=40001"),
              text("SELECT typeNumber FROM entries WHERE number=20001"))
        << "the schedule has a null type of its own";
    EXPECT_EQ(text("SELECT typeNumber FROM entries WHERE number=20004"), "30003") << "others keep theirs";
    // Checking had three types and keeps ATM and Payroll. The "check" of Savings is a separate
    // type under account 10002 and is not counted.
    EXPECT_EQ(text("SELECT count(*) FROM types WHERE accountNumber=10001"), "2");
    // The default must go from the account object as well as from the pop-up, or it would name a
    // type the account no longer has.
    EXPECT_EQ(account(QStringLiteral("Checking"))->defaultDebitType(), nullptr);
    // The records in memory name the new null types too, so that their next write keeps them.
    for (const auto &entry : account(QStringLiteral("Checking"))->allEntries())
        if (entry->amount() < 0)
            EXPECT_EQ(entry->type().creator, QVUIIDNullCreator);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
}

TEST_F(TLMAccountTypes, CancelPutsTheTypesBackAndImportSkipsNamesOfAnyCase)
{
    TLMAccountsDocumentController *window = open(checkingWithTypes);
    ASSERT_NE(window, nullptr);
    TLMAccountEditSheet *sheet = editChecking(window);
    ASSERT_NE(sheet, nullptr);
    QVPopUpButton *import = sheet->accountEditSheet_Types_Import_Button();
    ASSERT_EQ(import->count(), 4) << "title, separator, Checking, Savings";
    EXPECT_EQ(import->itemText(0), "Import Types From:");
    const int savings = import->findText(QStringLiteral("Savings"));
    // The item is listed but disabled, so the model's flags are asked; finding the text alone
    // would not tell.
    EXPECT_FALSE(import->model()->flags(import->model()->index(import->findText("Checking"), 0)) &
                 Qt::ItemIsEnabled)
        << "the edited account is not offered";
    // Calls the pop-up's handler with the item's index, as choosing Savings would. Of its two
    // types "check" matches Check regardless of case and is skipped, so 3 types become 4.
    sheet->accountEditSheet_Types_Import_Button(savings);
    EXPECT_EQ(rows(sheet).size(), 4) << "\"check\" is there as Check; Interest is added";
    selectType(sheet, QStringLiteral("ATM"));
    // Return in the table edits the selected type; the window's Cancel leaves it as it was.
    QString shownName;
    inTypeWindow(
        sheet, [&] { QTest::keyClick(sheet->accountEditSheet_Types_Table(), Qt::Key_Return); },
        [&](TLMTypeEditWindow *typeWindow) {
            shownName = typeWindow->typeEditWindow_Name_Field()->text();
            // The name is changed before Cancel so that an edit written straight into the type
            // would show in the table afterwards.
            typeWindow->typeEditWindow_Name_Field()->setText(QStringLiteral("Cash Machine"));
            QTest::mouseClick(typeWindow->typeEditWindow_Cancel_Button(), Qt::LeftButton);
        });
    EXPECT_EQ(shownName, "ATM");
    EXPECT_EQ(rows(sheet).value(0).section(QLatin1Char('|'), 0, 0), "ATM");
    // ATM is still selected from before the edit. Removing it after the import gives the sheet's
    // Cancel two kinds of change to take back, an added type and a removed one.
    QTest::mouseClick(sheet->accountEditSheet_Types_Delete_Button(), Qt::LeftButton);

    QTest::mouseClick(sheet->accountEditSheet_Cancel_Button(), Qt::LeftButton);
    QStringList names;
    for (const auto &type : account(QStringLiteral("Checking"))->types())
        names << type->name();
    // ATM has returned and the imported Interest is gone, so the account's own list is as it was
    // before the sheet opened.
    EXPECT_EQ(names, QStringList({"ATM", "Check", "Payroll"}));
    EXPECT_EQ(text("SELECT count(*) FROM removedtypes"), "0");
}

TEST_F(TLMAccountTypes, ARetirementTheDatabaseRefusesLeavesEveryTableAsItWas)
{
    TLMAccountsDocumentController *window = open(checkingWithTypes);
    ASSERT_NE(window, nullptr);
    // Refuses the record of the retired type, a step of the OK, so that whatever else the OK has
    // written must be rolled back.
    ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE INSERT ON removedtypes BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END;"));
    // Collects the type of every entry and schedule into one string to compare after the failure.
    // With these rows it holds 0:30002 four times, from three entries and the schedule, and
    // 0:30003 once.
    const QString before = text("SELECT group_concat(typeCreator || ':' || typeNumber) FROM "
                                "(SELECT typeCreator, typeNumber FROM entries UNION ALL "
                                "SELECT typeCreator, typeNumber FROM schedules)");
    TLMAccountEditSheet *sheet = editChecking(window);
    ASSERT_NE(sheet, nullptr);
    selectType(sheet, QStringLiteral("Check"));
    QTest::mouseClick(sheet->accountEditSheet_Types_Delete_Button(), Qt::LeftButton);
    sheet->accountEditSheet_ModeControl(TLMAccountEditSheetServices::generalTab);
    // Adds a rename to the same OK, so the test also covers a change that has nothing to do with
    // types and must go back along with the removal.
    QTest::keyClicks(sheet->accountEditSheet_Name_Field(), QStringLiteral(" 2"));
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);

    EXPECT_FALSE(shownErrors.isEmpty()) << "the failure is said";
    EXPECT_EQ(text("SELECT count(*) FROM removedtypes"), "0");
    // The same query as before the attempt; a single entry or schedule left on a null type would
    // make the strings differ.
    EXPECT_EQ(text("SELECT group_concat(typeCreator || ':' || typeNumber) FROM "
                   "(SELECT typeCreator, typeNumber FROM entries UNION ALL "
                   "SELECT typeCreator, typeNumber FROM schedules)"),
              before);
    EXPECT_EQ(text("SELECT count(*) FROM types WHERE accountNumber=10001"), "3");
    // Looked up by the old name, so it is found only if the rename was undone in memory too.
    TLMAccount *checking = account(QStringLiteral("Checking"));
    ASSERT_NE(checking, nullptr) << "the name went back";
    // The type must be back in the account object and be its default again; the table checks above
    // say nothing about the objects in memory.
    EXPECT_NE(checking->typeWithIdee(QVUIIDMake(0, 30002)), nullptr) << "Check is the account's again";
    EXPECT_NE(checking->defaultDebitType(), nullptr);
    EXPECT_EQ(text("SELECT name FROM accounts WHERE number=10001"), "Checking");
    // A refused save must not leave the document unable to save or sync later.
    EXPECT_TRUE(document->canSaveOrSync());
}

} // namespace
