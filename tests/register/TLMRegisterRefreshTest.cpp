// Refreshing a register after its entries changed in place: the rows are kept only where a refill
// would give the same rows in the same order, and then the selection stays as the user left it;
// anywhere else the register is refilled.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "register/TLMRegisterRefresh.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "tests/support/TestPaintedRegion.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// One account of five debits, dated and modified in the order of their numbers, so that the
// amount sort shows them in the other order.
constexpr const char *entriesSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,modifiedDate) VALUES "
    "(0,10001,0,20001,20231201,-10,1,2147483647,'A',1),(0,10001,0,20002,20231202,-20,1,2147483647,'B',2),"
    "(0,10001,0,20003,20231203,-30,1,2147483647,'C',3),(0,10001,0,20004,20231204,-40,1,2147483647,'D',4),"
    "(0,10001,0,20005,20231205,-50,1,2147483647,'E',5);";

// Reduces a list to the addresses of its entries, so two lists compare equal only when they hold
// the same objects in the same order. An entry with equal content that is a separate object counts
// as different.
QList<const TLMAccountEntry *> pointers(const TLMAccountEntryList &list)
{
    QList<const TLMAccountEntry *> result;
    for (const auto &entry : list)
        result.append(entry.get());
    return result;
}

} // namespace

class TLMRegisterRefreshTest : public TLMWindowSetUpFixture
{
};

// Selects two rows in each case, changes the entries, and compares the answer of
// TLMRefreshRegisterEntries with the expected one. A full refill with the same list then serves as
// the reference for the rows the refresh left behind.
TEST_F(TLMRegisterRefreshTest, RowsStayOnlyWhereARefillGivesTheSameRows)
{
    struct Case
    {
        const char *name;
        QString sortColumn;
        // Changes the entries in memory and answers the register's new filtered list.
        std::function<TLMAccountEntryList(TLMAccount &)> change;
        // The expected answer of TLMRefreshRegisterEntries: true where the present rows stay,
        // false where the register has to be filled again.
        bool kept;
    };
    // The place counts from zero in the account's own list, not in the sorted rows on screen.
    const auto entryAt = [](TLMAccount &account, int place) { return account.entries().at(place); };
    const Case cases[] = {
        {"void under the date sort", TLMEntryColumn::date,
         [&](TLMAccount &account) {
             // Voiding leaves the dates alone, so the date order and the set of rows are the same
             // as before.
             entryAt(account, 1)->setVoid(true);
             entryAt(account, 3)->setVoid(true);
             return account.entryFilteredEntries();
         },
         true},
        {"a category under the amount sort", TLMEntryColumn::amount,
         [&](TLMAccount &account) {
             entryAt(account, 2)->setCategory(QVUIIDMake(0, 30001));
             return account.entryFilteredEntries();
         },
         true},
        {"an amount that moves its row under the amount sort", TLMEntryColumn::amount,
         [&](TLMAccount &account) {
             // The middle entry goes from -30 to -1, past -20 and -10, so in ascending order its
             // row moves from the third place to the last.
             entryAt(account, 2)->setAmount(-1);
             return account.entryFilteredEntries();
         },
         false},
        {"new modification times under their sort", TLMEntryColumn::dateModified,
         [&](TLMAccount &account) {
             // 100 is above the highest stored time, 5, so the changed row moves to the end of the
             // ascending order.
             entryAt(account, 1)->setModifiedDate(100);
             return account.entryFilteredEntries();
         },
         false},
        {"the list in another order that sorts the same", TLMEntryColumn::date,
         [&](TLMAccount &account) {
             TLMAccountEntryList filtered = account.entryFilteredEntries();
             // Only the order of the list handed in changes. The five dates all differ, so sorting
             // by date gives the same rows again and they can stay.
             std::reverse(filtered.begin(), filtered.end());
             return filtered;
         },
         true},
        {"as many entries, one of them not shown", TLMEntryColumn::date,
         [&](TLMAccount &account) {
             TLMAccountEntryList filtered = account.entryFilteredEntries();
             std::reverse(filtered.begin(), filtered.end());
             // The count stays at five and the other four entries are still there, so a comparison
             // of sizes alone would miss this change.
             filtered[2] = std::make_shared<TLMAccountEntry>();
             return filtered;
         },
         false},
        {"an entry the filter no longer gives", TLMEntryColumn::date,
         [&](TLMAccount &account) {
             TLMAccountEntryList filtered = account.entryFilteredEntries();
             // Four entries against five rows: a row has to go even though the others keep their
             // order.
             filtered.removeAt(4);
             return filtered;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The entries are opened anew for each case, so a change made by one case does not reach
        // the next.
        CountingWindowController *window = open(entriesSQL);
        ASSERT_NE(window, nullptr);
        TLMAccount &account = *document->accounts().first();
        window->selectAccount(&account, std::monostate());
        TLMAccountEntryOutlineViewController &list = *window->entryOutlineViewController();
        const std::shared_ptr<TLMAccountPreferences> preferences = list.accountPreferences();
        ASSERT_NE(preferences, nullptr);
        // The sort is chosen before setEntries, so the rows the change is measured against are
        // already in the order the case asks for.
        preferences->setSelectedColumnIdentifier(c.sortColumn, list.tableIdentifier());
        preferences->setSortDescending(false, list.tableIdentifier());
        list.setEntries(account.entryFilteredEntries());
        ASSERT_EQ(list.entries().size(), 5);
        list.selectEntries({list.entries().at(1).get(), list.entries().at(2).get()});
        // Taken before the change, as the reference for a selection that has to survive the
        // refresh, including its order.
        const QList<TLMAccountEntry *> selected = list.selectedEntries();

        const TLMAccountEntryList filtered = c.change(account);
        EXPECT_EQ(TLMRefreshRegisterEntries(list, filtered), c.kept);
        // Taken before the setEntries below replaces the rows. The comparison at the end holds for
        // both outcomes, so a kept register and a refilled one must each show what a plain refill
        // shows.
        const QList<const TLMAccountEntry *> refreshed = pointers(list.entries());
        if (c.kept)
            EXPECT_EQ(list.selectedEntries(), selected);
        // A refill of the same list gives the same rows.
        list.setEntries(filtered);
        EXPECT_EQ(refreshed, pointers(list.entries()));
    }
}

// Runs all cases in one shown window and collects what the viewport paints after each call, then
// checks row by row that the changed rows were painted and the others were not touched.
TEST_F(TLMRegisterRefreshTest, AChangeOfSomeEntriesDrawsOnlyTheirRowsAgain)
{
    struct Case
    {
        const char *name;
        QList<int> changedRows;
        // An entry that is not in the register changed too.
        bool stranger;
    };
    // Rows 1 and 3 leave row 2 between them, and rows 0 and 4 leave three, so redrawing one
    // rectangle around all the changed rows would fail here.
    const Case cases[] = {
        {"two rows", {1, 3}, false},
        {"the first and the last row", {0, 4}, false},
        {"no row", {}, false},
        {"an entry of no row", {2}, true},
    };
    CountingWindowController *window = open(entriesSQL);
    ASSERT_NE(window, nullptr);
    TLMAccount &account = *document->accounts().first();
    window->selectAccount(&account, std::monostate());
    TLMAccountEntryOutlineViewController &list = *window->entryOutlineViewController();
    list.setEntries(account.entryFilteredEntries());
    ZARNOutlineView &view = *list.outlineView();
    window->window()->show();
    // A window that is not yet exposed gets no paint events, and the checks below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    ASSERT_EQ(view.numberOfRows(), 5);
    // The first paints of the shown window are over.
    QTest::qWait(50);
    TestPaintedRegion region;
    view.viewport()->installEventFilter(&region);
    // Never put into the register, so no row belongs to it. Passing it along must neither paint an
    // extra row nor keep row 2 from being painted.
    const TLMAccountEntry stranger;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Paints still pending from the previous case are delivered first and then forgotten, so
        // they do not count for this one.
        QApplication::processEvents();
        region.painted = QRegion();
        QList<TLMAccountEntry *> changed;
        for (int row : c.changedRows)
            changed.append(list.rowToEntry(row));
        if (c.stranger)
            changed.append(const_cast<TLMAccountEntry *>(&stranger));
        TLMRedrawRegisterRowsOf(list, changed);
        // Paint requests wait in the event queue, so the region is filled only once the events
        // have run.
        QApplication::processEvents();
        for (int row = 0; row < 5; ++row) {
            // toAlignedRect rounds outward to whole pixels and can take in the edge of a
            // neighbouring row, so one pixel is cut off at the top and the bottom.
            const QRect rect = view.rectOfRow(row).toAlignedRect().adjusted(0, 1, 0, -1);
            // Spans the whole viewport width, so a paint anywhere along an unchanged row counts
            // against it.
            const QRect shown(0, rect.y(), view.viewport()->width(), rect.height());
            EXPECT_EQ(region.painted.contains(shown), c.changedRows.contains(row)) << "row " << row;
            if (!c.changedRows.contains(row)) {
                EXPECT_FALSE(region.painted.intersects(shown)) << "row " << row;
            }
        }
    }
    view.viewport()->removeEventFilter(&region);
}
