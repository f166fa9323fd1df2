// A document with one account, "Checking" (starting balance 0, dollars), holding +100.00, −30.00,
// −20.00 and +15.00 on four days, opened with its real window offscreen and shown on the reconcile
// tab. The clock is fixed, errors the window shows are collected instead of shown, and the
// questions of the tab are answered by steps the tests give. Controls are found by their names.
#pragma once

#include "app/ZARNController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "reconcile/TLMReconcileServices.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

// The fixture creates a package on disk, fills its database by SQL, opens it with its window and
// enters the reconcile tab. Tests then act through the widgets, by mouse and keys, and check label
// texts, the model or the working database. Rows must be selected before a command that acts on
// them, and a command that raises a question has to run inside withQuestion. Clock, error display,
// window factory and quit preference are process-wide, so TearDown puts them back.
class ReconcileTabFixture : public ::testing::Test
{
protected:
    // The clock's day, and its date number as the account stores it.
    static constexpr int32_t today = 20261210;

    // The order matters: clock and handlers are in place before anything opens, and the rows are
    // inserted before the document reads the package. A failed ASSERT leaves this method early;
    // the test body is then skipped, but TearDown still runs.
    void SetUp() override
    {
        QVSetCurrentDateOverride([] { return QDateTime(QDate(2026, 12, 10), QTime(12, 0)); });
        TLMAccountsDocumentController::install();
        controller.hooks().launchWindowOpen = [] {};
        // Clearing the errors after noting their names keeps one from being collected again with
        // the next. The handler captures this fixture, so it must be unset before the fixture
        // goes.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->name();
            errors.removeAllErrors();
        });
        // The old value is kept because the preference object is shared; it is put back once the
        // document is closed.
        quitWhenClosed = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // Entry numbers 20001 to 20004 belong to 100, −30, −20 and 15 in that order, so
        // flagsOf(20002) reads the −30.00 entry. Together they make 65.
        execOnFile(
            QDir(package).filePath(QStringLiteral("Accounts.db")),
            "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
            "UPDATE general SET currency='USD';"
            "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
            "('Checking',0,10001,28,'USD');"
            "INSERT INTO entries "
            "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) VALUES "
            "(0,10001,0,20001,20261201,100,2,2147483647),(0,10001,0,20002,20261202,-30,1,2147483647),"
            "(0,10001,0,20003,20261203,-20,1,2147483647),(0,10001,0,20004,20261204,15,2,2147483647);");
        document = readPackageWithWindow(package, folder.filePath(QStringLiteral("Home.working.db")));
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        // value(0) gives a null pointer when there is no account. The raw pointer does not keep
        // the account alive; it is for use while the document is open.
        checking = document->accounts().value(0).get();
        ASSERT_NE(checking, nullptr);
        window->selectAccount(checking, std::monostate());
        window->window()->activateWindow();
        QApplication::setActiveWindow(window->window());
        window->Reconcile_Enter();
        ASSERT_NE(list(), nullptr);
        ASSERT_EQ(list()->entries().size(), 4);
    }
    void TearDown() override
    {
        // The window pointer is dropped before the document it was obtained from. The document
        // goes while the error handler and quit preference still hold, so closing it shows no
        // error.
        window = nullptr;
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quitWhenClosed);
        QVSetCurrentDateOverride(nullptr);
    }

    template <typename Widget = QWidget> Widget *named(const char *name) const
    {
        // Gives null when no child has this name or when it is of another widget type.
        return window->window()->findChild<Widget *>(QLatin1String(name));
    }
    QString text(const char *name) const
    {
        const QLabel *label = named<QLabel>(name);
        // The marker tells a missing label from an empty one.
        return label ? label->text() : QStringLiteral("(none)");
    }
    // An amount as the account's currency shows it.
    QString money(double amount) const
    {
        return checking->currency()->formatter()->stringForObjectValue(amount);
    }
    QAbstractButton *button(const char *name) const { return named<QAbstractButton>(name); }
    QLineEdit *statementField() const
    {
        return named<QLineEdit>("reconcile_Statement_StatementBalance_Field");
    }
    TLMAccountEntryOutlineViewController *list() const { return window->reconcileOutlineViewController(); }

    // The entry of an amount, and its row in the reconcile list.
    TLMAccountEntry *entryOf(double amount) const
    {
        // Comparing doubles exactly works because the amounts are whole numbers, and the entry
        // found is unambiguous because no two of the fixture's amounts are equal.
        for (TLMAccountEntry *entry : checking->allEntries_NoRetain())
            if (entry->amount() == amount)
                return entry;
        return nullptr;
    }
    // Clicks the rows of the amounts as a user does: the first plainly, the others with Ctrl.
    void selectAmounts(const QList<double> &amounts)
    {
        auto *outline = named<TLMAccountEntryOutlineView>("reconcileList_Outline");
        ASSERT_NE(outline, nullptr);
        outline->show();
        bool first = true;
        for (const double amount : amounts) {
            // Every amount passed in must belong to an entry, as the one found is used at once.
            const qint64 row = list()->indexOfEntryWithIdee(entryOf(amount)->idee());
            ASSERT_NE(row, TLMAccountEntryOutlineViewController::notFound);
            const QRect rect = outline->visualRect(outline->model()->index(int(row), 1));
            // visualRect answers in viewport coordinates, so the click goes to the viewport. The
            // first, plain click replaces any earlier selection and Ctrl adds to it.
            QTest::mouseClick(outline->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers() : Qt::ControlModifier, rect.center());
            first = false;
        }
        // Ctrl on a selected row deselects it, so a repeated amount would fail here.
        ASSERT_EQ(list()->selectedEntries().size(), amounts.size());
    }
    // Types `typed` into the statement field over what it holds, and ends its editing with Return.
    void typeStatementBalance(const QString &typed)
    {
        QLineEdit *field = statementField();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Whether the Account menu's item of `tag` is on.
    bool accountMenuItemEnabled(int tag) const
    {
        // A throwaway action carrying nothing but the tag is enough to ask the window, without
        // looking up the real menu.
        QAction item;
        item.setData(tag);
        return window->validateMenuItem(TLMMenuKind::account, item).enabled;
    }

    // Runs `command`; once the tab's question is up, `answer` runs on it.
    void withQuestion(const std::function<void()> &command, const std::function<void(QVAlert *)> &answer)
    {
        // The command does not return while its question is up, so the answer has to come from a
        // timer that fires inside the question's own event loop. That is why polling starts before
        // the command.
        QTimer poll;
        bool answered = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QVAlert *alert = window->reconcilePane()->runningReconcileAlert();
            if (answered || !alert || !alert->window() || !alert->window()->isVisible())
                return;
            // Marked and stopped before answering, because the answer may process events itself
            // and a further tick would answer twice.
            answered = true;
            poll.stop();
            QApplication::setActiveWindow(alert->window());
            answer(alert);
        });
        poll.start(5);
        command();
        poll.stop();
        EXPECT_TRUE(answered) << "no question came up";
    }
    static void pressOK(QVAlert *alert) { QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton); }
    static void pressCancel(QVAlert *alert) { QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton); }

    // Resolves +100.00 and −30.00 with the tab's Resolve button, types 70 and reconciles.
    void resolveAndReconcile()
    {
        // 100 − 30 makes the 70 typed below, so the statement agrees with the resolved entries;
        // −20.00 and +15.00 stay out of it.
        selectAmounts({100, -30});
        QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
        typeStatementBalance(QStringLiteral("70"));
        withQuestion([&] { QTest::mouseClick(button("reconcile_ReconcileAccount_Button"), Qt::LeftButton); },
                     pressOK);
    }

    // One value of the working database.
    QVariant value(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        QVariant result;
        // Only the first column of the first row is read. An SQL error or an empty result leaves
        // the QVariant invalid, while a NULL column takes the text branch and gives a null string.
        if (sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
                result = qlonglong(sqlite3_column_int64(statement, 0));
            else if (sqlite3_column_type(statement, 0) == SQLITE_FLOAT)
                result = sqlite3_column_double(statement, 0);
            else
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        // Finalizing a null statement does nothing, so a failed prepare needs no separate path.
        sqlite3_finalize(statement);
        return result;
    }
    qlonglong flagsOf(int number) const
    {
        const QByteArray sql = "SELECT entryFlags FROM entries WHERE number=" + QByteArray::number(number);
        // An invalid value converts to 0, so a missing entry reads the same as one without flags.
        return value(sql.constData()).toLongLong();
    }
    bool execute(const char *sql) const
    {
        return sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ZARNController controller;
    // Declared before the document, hence destroyed after it: the files outlast the document that
    // has them open.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;
    TLMAccount *checking = nullptr;
    QStringList shownErrors;
    bool quitWhenClosed = true;
};
