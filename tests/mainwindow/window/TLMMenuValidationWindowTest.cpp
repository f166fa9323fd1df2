// The real window's menus, offscreen: the Entry menu retitled for the selection as it opens, and
// Go to Today's key equivalent following the page shown.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/dates/QVClock.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/entries/TLMAccountEntry.h"

#include <QAction>
#include <QMenu>

namespace {

// Checking, the current account, with four entries of 1 to 4 January 2026.
constexpr const char *validationCheckingSQL =
    "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES (0,10001,0,20001,20260101,-1,1,2147483647),(0,10001,0,20002,20260102,-2,1,2147483647),"
    "(0,10001,0,20003,20260103,-3,1,2147483647),(0,10001,0,20004,20260104,-4,1,2147483647);";

// Fixture with one window open on Checking. SetUp and TearDown bracket the two shared settings the
// tests change, the clock override and the confirm-removal preference, so neither carries over
// into the next test.
class TLMMenuValidationWindowTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Read before the first assertion that can fail: googletest runs TearDown even after a
        // failed SetUp, and TearDown writes this value back.
        savedConfirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
        window = open(validationCheckingSQL);
        ASSERT_NE(window, nullptr);
        window->window()->activateWindow();
        // Qt matches shortcuts against the active window, so a key press sent before activation
        // would not reach the menu's action.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        ASSERT_NE(window->currentAccount(), nullptr);
    }
    void TearDown() override
    {
        QVSetCurrentDateOverride(nullptr);
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(savedConfirm);
        TLMWindowSetUpFixture::TearDown();
    }

    // Looks the item up by tag, so a test finds it whatever its title reads at that moment.
    QAction *entryItem(int tag) const
    {
        return ZARNMainMenu::itemWithTag(controller.mainMenu().entryMenu(), tag);
    }
    std::vector<qint64> selectedRows() const
    {
        return window->entryOutlineViewController()->selectedEntriesRowIndexes();
    }

    CountingWindowController *window = nullptr;
    bool savedConfirm = true;
};

TEST_F(TLMMenuValidationWindowTest, OpeningTheEntryMenuRetitlesRemoveForTheSelection)
{
    QMenu *menu = controller.mainMenu().entryMenu();
    QAction *remove = entryItem(ZARNMainMenu::entryRemoveTag);
    ASSERT_NE(remove, nullptr);
    TLMAccountEntryOutlineViewController &entries = *window->entryOutlineViewController();
    // The steps share one window and their order matters. The last one selects nothing and expects
    // the title left by the step before it, "Remove Entry..." from row 3, with the item now
    // disabled.
    const struct
    {
        const char *name;
        std::vector<qint64> rows;
        bool confirm;
        const char *title;
        bool enabled;
    } steps[] = {
        {"two entries", {0, 1}, true, "Remove Entries...", true},
        {"two entries, removed without asking", {1, 2}, false, "Remove Entries", true},
        {"one entry", {3}, true, "Remove Entry...", true},
        {"none keeps the last title", {}, true, "Remove Entry...", false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(step.confirm);
        entries.selectRows(step.rows);
        // Emitting the signal runs what opening the menu would run, without a popup on screen. The
        // preference and the selection must be set first, since the title is worked out from them
        // here.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(remove->text(), QLatin1String(step.title));
        EXPECT_EQ(remove->isEnabled(), step.enabled);
    }
}

TEST_F(TLMMenuValidationWindowTest, GoToTodaysKeysWorkOnlyWhileARegisterIsShown)
{
    // The entries are dated 1 to 4 January and listed by date, so with today fixed at 3 January
    // the command has to land on row 2.
    QVSetCurrentDateOverride([] { return QDateTime(QDate(2026, 1, 3), QTime(12, 0)); });
    TLMAccountEntryOutlineViewController &entries = *window->entryOutlineViewController();
    const auto pressControlT = [this] {
        QTest::keyClick(window->window(), Qt::Key_T, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };

    // The Entry menu's commands go to the front document's window.
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    // Kept because the move on the next line empties the fixture's own pointer; the raw pointer is
    // what later takes the document back out of the controller.
    TLMAccountsDocument *held = document.get();
    documents.addDocument(std::move(document));
    // Starting from row 0 makes the jump to row 2 visible.
    entries.selectRows({0});
    QCoreApplication::processEvents(); // the menus follow the window's state
    EXPECT_TRUE(entryItem(ZARNMainMenu::entryGoToTodayTag)->isEnabled());
    pressControlT();
    EXPECT_EQ(selectedRows(), std::vector<qint64>{2});

    // The schedules page shows no register: the keys do nothing.
    window->ScheduleTab_Enter();
    // The first key press left row 2 selected. Going back to row 0 lets the unchanged selection
    // prove that the second press did nothing.
    entries.selectRows({0});
    QCoreApplication::processEvents();
    EXPECT_FALSE(entryItem(ZARNMainMenu::entryGoToTodayTag)->isEnabled());
    pressControlT();
    EXPECT_EQ(selectedRows(), std::vector<qint64>{0});

    window->EntryTab_Enter();
    QCoreApplication::processEvents();
    pressControlT();
    EXPECT_EQ(selectedRows(), std::vector<qint64>{2});
    // Returns ownership to the fixture, so the shared controller no longer holds this document
    // when TearDown runs.
    document = documents.removeDocument(held);
}

} // namespace
