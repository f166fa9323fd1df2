// A document read from a package made for the test and given its real window, with the screen the
// set-up measures put in by the test. The window controller counts the two shortcut commands and
// opens up the balance field's update for the test to call.
#pragma once

#include "app/ZARNController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The overrides count and do not call the base class, so a shortcut can be tested without its
// command running. The counts start at zero with each window, and open() makes a new window each
// time.
class CountingWindowController : public TLMAccountsDocumentController
{
public:
    using TLMAccountsDocumentController::AccountBalance_Field_Update;
    using TLMAccountsDocumentController::TLMAccountsDocumentController;
    int depositEntries = 0;
    int depositSchedules = 0;
    void depositEntry_MenuItem(QObject *) override { ++depositEntries; }
    void schedule_Deposit_MenuItem(QObject *) override { ++depositSchedules; }
};

class TLMWindowSetUpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory, the screen source, the error handler and the preferences belong to the
        // whole process. They are set here before open() builds a window, and TearDown takes them
        // back.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<CountingWindowController>(name); });
        controller.hooks().launchWindowOpen = [] {};
        // Errors are dropped instead of shown, so no message waits for an answer during a test.
        QVErrorController::setDisplayHandler(
            [](QVErrorController &errors, QObject *) { errors.removeAllErrors(); });
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The braces fill the struct by position, so this order has to match the order of its
        // members. It runs before the quit preference is changed below.
        saved = {preferences.balanceMode(), preferences.allAccountsBalanceMode(),
                 preferences.accountsDrawerWidth(), preferences.useColorsForAccountBalancesAndTotals(),
                 preferences.quitWhenDocumentIsClosed()};
        preferences.setQuitWhenDocumentIsClosed(false);
        // A frame saved by an earlier window would otherwise place the next one, and the measures
        // would depend on what ran before.
        QVUserDefaults::removeObject(TLMAccountsDocumentController::windowFrameAutosaveName);
        setScreen(QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800));
    }
    void TearDown() override
    {
        // The document closes first, while the preference that keeps its closing from quitting the
        // application is still in force and the screen source still answers.
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMAccountsDocumentController::setScreenSource(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        QVUserDefaults::removeObject(TLMAccountsDocumentController::windowFrameAutosaveName);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setBalanceMode(saved.balanceMode);
        preferences.setAllAccountsBalanceMode(saved.allAccountsBalanceMode);
        preferences.setAccountsDrawerWidth(saved.drawerWidth);
        preferences.setUseColorsForAccountBalancesAndTotals(saved.colours);
        preferences.setQuitWhenDocumentIsClosed(saved.quit);
    }

    // The open document's account of that name; null when there is none.
    TLMAccount *account(const QString &name) const
    {
        // The pointer stays owned by the document, so it ends with the next open() or with
        // TearDown.
        for (const auto &candidate : document->accounts())
            if (candidate->name() == name)
                return candidate.get();
        return nullptr;
    }

    void setScreen(const QRect &frame, const QRect &available)
    {
        // The rectangles are captured by value, because the source is called long after setScreen
        // has returned.
        TLMAccountsDocumentController::setScreenSource([frame, available](const QWidget *) {
            return TLMAccountsDocumentController::ScreenFrames{frame, available};
        });
    }

    // A package with `sql` run in its database, read and given its window, filled once postLoad
    // has run.
    CountingWindowController *open(const char *sql = nullptr)
    {
        document.reset();
        // Numbers the packages Window1, Window2 and so on, so a test may open several in the one
        // folder without meeting files of an earlier one.
        ++opened;
        const QString name = QStringLiteral("Window%1").arg(opened);
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // The SQL has to run between making the package and reading it; rows added later would not
        // be in the accounts already read.
        if (sql)
            execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), sql);
        document = readPackageWithWindow(package, folder.filePath(name + QStringLiteral(".working.db")));
        // Null when the window is not the counting one, so callers can assert on the result. The
        // document owns the window.
        auto *window = dynamic_cast<CountingWindowController *>(document->windowController());
        return window;
    }

    ZARNController controller;
    // Declared before the document and so destroyed after it: the folder's files outlast the
    // document that uses them.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    int opened = 0;
    struct
    {
        int balanceMode;
        int allAccountsBalanceMode;
        float drawerWidth;
        bool colours;
        bool quit;
    } saved{};
};
