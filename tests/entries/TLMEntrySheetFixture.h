// The entry sheets' test fixture: a package of Checking (with a deposit and two debits), Savings and
// Brokerage opened with its window under the program's application object, "now" fixed.
#pragma once

#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "entries/TLMEntrySheet.h"
#include "entries/TLMEntrySheetFocus.h"
#include "entries/TLMEntrySheetServices.h"
#include "entries/TLMSplitTableCells.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/dates/ZARNDatePicker.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/windows/ZARNTabViewItem.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace entrysheettest {

// Checking (first, so the register shows it) with a deposit and two debits; Savings and Brokerage beside it.
constexpr const char *accountsSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES "
    "('Checking',0,10001,28),('Savings',0,10002,28),('Brokerage',0,10003,28);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,notes) VALUES "
    "(0,10001,0,20001,20231201,100,2,2147483647,'Employer','first'),"
    "(0,10001,0,20002,20231202,-20,1,2147483647,'Grocer','second'),"
    "(0,10001,0,20003,20231203,-30,1,2147483647,'Garage','third');";

// Noon local time on 9 March 2024, later than the seeded entries (December 2023) and than the last
// entry date SetUp gives Checking (5 January 2024), so a test can tell which of the three a date
// came from.
const QDateTime testNow(QDate(2024, 3, 9), QTime(12, 0));

// Whether a cell of the sheet's split table has its editor up and the keyboard.
inline bool editing(TLMEntrySheet &sheet)
{
    // The sheet's own focusWidget() remembers its focused child even while the sheet isn't the
    // active window, which QApplication::focusWidget() would not.
    QWidget *focus = sheet.focusWidget();
    // Cell editors are direct children of the table's viewport. The visibility check rules out an
    // editor that was hidden but is still remembered as the focus child.
    return focus && focus->parentWidget() == sheet.Split_Table()->viewport() && focus->isVisible();
}

// A derived fixture calls this SetUp before its own setup and this TearDown after its own cleanup,
// since document, window and checking exist only between the two.
class TLMEntrySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before the package is read: the cast to TLMAccountsDocumentController
        // further down succeeds only for a controller made here.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<TLMAccountsDocumentController>(name); });
        controller.hooks().launchWindowOpen = [] {};
        // Reported errors are dropped instead of shown, so nothing waits to be dismissed. An error
        // alone therefore doesn't fail a test; the test has to check the outcome.
        QVErrorController::setDisplayHandler(
            [](QVErrorController &errors, QObject *) { errors.removeAllErrors(); });
        QVSetCurrentDateOverride([] { return testNow; });
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Saved ahead of the first ASSERT, because TearDown runs even when SetUp fails and would
        // otherwise write zeros into the shared preferences. A test that changes any other
        // preference must restore it itself.
        saved = {preferences.defaultDateWhenAddingEntries(), preferences.numberChecksAutomatically(),
                 preferences.selectWhichFieldFirstWhenChangingEntries(),
                 preferences.quitWhenDocumentIsClosed()};
        // Has to be off for as long as the document can close, which includes the reset in
        // TearDown.
        preferences.setQuitWhenDocumentIsClosed(false);
        preferences.setSelectWhichFieldFirstWhenChangingEntries(1);

        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), accountsSQL);
        // Runs after accountsSQL, so added rows can refer to accounts 10001 to 10003 and must not
        // reuse entry numbers 20001 to 20003 under creator 0.
        if (const char *more = additionalSQL())
            execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), more);
        document = readPackageWithWindow(package, folder.filePath(QStringLiteral("Home.working.db")));
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpen);
        checking = account(QStringLiteral("Checking"));
        ASSERT_NE(checking, nullptr);
        window->selectAccount(checking, {});
        // Dates are whole numbers, year * 10000 + month * 100 + day: 2024 * 10000 + 1 * 100 + 5 =
        // 20240105.
        checking->setLastEntryDate(20240105);
    }
    void TearDown() override
    {
        // The document goes first, while the window factory, error handler, fixed clock and quit
        // preference still hold, so closing it runs under the same conditions as the test. From
        // here on window and checking dangle.
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        QVSetCurrentDateOverride(nullptr);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setDefaultDateWhenAddingEntries(saved.defaultDate);
        preferences.setNumberChecksAutomatically(saved.numberChecks);
        preferences.setSelectWhichFieldFirstWhenChangingEntries(saved.changing);
        preferences.setQuitWhenDocumentIsClosed(saved.quit);
    }

    // Rows a test adds to the package before it opens.
    virtual const char *additionalSQL() const { return nullptr; }
    TLMAccount *account(const QString &name) const
    {
        // The match is exact and case-sensitive. The pointer is borrowed from the document, and an
        // unknown name gives null.
        for (const auto &candidate : document->accounts())
            if (candidate->name() == name)
                return candidate.get();
        return nullptr;
    }
    TLMEntrySheet *depositSheet() { return dynamic_cast<TLMEntrySheet *>(window->depositSheet()); }
    TLMEntrySheet *debitSheet() { return dynamic_cast<TLMEntrySheet *>(window->debitSheet()); }
    TLMAccountEntryOutlineViewController &entries() { return *window->entryOutlineViewController(); }
    TLMAccountEntryOutlineView &outline()
    {
        return *static_cast<TLMAccountEntryOutlineView *>(entries().outlineView());
    }
    // The visible row that shows the entry, or its line item when `line` is given.
    qint64 rowOf(const TLMAccountEntry *entry, const TLMAccountEntrySplitLineItem *line = nullptr)
    {
        // The search normally ends at the first row without an item; the bound only stops it
        // should that row never come.
        for (qint64 row = 0; row < entries().rowCount() + 64; ++row) {
            const QModelIndex index = outline().itemAtRow(row);
            if (!index.isValid())
                break;
            // With a line given, the entry plays no part. Without one, rows showing line items are
            // passed over, so a split entry is found at its own row and not at one of its lines.
            if (line ? entries().splitLineItemOfIndex(index) == line
                     : (!entries().splitLineItemOfIndex(index) && entries().entryOfIndex(index) == entry))
                return row;
        }
        return -1;
    }
    std::shared_ptr<TLMAccountEntry> entryNumbered(int32_t number)
    {
        // Looks in Checking only and compares the number without the creator: 20002 gives the
        // debit of 20 to Grocer.
        for (const auto &entry : checking->entries())
            if (entry->idee().number == number)
                return entry;
        return nullptr;
    }
    // Every table of the working database, row by row.
    QStringList databaseContents()
    {
        // Tables come in name order and rows in rowid order, so lists taken before and after an
        // action are equal when the stored text is unchanged.
        QStringList contents;
        QStringList tables;
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(document->database(),
                           "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &statement,
                           nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        for (const QString &table : tables) {
            const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8();
            // A table that can't be read this way, such as one declared WITHOUT ROWID, is left
            // out. A failed prepare sets the statement to null, so there is nothing to finalize.
            if (sqlite3_prepare_v2(document->database(), sql.constData(), -1, &statement, nullptr) !=
                SQLITE_OK)
                continue;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row{table};
                // NULL and empty text both come out as an empty part, and a blob is cut at its
                // first zero byte, so differences of those kinds don't show.
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    row << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
                contents << row.join(u'|');
            }
            sqlite3_finalize(statement);
        }
        return contents;
    }
    std::shared_ptr<TLMAccountEntryType> addType(const QString &name, bool deposit, bool check)
    {
        auto type = std::make_shared<TLMAccountEntryType>();
        type->setName(name);
        type->setIdee(document->nextID());
        type->setIsDeposit(deposit);
        type->setIsCheck(check);
        // The list is a local copy, so the new type reaches the account only through setTypes.
        TLMAccountEntryTypeList types = checking->types();
        types << type;
        checking->setTypes(types);
        return type;
    }

    ZARNController controller;
    // Declared before the document so that it is destroyed after it; the package and the working
    // database lie in this folder and are deleted with it.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;
    TLMAccount *checking = nullptr;
    // SetUp fills this by position, so the order of the members must match the order of the values
    // there.
    struct
    {
        int defaultDate;
        bool numberChecks;
        int changing;
        bool quit;
    } saved{};

    // Types the text into the field as a user does, replacing what it holds.
    static void type(QLineEdit *field, const QString &text)
    {
        // Real key events make the field emit textEdited and run completion, which setText would
        // not. An empty text just clears the field.
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
    }
    // Picks an item of a pop-up as a user does, so that its action runs.
    static void choose(QComboBox *popUp, int index)
    {
        // setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand. It is sent even when the item was already current.
        popUp->setCurrentIndex(index);
        Q_EMIT popUp->activated(index);
    }
    static void choose(QComboBox *popUp, const QString &title)
    {
        // Matches the whole title, case-sensitively. A missing title fails the test, but the
        // ASSERT leaves only this function and the caller goes on.
        const int index = popUp->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        choose(popUp, index);
    }
};

} // namespace entrysheettest
