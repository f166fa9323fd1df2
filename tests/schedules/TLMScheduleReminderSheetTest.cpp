/*
 * Runs the reminder sheet through its whole life, from listing the due days to Return, OK or
 * Cancel, and checks that the list, the SQLite tables and the accounts in memory agree afterwards.
 * The fixture's Checking account has a daily schedule of -5.00 to Bakery, with 8 to 12 December
 * 2026 still open and 10 December as today. Marks and skips live in the sheet until OK writes them
 * together; Cancel drops them, and a failed write rolls everything back and leaves the sheet open
 * for another try. The later tests cover what hangs on the sheet: the button's badge, the timer
 * for the next reminder, and the menu.
 */
#include "ScheduleReminderFixture.h"

#include "foundation/dates/QVNSDateAdditions.h"

#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace {

using ReminderSheet = ScheduleReminderFixture;

// Days up to today come marked, later ones only listed. Return commits the three marked days and
// leaves the other two for the next opening.
TEST_F(ReminderSheet, ListsTheDueDaysMarksThoseUpToTodayAndReturnCommitsThem)
{
    open();
    EXPECT_EQ(rows(), (QStringList{"20261208+", "20261209+", "20261210+", "20261211", "20261212"}));
    ASSERT_EQ(list()->model()->rowCount(), 5);
    EXPECT_EQ(list()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(list()->model()->index(3, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Only marked rows count: three times -5.00 on an empty account gives -15.00.
    EXPECT_EQ(control<QLabel>("scheduleReminderSheet_Balance_Field")->text(),
              checking->currency()->formatter()->stringForObjectValue(-15.0));
    EXPECT_FALSE(document->canSaveOrSync()) << "saving waits while the sheet is up";

    // Return is sent to the list and not to the OK button, so this also shows that the list passes
    // it on.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_FALSE(sheet()->isOpen());
    EXPECT_TRUE(document->canSaveOrSync());
    // 33 is 0x21, so both masked flag bits are set in each entry.
    EXPECT_EQ(query("SELECT date,amount,toFrom,entryFlags&0x21 FROM entries ORDER BY date"),
              QStringLiteral("20261208|-5.0|Bakery|33;20261209|-5.0|Bakery|33;20261210|-5.0|Bakery|33"));
    // An entry is identified by creator and number together, so the join needs both. It lists only
    // records that lead to an existing entry; the records the schedule had before the sheet opened
    // drop out.
    EXPECT_EQ(query("SELECT committedDate FROM schedulecommittedentries c JOIN entries e ON "
                    "e.creator=c.entryCreator AND e.number=c.entryNumber ORDER BY committedDate"),
              QStringLiteral("20261208;20261209;20261210"));
    // The accounts in memory are updated along with the tables, without a reload.
    EXPECT_EQ(checking->entries().size(), 3);
    EXPECT_EQ(checking->balance(), -15);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(u',').toStdString();

    open();
    EXPECT_EQ(rows(), (QStringList{"20261211", "20261212"}));
}

// Checking's only schedule becomes a transfer of 20.00 to Savings, once, today.
void makeTransferTheOnlySchedule(TLMAccount &checking, TLMAccount &savings, sqlite3 *database)
{
    checking.removeSchedule(checking.schedules().value(0).get());
    auto transfer = std::make_shared<TLMAccountSchedule>();
    // The number 30002 is what the test's query later looks for in scheduleNumber.
    transfer->setIdee(QVUIIDMake(0, 30002));
    transfer->setDate(ScheduleReminderFixture::today);
    transfer->setAmount(-20);
    transfer->setIsDebit(true);
    transfer->setIsLinked(true);
    transfer->setLinkedAccount(savings.idee());
    transfer->setToFrom(QStringLiteral("Savings"));
    transfer->setRepeatIntervalType(TLMAccountSchedule::Once);
    checking.addSchedule(transfer);
    // The schedule has to be in the database as well as in the account. In a helper, ASSERT_TRUE
    // returns from the helper only, so after a failed write the calling test still goes on.
    ASSERT_TRUE(transfer->writeToSQLite3(database));
}

// A transfer makes two entries: +20 in Savings, the linked account, and -20 in Checking. The
// schedule's record then holds the numbers of both.
TEST_F(ReminderSheet, AMarkedTransferWritesTheMirrorFirstAndTheRecordNamesIt)
{
    makeTransferTheOnlySchedule(*checking, *savings, document->database());
    open();
    EXPECT_EQ(rows(), QStringList{"20261210+"});
    press("scheduleReminderSheet_OK_Button");
    EXPECT_FALSE(sheet()->isOpen());
    // Ordering by rowid shows the order of insertion, so this fails if the Checking entry is
    // written before its mirror.
    EXPECT_EQ(query("SELECT accountNumber,amount,typeNumber=100 FROM entries ORDER BY rowid"),
              QStringLiteral("10002|20.0|1;10001|-20.0|0"));
    // Each account has a single entry here, so the join gives one row, and 1|1 means that both
    // numbers in the record match.
    EXPECT_EQ(
        query("SELECT c.linkedEntryNumber=m.number, c.entryNumber=e.number FROM schedulecommittedentries c, "
              "entries m, entries e WHERE c.scheduleNumber=30002 AND m.accountNumber=10002 AND "
              "e.accountNumber=10001"),
        QStringLiteral("1|1"));
    EXPECT_EQ(savings->balance(), 20);
}

// Removing a row skips that day. The skip is provisional until OK: Cancel brings the day back,
// while a committed skip keeps it off the list for good.
TEST_F(ReminderSheet, ASkipCancelledOffersTheDayAgainAndASkipCommittedNever)
{
    // Turns the removal question off, so that the button acts at once instead of waiting for an
    // answer.
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    open();
    list()->selectRow(0);
    press("scheduleReminderSheet_Entry_Remove_Button");
    EXPECT_EQ(rows(), (QStringList{"20261209+", "20261210+", "20261211", "20261212"}));
    press("scheduleReminderSheet_Cancel_Button");
    EXPECT_EQ(query("SELECT count(*) FROM entries"), QStringLiteral("0"));

    open();
    EXPECT_EQ(rows().value(0), QStringLiteral("20261208+"));
    list()->selectRow(0);
    press("scheduleReminderSheet_Entry_Remove_Button");
    // Only the skip is kept: the other days are unmarked.
    press("scheduleReminderSheet_CommitAll_Button");
    // The first press met a mix of marked and unmarked days and marked them all; this one finds
    // them all marked and clears them.
    press("scheduleReminderSheet_CommitAll_Button");
    EXPECT_EQ(rows(), (QStringList{"20261209", "20261210", "20261211", "20261212"}));
    press("scheduleReminderSheet_OK_Button");
    // A skip leaves a record for its date but no entry, which is how the day stays off later lists
    // without touching the balance.
    EXPECT_EQ(query("SELECT count(*) FROM entries"), QStringLiteral("0"));
    EXPECT_EQ(query("SELECT count(*) FROM schedulecommittedentries WHERE committedDate=20261208"),
              QStringLiteral("1"));
    open();
    // The days that were merely unmarked left nothing behind, so they are offered again with their
    // usual marks.
    EXPECT_EQ(rows(), (QStringList{"20261209+", "20261210+", "20261211", "20261212"}));
}

// A trigger refuses the schedule's records, so OK fails partway. Tables, memory, marks and the
// hold on saving must all stay as they were, and the same sheet must then succeed once the trigger
// is gone.
TEST_F(ReminderSheet, AFailedWriteKeepsEverythingAsItWasAndTheSheetUp)
{
    ASSERT_TRUE(execute("CREATE TRIGGER refuseCommitted BEFORE INSERT ON schedulecommittedentries "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // A dump of the whole database catches a leftover in any table, not just in the two that are
    // queried elsewhere.
    const QString before = dumpAll();
    const double balance = checking->balance();
    open();
    press("scheduleReminderSheet_OK_Button");
    EXPECT_TRUE(sheet()->isOpen());
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(checking->entries().size(), 0);
    EXPECT_EQ(checking->balance(), balance);
    // The schedule starts with three committed dates of its own, so three here means that none of
    // the failed ones stayed in memory.
    EXPECT_EQ(checking->schedules().value(0)->committedEntries().size(), 3);
    EXPECT_EQ(rows(), (QStringList{"20261208+", "20261209+", "20261210+", "20261211", "20261212"}));
    EXPECT_FALSE(document->canSaveOrSync()) << "saving stays held until OK or Cancel";

    ASSERT_TRUE(execute("DROP TRIGGER refuseCommitted"));
    // No new open() is needed: the retry works from the rows and marks that the sheet kept.
    press("scheduleReminderSheet_OK_Button");
    EXPECT_FALSE(sheet()->isOpen());
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(query("SELECT date FROM entries ORDER BY date"), QStringLiteral("20261208;20261209;20261210"));
    // The three earlier records plus the three just committed.
    EXPECT_EQ(query("SELECT count(*) FROM schedulecommittedentries"), QStringLiteral("6"));
    EXPECT_EQ(checking->entries().size(), 3);
}

TEST_F(ReminderSheet, AFailedTransferLeavesNeitherHalfInEitherAccount)
{
    makeTransferTheOnlySchedule(*checking, *savings, document->database());
    // Only the schedule's record is refused, not the entries, so entries already inserted for
    // either account have to be rolled back.
    ASSERT_TRUE(execute("CREATE TRIGGER refuseCommitted BEFORE INSERT ON schedulecommittedentries "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString before = dumpAll();
    open();
    press("scheduleReminderSheet_OK_Button");
    EXPECT_TRUE(sheet()->isOpen());
    EXPECT_EQ(dumpAll(), before);
    EXPECT_TRUE(checking->entries().isEmpty());
    EXPECT_TRUE(savings->entries().isEmpty());
    EXPECT_EQ(savings->balance(), 0);
    // The schedule must not have moved past the day that failed, or the retry would have nothing
    // to commit.
    EXPECT_EQ(checking->schedules().value(0)->nextEntryDate(), today);

    ASSERT_TRUE(execute("DROP TRIGGER refuseCommitted"));
    press("scheduleReminderSheet_OK_Button");
    EXPECT_EQ(query("SELECT accountNumber,amount FROM entries ORDER BY rowid"),
              QStringLiteral("10002|20.0;10001|-20.0"));
    EXPECT_EQ(savings->entries().size(), 1);
}

// The badge counts due days not yet committed. A daily schedule starting 998 days ago has 999 of
// them, today included, and shows "999"; one day more makes 1000 and shows "!!!".
TEST_F(ReminderSheet, TheBadgeCountsUpTo999)
{
    TLMAccountSchedule &bakery = *checking->schedules().value(0);
    auto *button =
        window->window()->findChild<QAbstractButton *>(QStringLiteral("schedule_ScheduledEntries_Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Scheduled Entries"));
    window->Schedule_UpdateScheduledEntriesButtonImages();
    // The 8th, 9th and 10th; days after today are not counted.
    EXPECT_EQ(button->property("badgeText").toString(), QStringLiteral("3"));
    for (const auto &[days, text] : {std::pair{998, "999"}, {999, "!!!"}}) {
        bakery.setDate(
            QVNSDateAdditions::dateNumber(QVNSDateAdditions::dateWithDateNumber(today).addDays(-days)));
        bakery.setModifiedDate(bakery.modifiedDate() + 1);
        // Committed dates would lower the count. The list shrinks with every call, so the first
        // item is fetched again each time.
        while (!bakery.committedEntries().isEmpty())
            bakery.uncommitDate(bakery.committedEntries().constFirst().committedDate());
        window->Schedule_UpdateScheduledEntriesButtonImages();
        EXPECT_EQ(button->property("badgeText").toString(), QString::fromLatin1(text));
        EXPECT_FALSE(button->icon().isNull());
    }
}

// The timer is set to the style's interval less the time gone since the last reminder. Style 1
// stands for 15 minutes, so after 5 of them 10 remain; the 2 second margin allows for the time the
// test itself takes.
TEST_F(ReminderSheet, TheReminderIsArmedFromTheLastReminderByItsStyle)
{
    const std::shared_ptr<TLMAccountPreferences> preferences = window->reminderAccountPreferences();
    preferences->setScheduleReminderIntervalStyle(1);
    preferences->setScheduleReminderLastReminderDate(QVCurrentDate().addSecs(-5 * 60));
    window->reminderDidClose();
    ASSERT_TRUE(window->scheduleReminderTick().isActive());
    EXPECT_NEAR(window->scheduleReminderTick().remainingTime(), 10 * 60 * 1000, 2000);

    // The timer was running just before, so this shows that style 100 stops it and does not merely
    // fail to start it.
    preferences->setScheduleReminderIntervalStyle(100);
    window->reminderDidClose();
    EXPECT_FALSE(window->scheduleReminderTick().isActive());

    // Savings has never had a reminder: it comes 15 seconds on.
    window->selectAccount(savings, std::monostate());
    ASSERT_TRUE(window->scheduleReminderTick().isActive());
    EXPECT_NEAR(window->scheduleReminderTick().remainingTime(), 15 * 1000, 2000);
}

// Due days exist, but the account's switch hides them. The list gives the reason in place of rows,
// and with nothing to mark the button for all rows is disabled.
TEST_F(ReminderSheet, AnAccountWithSchedulesDisabledListsNothingAndSaysWhy)
{
    checking->setSchedulesDisabled(true);
    open();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(sheet()->emptyString(), QStringLiteral("Schedules disabled in this Account"));
    EXPECT_FALSE(control<QAbstractButton>("scheduleReminderSheet_CommitAll_Button")->isEnabled());
    press("scheduleReminderSheet_Cancel_Button");
    checking->setSchedulesDisabled(false);
    open();
    // The sheet is opened anew after the switch is turned back, and the explanation must be gone.
    EXPECT_TRUE(sheet()->emptyString().isEmpty());
}

// The first menu item acts on the selected rows and is named for what it will do: "Uncommit" on a
// marked row, "Commit" on an unmarked one. The menu is fetched again after each change so that its
// text and state are current.
TEST_F(ReminderSheet, TheContextMenuFollowsTheSelectionsMarks)
{
    open();
    list()->selectRow(0);
    QMenu *menu = sheet()->scheduleReminderSheet_Menu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Uncommit"));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    menu->actions()[0]->trigger();
    EXPECT_EQ(rows().value(0), QStringLiteral("20261208"));
    EXPECT_EQ(sheet()->scheduleReminderSheet_Menu()->actions()[0]->text(), QStringLiteral("Commit"));
    // With no row selected there is nothing to act on, so the item is disabled.
    list()->clearSelection();
    EXPECT_FALSE(sheet()->scheduleReminderSheet_Menu()->actions()[0]->isEnabled());
}

TEST_F(ReminderSheet, CloseStoresTheIntervalAndTheTimeOfTheReminder)
{
    open();
    auto *interval = control<QComboBox>("scheduleReminderSheet_ReminderInterval_Button");
    // Picks the item by the style number stored with it, so the order of the list does not matter.
    interval->setCurrentIndex(interval->findData(3));
    // Even Cancel stores the interval and the time; it only drops the marks and skips.
    press("scheduleReminderSheet_Cancel_Button");
    const std::shared_ptr<TLMAccountPreferences> preferences = window->reminderAccountPreferences();
    EXPECT_EQ(preferences->scheduleReminderIntervalStyle(), 3);
    // An exact match, which works only while QVCurrentDate() gives the same moment at closing and
    // here.
    EXPECT_EQ(preferences->scheduleReminderLastReminderDate(), QVCurrentDate());
    ASSERT_TRUE(window->scheduleReminderTick().isActive());
    // Style 3 is one hour, and the last reminder is just now, so the full hour remains.
    EXPECT_NEAR(window->scheduleReminderTick().remainingTime(), 60 * 60 * 1000, 2000);
}

} // namespace
