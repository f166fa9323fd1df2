// The document window's life: what an opened document shows and records, a locked document that
// keeps its window unfilled, and the ways the window closes and what the program does after.

#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "widgets/application/ZARNApplication.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Sent with the closing document as its object. A window controller goes by that object and
// ignores the closing of other documents.
const QString willClose = QStringLiteral("TLMAccountsDocumentWillCloseNotification");

// The fixture owns the document itself instead of leaving it to the document controller, so it
// carries out by hand what belongs to opening and closing: reading the package, making the window
// and sending the will-close notification. Opening the launch window and quitting are only
// counted, which lets a test see which of them followed a close.
class TLMAccountsDocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the first document, as `makeWindowControllers` depends on the factory;
        // TearDown removes that factory again.
        TLMAccountsDocumentController::install();
        controller.hooks().launchWindowOpen = [this] { ++launchWindowOpens; };
        // The token is kept because the observer holds `this` and must be removed before the
        // fixture goes.
        terminations = QVNotificationCenter::defaultCenter().addObserver(
            QVApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate, nullptr,
            [this](const QVNotification &) { ++terminateCount; });
        // Errors are dropped without being shown, so the failed save further down does not open an
        // alert that would wait for a user.
        QVErrorController::setDisplayHandler([](QVErrorController &, QObject *) {});
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
    }
    void TearDown() override
    {
        // First of all, so that the document and its window go while the factory, the observer and
        // the handlers they may still use are in place.
        document.reset();
        TLMAccountsDocumentController::setDocumentCloser(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVNotificationCenter::defaultCenter().removeObserver(terminations);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    }

    // One fixed path for the whole test. A test that opens several documents in turn removes the
    // package of the last one before it calls `open` again.
    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }

    // A new package, read as the document controller reads it, then given its window.
    TLMAccountsDocumentController *open(const char *generalUpdate = nullptr)
    {
        // EXPECT rather than ASSERT, because the function returns a value. Callers check the
        // result for null themselves before they use it.
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
        // The SQL runs on the package's file before the document reads it, so its changes are
        // there from the start.
        if (generalUpdate)
            execOnFile(QDir(packagePath()).filePath(QStringLiteral("Accounts.db")), generalUpdate);
        document = std::make_unique<TLMAccountsDocument>();
        document->setWorkingDatabasePath(folder.filePath(QStringLiteral("working.db")));
        QVDocumentStatus status;
        EXPECT_TRUE(
            document->readFromURL(QUrl::fromLocalFile(packagePath()), QStringLiteral("Accounts"), &status));
        // Makes and shows the window but does not fill it: that waits for the event loop, so the
        // document returned to the caller is still in its opening state.
        document->makeWindowControllers();
        return dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }

    QString lastDocumentLocation() const
    {
        // Empty when nothing was ever stored, since an invalid value turns into an empty string.
        return QVUserDefaults::objectForKey(QVTemporaryDirectoryManager::bundleIdentifier() +
                                            QStringLiteral("-lastAccountsFileLocation"))
            .toString();
    }

    ZARNController controller;
    QTemporaryDir folder;
    // Declared after `controller` and `folder`, so that it is destroyed before them even if
    // TearDown did not reset it.
    std::unique_ptr<TLMAccountsDocument> document;
    int launchWindowOpens = 0;
    int terminateCount = 0;
    QVNotificationCenter::Token terminations = 0;
};

TEST_F(TLMAccountsDocumentControllerTest, AnOpenedDocumentShowsItsWindowAndIsMarkedOpenAfterItsPostLoad)
{
    TLMAccountsDocumentController *windowController = open();
    ASSERT_NE(windowController, nullptr);
    TLMAccountsDocumentWindow *window = windowController->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Accounts"));
    EXPECT_EQ(document->displayName(), QStringLiteral("Accounts"));
    // The window has a menu bar of its own, with one entry for each menu of the shared main menu.
    EXPECT_EQ(window->menuBar()->actions().size(), controller.mainMenu().topLevelMenus().size());
    // The window is filled once the event loop has turned, never inside the open.
    EXPECT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpening);
    EXPECT_TRUE(windowController->isPostLoadPending());

    // The macro runs the event loop while it waits, which is what lets the pending post-load
    // happen.
    QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    EXPECT_EQ(lastDocumentLocation(), packagePath());
}

TEST_F(TLMAccountsDocumentControllerTest, TheAccountRegisterShowsTheFirstAccountsEntriesOnceOpen)
{
    // The entries are inserted against the order of their dates: 20001 is of 2 January and 20002
    // of 1 January. Rows left in the order of insertion would therefore fail the check on the
    // first one.
    TLMAccountsDocumentController *windowController = open(
        "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
        "('Checking',0,10001,28,'USD',0);"
        "INSERT INTO entries "
        "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
        "VALUES (0,10001,0,20001,20260102,-12.5,1,2147483647),(0,10001,0,20002,20260101,40,2,2147483647);");
    ASSERT_NE(windowController, nullptr);
    // The register exists as soon as the window does but has no rows until the document is open,
    // hence the wait before counting.
    TLMAccountEntryOutlineViewController *entries = windowController->entryOutlineViewController();
    ASSERT_NE(entries, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    ASSERT_EQ(entries->rowCount(), 2);
    // Sorted by the first column, the date, as a new account's preferences name none.
    EXPECT_EQ(entries->entries().first()->idee().number, 20002);
    // Counted in the view as well, so that the entries are known to be displayed and not just
    // loaded.
    EXPECT_EQ(entries->outlineView()->numberOfRows(), 2);
}

TEST_F(TLMAccountsDocumentControllerTest, TheSharedMenusKeyEquivalentsAnswerInTheWindow)
{
    // An item of a menu that the window's rules leave alone: theirs stay off until it is filled.
    QAction *item = controller.mainMenu().helpMenu()->addAction(QStringLiteral("Item"));
    // The item is added before the window is made, so it is part of the menu when the window takes
    // it over.
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    int triggered = 0;
    QObject::connect(item, &QAction::triggered, [&] { ++triggered; });
    TLMAccountsDocumentController *windowController = open();
    ASSERT_NE(windowController, nullptr);
    // Qt matches a shortcut against the active window, so the key press would not reach the menu
    // item without this.
    QApplication::setActiveWindow(windowController->window());
    QTest::keyClick(windowController->window(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    // Deleting the action takes it out of the shared menu and ends the connection, whose function
    // refers to the local `triggered`.
    delete item;
}

TEST_F(TLMAccountsDocumentControllerTest, ALockedDocumentKeepsItsWindowUnfilledBehindItsPasswordSheet)
{
    // With a password stored in the package, the document comes up not authenticated, as the check
    // below confirms.
    TLMAccountsDocumentController *windowController = open("UPDATE general SET password = x'0102030405'");
    ASSERT_NE(windowController, nullptr);
    ASSERT_FALSE(document->authenticated());
    EXPECT_TRUE(windowController->window()->isVisible());
    // The wait is for the post-load and not for the open state, which a locked document does not
    // reach here: it stays in opening behind the sheet.
    QTRY_VERIFY_WITH_TIMEOUT(!windowController->isPostLoadPending(), 2000);
    ASSERT_NE(windowController->authenticationSheet(), nullptr);
    EXPECT_TRUE(windowController->authenticationSheet()->sheet()->isVisible());
    EXPECT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpening);
    EXPECT_EQ(windowController->entryOutlineViewController()->rowCount(), 0);
}

// A locked document's window waits for its password with the accounts panel not yet open: the
// frame kept at its close is the one it opened with, not the one narrowed for the panel.
TEST_F(TLMAccountsDocumentControllerTest, ALockedDocumentsWindowKeepsItsWidthFromOneStartToTheNext)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Kept so that the user's setting can be put back; the test needs the panel switched on, since
    // the narrowing is done for the panel.
    const bool showedPanel = preferences.showAccountsDrawer();
    preferences.setShowAccountsDrawer(true);
    // Without a stored frame the first round opens at the default width. It is removed again at
    // the end, so that no other test starts with this frame.
    QVUserDefaults::removeObject(TLMAccountsDocumentController::windowFrameAutosaveName);
    QList<int> widths;
    // Each round opens with the frame that the close before it stored. A width lost at every close
    // would add up, so three rounds show it as a shrinking row of numbers.
    for (int start = 0; start < 3; ++start) {
        TLMAccountsDocumentController *windowController = open("UPDATE general SET password = x'0102030405'");
        ASSERT_NE(windowController, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!windowController->isPostLoadPending(), 2000);
        ASSERT_FALSE(document->authenticated());
        widths << windowController->window()->width();
        windowController->close();
        document.reset();
        // The document is gone by now, and the next `open` makes its package at the same path.
        QDir(packagePath()).removeRecursively();
    }
    // The expected list is the first width three times, so any round that differs fails, and so
    // would a missing round.
    EXPECT_EQ(widths, QList<int>(3, widths.first()));
    QVUserDefaults::removeObject(TLMAccountsDocumentController::windowFrameAutosaveName);
    preferences.setShowAccountsDrawer(showedPanel);
}

TEST_F(TLMAccountsDocumentControllerTest, AClosedWindowQuitsOrShowsTheLaunchWindowAsThePreferenceSays)
{
    const struct
    {
        const char *name;
        bool quitWhenDocumentIsClosed;
        bool userClosesWindow;
    } cases[] = {
        {"will-close, launch window", false, false},
        {"will-close, quit", true, false},
        {"user closes, launch window", false, true},
        {"user closes, quit", true, true},
    };
    // The rows cross two choices: whether the program quits after the last document, and whether
    // the close comes from the user's click or from the document's own notification.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Both counters are members and would carry over from the row before.
        launchWindowOpens = terminateCount = 0;
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(row.quitWhenDocumentIsClosed);
        TLMAccountsDocumentController *windowController = open();
        ASSERT_NE(windowController, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
        // Closing the document, as the document controller does: the will-close notification,
        // then the window controller leaves the document.
        int closedDocuments = 0;
        // Used only when the user closes the window: the window controller then asks for its
        // document to be closed. In the other rows the test sends the notification itself, and the
        // closer must not be called.
        TLMAccountsDocumentController::setDocumentCloser([&](TLMAccountsDocument *closing) {
            ++closedDocuments;
            QVNotificationCenter::defaultCenter().postNotification(willClose, closing);
        });
        TLMAccountsDocumentWindow *window = windowController->window();
        if (row.userClosesWindow)
            EXPECT_FALSE(window->close()); // it goes with its document, once the close is handled
        else
            QVNotificationCenter::defaultCenter().postNotification(willClose, document.get());

        // A close by the user is carried out later from the event loop, so the test has to wait
        // before it can look.
        QTRY_VERIFY_WITH_TIMEOUT(windowController->isClosing(), 2000);
        EXPECT_EQ(closedDocuments, row.userClosesWindow ? 1 : 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(launchWindowOpens + terminateCount, 0) << "the next step waits 0.01 seconds";
        // A sum of 1 means that exactly one of the two things happened, and the next check says
        // which: with quitting on, `terminateCount` is 1 and the launch window stayed shut; with
        // it off, the count is 0 and the launch window made up the 1.
        QTRY_COMPARE_WITH_TIMEOUT(launchWindowOpens + terminateCount, 1, 2000);
        EXPECT_EQ(terminateCount, row.quitWhenDocumentIsClosed ? 1 : 0);
        document.reset();
        // The closer refers to `closedDocuments`, which ends with this round.
        TLMAccountsDocumentController::setDocumentCloser(nullptr);
        QDir(packagePath()).removeRecursively();
    }
}

TEST_F(TLMAccountsDocumentControllerTest, TheNextDocumentsWindowCancelsTheStepAfterTheClose)
{
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    TLMAccountsDocumentController *first = open();
    ASSERT_NE(first, nullptr);
    // Closes the window controller directly, which is enough to start the delayed step, here
    // quitting.
    first->close();
    EXPECT_TRUE(TLMAccountsDocumentController::isAfterClosePending());
    document.reset();
    QDir(packagePath()).removeRecursively();
    // Opened without the event loop running in between, so the step is still waiting when the new
    // window cancels it.
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(TLMAccountsDocumentController::isAfterClosePending());
    // Three times the delay, long enough for a step that was not cancelled to have run and been
    // counted.
    QTest::qWait(3 * TLMAccountsDocumentController::afterCloseDelayMilliseconds);
    EXPECT_EQ(launchWindowOpens + terminateCount, 0);
}

TEST_F(TLMAccountsDocumentControllerTest, AnotherDocumentsWillCloseLeavesTheWindowAlone)
{
    TLMAccountsDocumentController *windowController = open();
    ASSERT_NE(windowController, nullptr);
    // Never opened and without a window; it serves only as the object of the notification.
    TLMAccountsDocument other;
    QVNotificationCenter::defaultCenter().postNotification(willClose, &other);
    QTest::qWait(3 * TLMAccountsDocumentController::afterCloseDelayMilliseconds);
    EXPECT_FALSE(windowController->isClosing());
    EXPECT_TRUE(windowController->window()->isVisible());
    EXPECT_EQ(launchWindowOpens + terminateCount, 0);
}

TEST_F(TLMAccountsDocumentControllerTest, AWindowWhoseDocumentCannotBeSavedStaysOpen)
{
    TLMAccountsDocumentController *windowController = open();
    ASSERT_NE(windowController, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    int closedDocuments = 0;
    // Only counts: a document that could not be saved must not get as far as being closed.
    TLMAccountsDocumentController::setDocumentCloser([&](TLMAccountsDocument *) { ++closedDocuments; });
    // A file where the package was: the save cannot put the working database there.
    ASSERT_TRUE(QDir(packagePath()).removeRecursively());
    QFile blocker(packagePath());
    // Opening for writing creates the plain file, which then occupies the path where the package
    // has to go.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // False proves little by itself, as a close that succeeds later returns it too. What tells the
    // two apart are the checks after the wait.
    EXPECT_FALSE(windowController->window()->close());
    QTest::qWait(3 * TLMAccountsDocumentController::afterCloseDelayMilliseconds);
    EXPECT_EQ(closedDocuments, 0);
    EXPECT_FALSE(windowController->isClosing());
    EXPECT_TRUE(windowController->window()->isVisible());
    EXPECT_EQ(launchWindowOpens + terminateCount, 0);
}

TEST_F(TLMAccountsDocumentControllerTest, ClosingTakesTheDocumentsItemsOutOfTheSharedMenus)
{
    TLMAccountsDocumentController *windowController = open();
    ASSERT_NE(windowController, nullptr);
    const QList<QMenu *> menus = {controller.mainMenu().entryMenu_Categories_Menu(),
                                  controller.mainMenu().entryMenu_Types_Menu(),
                                  controller.mainMenu().account_Menu_Show_Menu()};
    // Each menu gets an item first, so that finding it empty afterwards is the work of `close` and
    // not its state from the start.
    for (QMenu *menu : menus)
        menu->addAction(QStringLiteral("Item"));
    windowController->close();
    for (QMenu *menu : menus)
        EXPECT_TRUE(menu->actions().isEmpty()) << menu->title().toStdString();
    // The shared menus outlive the window's menu bar.
    EXPECT_FALSE(controller.mainMenu().file_Menu()->menuAction()->associatedObjects().contains(
        windowController->window()->menuBar()));
}

} // namespace
