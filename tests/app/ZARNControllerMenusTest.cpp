// The main menu's Accounts List items and Help refresh, the badge of due scheduled entries, the
// day change re-armed for the next local midnight (daylight-saving days included, on a fixed
// clock), and the watch that notices clock and zone changes.

#include "app/ZARNController.h"
#include "app/ZARNDockTile.h"
#include "app/ZARNMainMenu.h"
#include "app/ZARNSystemClockWatch.h"
#include "foundation/dates/QVClock.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Holds the program's clock at `now` within a scope. The override reads the member through this,
// so the object must stay where it was made, and its destructor removes the override altogether.
struct FixedClock
{
    QDateTime now;
    FixedClock(const QDateTime &start) : now(start)
    {
        QVSetCurrentDateOverride([this] { return now; });
    }
    ~FixedClock() { QVSetCurrentDateOverride(nullptr); }
};

// Built in the computer's own time zone. The two daylight-saving rows below therefore need a zone
// whose clocks change on 8 March and 1 November 2026, as in New York.
QDateTime local(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::systemTimeZone());
}

// The Edit menu's item of that action; null when there is none.
QAction *editItem(ZARNController &controller, const QString &action)
{
    // Items are found by object name, which the main menu sets to the action's constant, so the
    // lookup does not depend on titles or positions.
    for (QAction *candidate : controller.mainMenu().edit_Menu()->actions())
        if (candidate->objectName() == action)
            return candidate;
    return nullptr;
}

} // namespace

TEST(ZARNControllerMenus, BadgeCountsPendingEntriesOfEveryAccount)
{
    ZARNController controller;
    const struct
    {
        const char *name;
        QList<int> counts;
        QString badge;
    } cases[] = {
        {"4 and 3", {4, 3}, "7"},
        {"no accounts", {}, QString()},
        {"nothing pending", {0, 0}, QString()},
    };
    for (const auto &c : cases) {
        // Stands in for the open document's accounts, one number for each; updateDockTile adds
        // them up, 4 and 3 giving "7".
        controller.hooks().pendingScheduledEntryCounts = [&] { return c.counts; };
        controller.updateDockTile();
        EXPECT_EQ(ZARNDockTile::sharedDockTile().badgeLabel(), c.badge) << c.name;
        // A null and an empty QString compare equal, so the comparison above cannot tell them
        // apart and this one is needed.
        EXPECT_EQ(ZARNDockTile::sharedDockTile().badgeLabel().isNull(), c.badge.isNull())
            << c.name << ": no \"0\"";
    }
    bool visible = true;
    // Turns a badge label into the number and visibility a launcher shows. `visible` starts as
    // true, so the false after a null label was really written by the call.
    EXPECT_EQ(ZARNDockTile::launcherCount(QString(), &visible), 0);
    EXPECT_FALSE(visible);
    EXPECT_EQ(ZARNDockTile::launcherCount("7", &visible), 7);
    EXPECT_TRUE(visible);
}

TEST(ZARNControllerMenus, DayChangeReArmsAtTheNextLocalMidnight)
{
    // The wait follows the real length of the day, not a fixed 24 hours. 8 March has 23 hours and
    // 30 seconds of it are gone, leaving 82800 - 30 = 82770 seconds; 1 November has 25 hours, or
    // 90000 seconds.
    const struct
    {
        const char *name;
        QDateTime now;
        QDateTime midnight;
        qint64 seconds;
    } cases[] = {
        {"an hour before", local(2026, 1, 15, 23), local(2026, 1, 16, 0), 3600},
        {"the day the clocks go forward", local(2026, 3, 8, 0, 0, 30), local(2026, 3, 9, 0), 23 * 3600 - 30},
        {"the day the clocks go back", local(2026, 11, 1, 0), local(2026, 11, 2, 0), 25 * 3600},
        {"a second before", local(2026, 10, 31, 23, 59, 59), local(2026, 11, 1, 0), 1},
    };
    ZARNController controller;
    // The badge update asks for the pending counts once, so counting calls of the hook counts
    // updates.
    int badgeUpdates = 0;
    controller.hooks().pendingScheduledEntryCounts = [&] {
        ++badgeUpdates;
        return QList<int>();
    };
    // One controller serves all rows and remembers the day it last saw. Each row falls on another
    // day than the row before, and the step from 1 November back to 31 October counts as a change
    // too.
    for (const auto &c : cases) {
        FixedClock clock(c.now);
        const int before = badgeUpdates;
        controller.systemTimeChange();
        EXPECT_EQ(badgeUpdates, before + 1) << c.name << ": a new day updates the badge";
        EXPECT_TRUE(controller.isSystemTimeChangePending()) << c.name;
        EXPECT_EQ(controller.nextSystemTimeChangeDate(), c.midnight) << c.name;
        EXPECT_EQ(controller.millisecondsToNextSystemTimeChange(), c.seconds * 1000) << c.name;
        // The clock has not moved since the first call, so the day is the same and only the timer
        // may be armed again.
        controller.systemTimeChange();
        EXPECT_EQ(badgeUpdates, before + 1) << c.name << ": the same day leaves the badge";
    }
}

TEST(ZARNControllerMenus, ClockWatchSeesJumpsAndZoneChanges)
{
    // Seconds on two clocks: the wall clock can be set by the user, the monotonic one only runs
    // forward. The watch compares how far each has moved since its last check.
    double wall = 1000, monotonic = 50;
    QByteArray zone = "America/New_York";
    int32_t today = 20260115;
    ZARNSystemClockWatch watch;
    // The functions refer to the variables above, so changing a variable is enough to move a
    // clock. The watch is declared after them and is destroyed first.
    watch.setClocks(
        {[&] { return wall; }, [&] { return monotonic; }, [&] { return zone; }, [&] { return today; }});
    QStringList seen;
    watch.systemClockDidChange = [&] { seen << "clock"; };
    watch.systemTimeZoneDidChange = [&] { seen << "zone"; };

    // The wall clock gains half a second on the monotonic one, which is within what the watch
    // tolerates.
    wall += 30.5;
    monotonic += 30;
    watch.check();
    EXPECT_TRUE(seen.isEmpty()) << "ordinary drift";
    // The wall clock moves 86400 seconds while 30 pass, a gap of 86370, so it must have been set.
    wall += 86400;
    monotonic += 30;
    today = 20260116;
    watch.check();
    EXPECT_EQ(seen, QStringList({"clock"})) << "set forward a day";
    // A jump backwards counts as well: -3600 against +30. `today` is left alone, so the gap is
    // noticed without a change of date.
    wall -= 3600;
    monotonic += 30;
    watch.check();
    EXPECT_EQ(seen, QStringList({"clock", "clock"})) << "set back an hour";
    // Both clocks advance by the same 30 seconds, so only the zone's callback may run.
    zone = "Europe/Paris";
    wall += 30;
    monotonic += 30;
    watch.check();
    EXPECT_EQ(seen, QStringList({"clock", "clock", "zone"}));
    // Each check keeps its readings for the next comparison, so a change is reported once.
    watch.check();
    EXPECT_EQ(seen.size(), 3) << "nothing changed since";
}

TEST(ZARNControllerMenus, AccountsListItemsAndHelpRefresh)
{
    ZARNController controller;
    controller.Preferences_Init();
    int redraws = 0, toggles = 0, helpUpdates = 0;
    controller.hooks().accountsListRedraw = [&] { ++redraws; };
    controller.hooks().toggleHiddenAccounts = [&] { ++toggles; };
    controller.hooks().populateHelpMenu = [&](QMenu *) { ++helpUpdates; };
    QMenu *accountsList = controller.mainMenu().view_AccountsList_Menu();
    // The tags 0 and 1 are also the values stored as the balance mode; tag 10 belongs to the item
    // for hidden accounts.
    QAction *balances = ZARNMainMenu::itemWithTag(accountsList, 0);
    QAction *todays = ZARNMainMenu::itemWithTag(accountsList, 1);
    ASSERT_TRUE(balances && todays);

    // One trigger stores the mode, moves the check mark to the chosen item and asks the list to
    // redraw once.
    todays->trigger();
    EXPECT_EQ(controller.preferences()->accountsListBalanceMode(), 1);
    EXPECT_TRUE(todays->isChecked());
    EXPECT_FALSE(balances->isChecked());
    EXPECT_EQ(redraws, 1);
    balances->trigger();
    EXPECT_EQ(controller.preferences()->accountsListBalanceMode(), 0);
    EXPECT_TRUE(balances->isChecked());
    EXPECT_FALSE(todays->isChecked());
    // Goes through its own hook: the redraw count stays at the 2 made by the balance items.
    ZARNMainMenu::itemWithTag(accountsList, 10)->trigger();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(redraws, 2);

    QMenu *help = controller.mainMenu().helpMenu();
    // The two calls that come with an opening menu fill it once between them and leave the
    // repeating refresh armed.
    controller.menuNeedsUpdate(help);
    controller.menuWillOpen(help);
    EXPECT_EQ(helpUpdates, 1);
    EXPECT_TRUE(controller.isMenuRefreshPending());
    controller.updateMenuIfNecessary(help); // what the 0.1-second timer sends
    EXPECT_EQ(helpUpdates, 2);
    EXPECT_TRUE(controller.isMenuRefreshPending()) << "armed again while open";
    // Closing cancels the refresh, so nothing keeps refilling a menu that is not shown.
    controller.menuDidClose(help);
    EXPECT_FALSE(controller.isMenuRefreshPending());
}

TEST(ZARNControllerMenus, EditItemsAreThoseTheFocusedWidgetCanTake)
{
    ZARNController controller;
    QMenu *edit = controller.mainMenu().edit_Menu();
    const auto item = [&controller](const QString &action) { return editItem(controller, action); };
    const auto enabled = [&] {
        // The items are switched on or off when the menu is about to show. The menu is never shown
        // here, so the signal is sent by hand before the states are read, in the order copy,
        // paste, select all.
        Q_EMIT edit->aboutToShow();
        return QList<bool>{item(ZARNMainMenu::copyAction)->isEnabled(),
                           item(ZARNMainMenu::pasteAction)->isEnabled(),
                           item(ZARNMainMenu::selectAllAction)->isEnabled()};
    };

    // A register with two entries beside a text field, in one window.
    TLMAccountsDocument document;
    document.setAuthenticated(true);
    // The entries made below keep a pointer to this account, so it is declared before the
    // controller that holds them and outlives it.
    TLMAccount account;
    account.setIdee(QVUIIDMake(1, 1));
    TLMAccountEntryOutlineViewController entries;
    entries.setDocument(&document);
    entries.setTableIdentifier(TLMAccountPreferencesKeys::entryTable);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *view = new TLMAccountEntryOutlineView(&window);
    layout->addWidget(field);
    layout->addWidget(view);
    // These only permit copying and pasting in the view; the items still depend on the selection
    // and on what the clipboard holds.
    view->setCanCopy(true);
    view->setCanPaste(true);
    entries.setOutlineView(view);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }));
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false})) << "an empty register";
    TLMAccountEntryOutlineViewController::Entries rows;
    for (int number = 1; number <= 2; ++number) {
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setAccount(&account);
        entry->setIdee(QVUIIDMake(1, number));
        // Dates are written as yyyymmdd numbers, here 20260101 and 20260102.
        entry->setDate(20260100 + number);
        rows.append(entry);
    }
    entries.setEntries(rows, std::make_shared<TLMAccountPreferences>());
    // Makes sure copy is off for want of a selection, whatever setEntries may have selected.
    view->selectionModel()->clearSelection();
    // Plain text serves both halves of the test: the register cannot paste it as entries, while
    // the text field further down can.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_EQ(enabled(), (QList<bool>{false, false, true})) << "rows, none selected, no entries to paste";
    item(ZARNMainMenu::selectAllAction)->trigger();
    EXPECT_EQ(entries.selectedEntries().size(), 2);
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true}));

    // The text field answers for its text.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    // Paste is on although the field is empty, because the clipboard still holds the text put
    // there for the register.
    EXPECT_EQ(enabled(), (QList<bool>{false, true, false})) << "an empty field";
    field->setText(QStringLiteral("abc"));
    field->deselect();
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true}));
    item(ZARNMainMenu::selectAllAction)->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
}

TEST(ZARNControllerMenus, EditItemsUndoRedoCutCopyPasteDeleteAndSelectAllTheFocusedText)
{
    ZARNController controller;
    QMenu *edit = controller.mainMenu().edit_Menu();
    const auto item = [&controller](const QString &action) { return editItem(controller, action); };
    // The standard keys resolve to the platform's own shortcuts, so the expected sequences are
    // right on each system.
    const struct
    {
        QString action;
        QKeySequence::StandardKey key;
    } items[] = {{ZARNMainMenu::undoAction, QKeySequence::Undo},
                 {ZARNMainMenu::redoAction, QKeySequence::Redo},
                 {ZARNMainMenu::cutAction, QKeySequence::Cut},
                 {ZARNMainMenu::copyAction, QKeySequence::Copy},
                 {ZARNMainMenu::pasteAction, QKeySequence::Paste},
                 {ZARNMainMenu::deleteAction, QKeySequence::Delete},
                 {ZARNMainMenu::selectAllAction, QKeySequence::SelectAll}};
    for (const auto &each : items) {
        // A missing item has to stop the test here, since the code below uses the pointer without
        // asking.
        ASSERT_NE(item(each.action), nullptr) << each.action.toStdString();
        EXPECT_EQ(item(each.action)->shortcut(), QKeySequence(each.key)) << each.action.toStdString();
    }
    // Chooses the item as the user does: false when it is off.
    const auto choose = [&](const QString &action) {
        Q_EMIT edit->aboutToShow();
        QAction *chosen = item(action);
        if (!chosen->isEnabled())
            return false;
        chosen->trigger();
        return true;
    };

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *notes = new QTextEdit(&window);
    layout->addWidget(field);
    layout->addWidget(notes);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));

    // Typed rather than set, because setText clears the undo history of a QLineEdit and the undo
    // below relies on it.
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_FALSE(choose(ZARNMainMenu::cutAction)) << "nothing selected";
    EXPECT_FALSE(choose(ZARNMainMenu::deleteAction)) << "nothing selected";
    // Starts at position 1 with length 1, which selects the "b" of "abc".
    field->setSelection(1, 1);
    ASSERT_TRUE(choose(ZARNMainMenu::cutAction));
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b"));
    // Takes back the cut alone and not the typing before it, so "abc" returns and redo can cut
    // again.
    ASSERT_TRUE(choose(ZARNMainMenu::undoAction));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    ASSERT_TRUE(choose(ZARNMainMenu::redoAction));
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
    ASSERT_TRUE(choose(ZARNMainMenu::selectAllAction));
    ASSERT_TRUE(choose(ZARNMainMenu::copyAction));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ac"));
    // The text is still selected after the copy. Delete leaves the clipboard alone, so the paste
    // that follows brings "ac" back.
    ASSERT_TRUE(choose(ZARNMainMenu::deleteAction));
    EXPECT_EQ(field->text(), QString());
    ASSERT_TRUE(choose(ZARNMainMenu::pasteAction));
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
    // The clipboard holds text and all of the field is selected, so being read-only is the only
    // reason left to refuse cut and paste; copy changes nothing and stays on.
    field->setReadOnly(true);
    field->selectAll();
    EXPECT_FALSE(choose(ZARNMainMenu::cutAction)) << "a read-only field is not changed";
    EXPECT_FALSE(choose(ZARNMainMenu::pasteAction));
    EXPECT_TRUE(choose(ZARNMainMenu::copyAction));

    // A text view answers the same way.
    notes->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([notes] { return notes->hasFocus(); }));
    // Typing, cutting everything and undoing brings the note back whole, through the same menu
    // items that served the text field.
    QTest::keyClicks(notes, QStringLiteral("note"));
    ASSERT_TRUE(choose(ZARNMainMenu::selectAllAction));
    ASSERT_TRUE(choose(ZARNMainMenu::cutAction));
    EXPECT_EQ(notes->toPlainText(), QString());
    ASSERT_TRUE(choose(ZARNMainMenu::undoAction));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("note"));
}
