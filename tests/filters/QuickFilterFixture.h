// A document with one account, "Checking", holding four deposits described "ABC" (12.50,
// resolved), "abc" (112.50), "abcd" (1.25) and "ab" (5.00, resolved) on four days of December
// 2026, opened with its real window offscreen on the register. The clock is fixed, the errors the
// window shows are collected instead of shown, and the custom date range is answered by the test.
#pragma once

#include "app/ZARNController.h"
#include "filters/TLMQuickFilterField.h"
#include "filters/TLMQuickFilterServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "widgets/text/ZARNChiseledTextField.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

// Writes a real accounts package to disk in SetUp, fills it by SQL and opens it with its window,
// so that tests drive the widgets and read the outcome from the lists and from the document's
// database. SetUp changes process-wide state (clock, error handler, preferences, window factory)
// that TearDown restores or clears, so an override of either must call the one here. A fatal
// failure in SetUp skips the test body but still runs TearDown, which therefore copes with a
// document that was not opened.
class QuickFilterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the document opens. With the day at 10 December 2026, "This Month" covers all
        // four deposits.
        QVSetCurrentDateOverride([] { return QDateTime(QDate(2026, 12, 10), QTime(12, 0)); });
        TLMAccountsDocumentController::install();
        controller.hooks().launchWindowOpen = [] {};
        // Tests look the names up in shownErrors. The controller is emptied afterwards, or its
        // errors would be collected again on the next call. The handler captures this, so TearDown
        // has to remove it.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->name();
            errors.removeAllErrors();
        });
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Filled in the member order of the struct: quit, behaviour, keep. Read before the setter
        // below runs, or TearDown would restore the test's value.
        saved = {preferences.quitWhenDocumentIsClosed(), preferences.filterBehaviorAfterChangingEntries(),
                 preferences.saveFilterSettings()};
        preferences.setQuitWhenDocumentIsClosed(false);
        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // Flags 258 (256 + 2) mark the two deposits that the tests expect as resolved; the two
        // with plain 2 are unresolved. Dates are numbers in year, month, day order.
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")),
                   "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
                   "UPDATE general SET currency='USD';"
                   "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
                   "('Checking',0,10001,28,'USD');"
                   "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                   "folderCreator,description) VALUES "
                   "(0,10001,0,20001,20261201,12.5,258,2147483647,'ABC'),"
                   "(0,10001,0,20002,20261202,112.5,2,2147483647,'abc'),"
                   "(0,10001,0,20003,20261203,1.25,2,2147483647,'abcd'),"
                   "(0,10001,0,20004,20261204,5,258,2147483647,'ab');");
        if (const char *more = additionalSQL())
            execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), more);
        document = readPackageWithWindow(package, folder.filePath(QStringLiteral("Home.working.db")));
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        // For an empty list value(0) gives a null pointer, which the check below reports. The
        // document owns the account, so this bare pointer ends with it.
        checking = document->accounts().value(0).get();
        ASSERT_NE(checking, nullptr);
        window->window()->show();
        window->window()->activateWindow();
        // Keyboard focus follows the active window, and both type() and the checks of
        // focusWidget() rely on it.
        QApplication::setActiveWindow(window->window());
        window->selectAccount(checking, std::monostate());
        window->EntryTab_Enter();
    }
    void TearDown() override
    {
        window = nullptr;
        // Destroyed while the test's error handler and the switched-off quit preference still
        // apply, so closing neither shows an error nor acts on the user's own preference.
        document.reset();
        // A runner set by a test may capture that test's locals, so it must not outlast the test.
        TLMQuickFilterServices::setDateRangeRunner(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setQuitWhenDocumentIsClosed(saved.quit);
        preferences.setFilterBehaviorAfterChangingEntries(saved.behaviour);
        preferences.setSaveFilterSettings(saved.keep);
        QVSetCurrentDateOverride(nullptr);
    }
    // Further rows for a derived fixture, run after the four deposits are in and before the
    // document is read, so they may refer to account 10001. Null means none.
    virtual const char *additionalSQL() const { return nullptr; }

    // Searches the whole window below its top level; null if no child has both the name and the
    // type.
    template <typename Widget = QWidget> Widget *named(const char *name) const
    {
        return window->window()->findChild<Widget *>(QLatin1String(name));
    }
    TLMQuickFilterField *field(const char *name = "search_Field") const
    {
        return named<TLMQuickFilterField>(name);
    }
    ZARNChiseledTextField *label(const char *name = "filter_Label_Field") const
    {
        return named<ZARNChiseledTextField>(name);
    }
    // Whether the label's first letter is bold.
    static bool bold(const ZARNChiseledTextField *label)
    {
        QTextCursor cursor(const_cast<QTextDocument *>(&label->document()));
        // A cursor's format is that of the character before it, so position 1 reads the first
        // letter.
        cursor.setPosition(1);
        return cursor.charFormat().font().bold();
    }
    static int icons(const ZARNChiseledTextField *label)
    {
        // An image inside the text counts as one object replacement character.
        return int(label->stringValue().count(QChar::ObjectReplacementCharacter));
    }
    // The item of the field's menu (or of one of its submenus) with the code.
    static QAction *item(const TLMQuickFilterField *field, int tag)
    {
        // Goes through the menus breadth first. An item that opens a submenu is not compared
        // itself, and separators are skipped because their absent data would read as 0 and match
        // tag 0.
        QList<QMenu *> menus{field->searchMenuTemplate()};
        while (!menus.isEmpty()) {
            QMenu *menu = menus.takeFirst();
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    menus.append(action->menu());
                else if (!action->isSeparator() && action->data().toInt() == tag)
                    return action;
            }
        }
        return nullptr;
    }
    // Chooses the item of the field's menu with the code, as a click in the menu does.
    static void choose(TLMQuickFilterField *field, int tag)
    {
        QAction *action = item(field, tag);
        // Leaves choose() alone; the calling test goes on.
        ASSERT_NE(action, nullptr) << tag;
        action->trigger();
    }
    static void type(TLMQuickFilterField *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // The descriptions of the entries a list shows, in its order.
    static QStringList shown(const TLMAccountEntryOutlineViewController *list)
    {
        QStringList descriptions;
        for (const auto &entry : list->entries())
            descriptions << entry->description();
        // Sorted by character code, capitals first, so expected lists do not depend on the order
        // of the rows: "ABC", "ab", "abc", "abcd".
        descriptions.sort(Qt::CaseSensitive);
        return descriptions;
    }
    QStringList registerShows() const { return shown(window->entryOutlineViewController()); }

    // One value of the working database.
    QVariant value(const char *sql) const
    {
        // A statement that fails, a result without rows and a NULL all give an invalid value,
        // which reads as 0 or as empty text. Finalizing a null statement does nothing.
        sqlite3_stmt *statement = nullptr;
        QVariant result;
        if (sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
                result = qlonglong(sqlite3_column_int64(statement, 0));
            else if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        return result;
    }
    bool execute(const char *sql) const
    {
        // Runs on the document's own connection, so a TEMP trigger created here also applies to
        // what the document writes.
        return sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ZARNController controller;
    // Declared before the document and so destroyed after it: the files outlast their user.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;
    TLMAccount *checking = nullptr;
    QStringList shownErrors;
    struct
    {
        bool quit;
        int behaviour;
        bool keep;
    } saved{};
};
