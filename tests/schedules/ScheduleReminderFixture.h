// A document with "Checking" and "Savings" (dollars) and a daily debit schedule of 5.00 to
// "Bakery" in Checking, started on 5 December and committed through 7 December, opened with its
// real window offscreen on 10 December at noon; the look-ahead is two days. Errors the window
// shows are collected instead of shown. Controls are found by their names.
#pragma once

#include "app/ZARNController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "schedules/TLMScheduleReminderSheet.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "support/TestTableDump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

// Builds a small accounts package on disk, opens it with its window under a fixed clock, and gives
// tests helpers to drive the reminder sheet and read back the list and the database. SetUp sets
// the clock, error handler and preferences first, then writes the rows by SQL, and only then opens
// the document, so that loading sees all of them. A test usually calls open(), presses controls by
// name and compares rows(), query() or dumpAll(). The clock, handler, window factory and
// preferences are shared by the whole process, so TearDown has to reset what later tests depend
// on.
class ScheduleReminderFixture : public ::testing::Test
{
public:
    // The date as a yyyymmdd integer, the form the schedule tables use; it must agree with the
    // clock override in SetUp.
    static constexpr int32_t today = 20261210;

protected:
    void SetUp() override
    {
        // Returns the same moment on every call, so time stands still during a test.
        QVSetCurrentDateOverride([] { return QDateTime(QDate(2026, 12, 10), QTime(12, 0)); });
        TLMAccountsDocumentController::install();
        controller.hooks().launchWindowOpen = [] {};
        // Records the error names and then empties the controller. The lambda captures this, so
        // TearDown must remove it before the fixture is destroyed.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->name();
            errors.removeAllErrors();
        });
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Both saved preferences are read before the first assertion. If SetUp stops early,
        // TearDown still runs and would otherwise write back the members' defaults.
        quitWhenClosed = preferences.quitWhenDocumentIsClosed();
        preferences.setQuitWhenDocumentIsClosed(false);
        preferences.setScheduleLookAheadType(0);
        preferences.setScheduleLookAhead(2);
        removeConfirm = preferences.entryRemoveConfirm();
        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // The rows refer to each other by number: the schedule names account 10001, and the
        // committed entries name schedule 30001. Those entries cover 20261205, 20261206 and
        // 20261207, so 8 December is the first daily date not yet committed.
        execOnFile(
            QDir(package).filePath(QStringLiteral("Accounts.db")),
            "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
            "UPDATE general SET currency='USD';"
            "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
            "('Checking',0,10001,28,'USD'),('Savings',0,10002,28,'USD');"
            "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
            "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,toFrom,linkedAccountCreator,"
            "linkedAccountNumber,linkedExchangedAmount,modifiedDate,userModifiedDate,repeatIntervalType,"
            "repeatInterval,customIntervalType,customIntervalQualifier,customIntervalData,repeatUntilType,"
            "repeatUntil,alternateDayStyle) VALUES "
            "(0,10001,0,30001,20261205,-5,0,1,0,0,0,0,'Bakery',2147483647,0,0,0,0,1,1,10,1,1,1,1,0);"
            "INSERT INTO schedulecommittedentries VALUES (0,30001,0,900,2147483647,0,20261205),"
            "(0,30001,0,901,2147483647,0,20261206),(0,30001,0,902,2147483647,0,20261207);");
        document = readPackageWithWindow(package, folder.filePath(QStringLiteral("Home.working.db")));
        // The cast gives null for any other kind of controller, which the assertion turns into a
        // failed setup instead of a crash.
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        // Borrowed pointers, usable only while the document lives. An index past the end gives
        // null, so a non-null second account shows that both were loaded.
        checking = document->accounts().value(0).get();
        savings = document->accounts().value(1).get();
        ASSERT_NE(savings, nullptr);
        window->selectAccount(checking, std::monostate());
        window->window()->activateWindow();
        QApplication::setActiveWindow(window->window());
    }
    void TearDown() override
    {
        // Closes a sheet left open by a test before its window and document go away.
        if (sheet() && sheet()->isOpen())
            sheet()->ScheduleReminderSheet_Cancel();
        // Cleared before the document is released, so that sheet() returns null from here on
        // instead of following a stale pointer.
        window = nullptr;
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quitWhenClosed);
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(removeConfirm);
        // Comes last, so the document still closes under the fixed date.
        QVSetCurrentDateOverride(nullptr);
    }

    // Null when there is no window or no reminder sheet of this type; TearDown relies on this
    // after a failed SetUp.
    TLMScheduleReminderSheet *sheet() const
    {
        return window ? dynamic_cast<TLMScheduleReminderSheet *>(window->scheduleReminder()) : nullptr;
    }
    // Searches all descendants of the sheet by object name and type, and returns null if none
    // fits. The sheet itself must exist, as it is used unchecked.
    template <typename Widget = QWidget> Widget *control(const char *name) const
    {
        return sheet()->findChild<Widget *>(QLatin1String(name));
    }
    QTableView *list() const { return control<QTableView>("scheduleReminderList"); }
    // Sends a real mouse click, so a disabled button doesn't react, just as for a user.
    void press(const char *name) const { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    // Opens the sheet as Schedule › Scheduled Entries... does.
    void open() const
    {
        window->Schedule_ScheduledEntries();
        // A failed assertion leaves only this helper; the calling test goes on unless it checks
        // for a fatal failure itself.
        ASSERT_TRUE(sheet()->isOpen());
    }
    // The rows' dates and marks, as "20261208+" for a marked row.
    QStringList rows() const
    {
        QStringList rows;
        // Keeps the list's own order, so comparing the result checks the sorting as well as the
        // marks.
        for (const auto &entry : sheet()->reminderList().entries())
            rows << QString::number(entry->date()) + (sheet()->reminderList().IsEntryCommitted(entry.get())
                                                          ? QStringLiteral("+")
                                                          : QString());
        return rows;
    }
    QString query(const char *sql) const { return TestQueryRows(document->database(), sql); }
    // Joins five tables in a fixed order, so equal dumps before and after an action show that it
    // left their dumped contents unchanged.
    QString dumpAll() const
    {
        QString dump;
        for (const char *table :
             {"entries", "schedules", "schedulecommittedentries", "accounts", "splitlineitems"})
            dump += TestTableDump(document->database(), table);
        return dump;
    }
    // Runs on the open document's connection, unlike the SQL in SetUp, which is written to the
    // file before opening. False means that SQLite reported an error.
    bool execute(const char *sql) const
    {
        return sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ZARNController controller;
    // Declared before the document, so the folder is deleted after it: members are destroyed in
    // reverse order.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;
    TLMAccount *checking = nullptr;
    TLMAccount *savings = nullptr;
    QStringList shownErrors;
    bool quitWhenClosed = true;
    bool removeConfirm = true;
};
