// The register: its rows and columns as the model answers them, its sorting by header clicks, the
// column layout kept in the account preferences, the cells as they are painted, and the picture a
// drag of entries carries.

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "register/TLMAccountEntryCellDelegate.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "model/accounts/TLMAccount.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestPng.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QtWidgets/private/qtreeview_p.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace {

using Controller = TLMAccountEntryOutlineViewController;
using Entries = Controller::Entries;
namespace Keys = TLMAccountPreferencesKeys;
namespace Col = TLMEntryColumn;

// The time the register takes for now, which decides the entries that count as future ones.
const QDateTime controllerNow(QDate(2026, 3, 10), QTime(12, 0));
// Dates are written as year, month and day digits, so 20260310 is the day of controllerNow. Change
// the three constants together, or entries meant for today would turn into future or past ones.
constexpr int32_t todayNumber = 20260310;
constexpr int32_t tomorrowNumber = 20260311;

// A register wired to a real outline view, with two accounts and preferences kept in memory. SetUp
// leaves it sorted by date with no entries; a test builds entries with entry() or split(), hands
// them over through setEntries(), and then reads the model, clicks the view or examines a painted
// picture.
class RegisterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A document that is not authenticated shows no rows at all, so without this line every
        // later row check would fail.
        document.setAuthenticated(true);
        account.setIdee(QVUIIDMake(1, 1));
        account.setName(QStringLiteral("Checking"));
        other.setIdee(QVUIIDMake(1, 2));
        other.setName(QStringLiteral("Savings"));
        // Names the date as the stored sort column, so setEntries() with these preferences starts
        // out sorted by date.
        preferences->setSelectedColumnIdentifier(Col::date, Keys::entryTable);
        controller.setDocument(&document);
        controller.setTableIdentifier(Keys::entryTable);
        view.resize(1200, 400);
        controller.setOutlineView(&view);
        // Shown for real, because the tests send mouse clicks to the view, read cell rectangles
        // from it and paint it.
        view.show();
    }

    // The number becomes the entry's identifier and its description, and order() reads it back. An
    // entry without an owner goes to the account "Checking". Debit follows the sign, so an amount
    // of 0 makes a deposit.
    std::shared_ptr<TLMAccountEntry> entry(int number, int32_t date, double amount,
                                           TLMAccount *owner = nullptr)
    {
        auto made = std::make_shared<TLMAccountEntry>();
        made->setAccount(owner ? owner : &account);
        made->setIdee(QVUIIDMake(1, number));
        made->setDate(date);
        made->setAmount(amount);
        made->setIsDebit(amount < 0);
        made->setDescription(QStringLiteral("Entry %1").arg(number));
        return made;
    }
    std::shared_ptr<TLMAccountEntry> split(int number, int32_t date, const QList<double> &lines)
    {
        auto made = entry(number, date, 0);
        made->setSplit(true);
        for (double line : lines)
            made->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line %1").arg(line),
                                               QStringLiteral(""), line);
        // entry() settled the kind from an amount of 0, so it is settled again once the lines are
        // in: {-6, 0} must come out as a debit.
        made->setIsDebit(made->amount() < 0);
        return made;
    }

    // Keeps only split lines of the category "fuel", which no line of these tests has.
    static std::shared_ptr<TLMFilter> fuelLinesFilter()
    {
        auto filter = std::make_shared<TLMFilter>();
        auto group = std::make_shared<TLMFilterConditionGroup>();
        group->setLogic(0);
        group->setQualifier(0);
        group->addConditionWithCategory(0, 1, 6, QStringLiteral("fuel"));
        filter->addConditionGroup(group);
        return filter;
    }
    // Turns the rows into their entries' numbers, top to bottom, so that an expected order can be
    // written as a plain list.
    QList<int> order() const
    {
        QList<int> numbers;
        for (const auto &shown : controller.entries())
            numbers.append(shown->idee().number);
        return numbers;
    }
    // Columns are looked up by identifier for each use, because hiding, reordering or replacing
    // the layout may change their positions.
    int column(const QString &identifier) const { return controller.columnWithIdentifier(identifier); }
    // Asks the model as the view does. Pass an entry's index as parent to reach its split rows,
    // whose rows are counted from 0 within that entry.
    QVariant value(int row, const QString &identifier, int role, const QModelIndex &parent = {}) const
    {
        return controller.index(row, column(identifier), parent).data(role);
    }
    void clickHeader(const QString &identifier)
    {
        QHeaderView *header = view.header();
        const int logical = column(identifier);
        // A few pixels inside the section, since a press right on its edge would begin a resize
        // instead of a sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(logical) + 5, header->height() / 2));
    }
    QImage paint()
    {
        // Takes in the whole view with frame and header, not just the viewport; the white ground
        // lets the ink measurements below tell text from background.
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        view.render(&image);
        return image;
    }
    // The rectangle of a cell in the painted picture.
    QRect cellRect(const QModelIndex &item) const
    {
        // visualRect() answers in the viewport's coordinates, while the picture begins at the
        // view's own corner, so the viewport's offset is added.
        return view.visualRect(item).translated(view.viewport()->pos());
    }

    // Members are built in this order and destroyed in reverse: the clock is set before anything
    // that might ask for the time, and the document, accounts and preferences outlive the
    // controller and the view that use them.
    TestClock clock{controllerNow};
    TLMAccountsDocument document;
    TLMAccount account;
    TLMAccount other;
    std::shared_ptr<TLMAccountPreferences> preferences = std::make_shared<TLMAccountPreferences>();
    Controller controller;
    ZARNOutlineView view;
};

// Sorting.

TEST_F(RegisterTest, HeaderClicksSortByAmountBothWaysWithTiesInReverseAndFlipTheDirection)
{
    // Equal amounts (2, 4 and 1, 3) are told apart by identifier.
    controller.setEntries(
        {entry(4, 20260104, -5), entry(1, 20260101, 10), entry(3, 20260103, -5), entry(2, 20260102, 10)},
        preferences);
    // Starts in ascending order of date, as the preferences ask, whatever order the entries were
    // given in.
    EXPECT_EQ(order(), (QList<int>{1, 2, 3, 4}));

    // The first click turns ascending into descending, giving 10, 10, -5, -5. The ties turn round
    // as well, 2 before 1 and 4 before 3, so this order is the exact reverse of the ascending one.
    clickHeader(Col::amount);
    EXPECT_EQ(order(), (QList<int>{2, 1, 4, 3}));
    EXPECT_EQ(view.header()->sortIndicatorSection(), column(Col::amount));
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The click is also kept in the preferences, direction and column both, so that the table can
    // be opened the same way again.
    EXPECT_TRUE(preferences->sortDescendingForTableIdentifier(Keys::entryTable));
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier(Keys::entryTable), Col::amount);

    clickHeader(Col::amount);
    EXPECT_EQ(order(), (QList<int>{3, 4, 1, 2}));
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A new column flips the direction too: from ascending by amount to descending by date.
    clickHeader(Col::date);
    EXPECT_EQ(order(), (QList<int>{4, 3, 2, 1}));
    EXPECT_EQ(view.header()->sortIndicatorSection(), column(Col::date));
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(RegisterTest, SortingByBalanceRecomputesTheRunningBalancesFirst)
{
    // The entries go to the account as well, since a running balance needs the account's full
    // sequence: 10, then 10 - 30 = -20, then -20 + 5 = -15.
    account.setEntries({entry(1, 20260101, 10), entry(2, 20260102, -30), entry(3, 20260103, 5)});
    controller.setEntries(account.entries(), preferences);
    // Nothing has set the balances by hand, so sorting by stale ones would not give this order.
    // Ascending, -20, -15 and 10 put the entries as 2, 3, 1.
    controller.sortBy(TLMEntrySortBalance, false);
    EXPECT_EQ(order(), (QList<int>{2, 3, 1})); // balances 10, -20, -15
}

// Columns.

TEST_F(RegisterTest, TheVirtualColumnsAreAddedHiddenOnceAndStored)
{
    // Counted before the first setEntries(), which is what adds the four further columns.
    const int layoutColumns = controller.columnCount();
    controller.setEntries({entry(1, todayNumber, 10)}, preferences);

    // The identifiers are held by reference, which is sound because they name constants that
    // outlive the test.
    const struct
    {
        const QString &identifier;
        const char *title;
    } added[] = {{Col::deposit, "Deposit"},
                 {Col::debit, "Debit"},
                 {Col::dateCreated, "Date Created"},
                 {Col::dateModified, "Date Modified"}};
    ASSERT_EQ(controller.columnCount(), layoutColumns + 4);
    const QVariantList stored = preferences->columnsForTableIdentifier(Keys::entryTable);
    ASSERT_EQ(stored.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(added[i].title);
        const int logical = column(added[i].identifier);
        // The added columns follow the layout's own, in this order, so the logical positions of
        // the existing columns do not shift.
        EXPECT_EQ(logical, layoutColumns + i);
        EXPECT_EQ(controller.headerData(logical, Qt::Horizontal).toString(),
                  QString::fromLatin1(added[i].title));
        EXPECT_NE(view.hiddenTableColumnWithIdentifier(added[i].identifier), nullptr);
        const QVariantMap record = stored[i].toMap();
        EXPECT_EQ(record.value(Keys::identifier).toString(), added[i].identifier);
        EXPECT_FALSE(record.value(Keys::show).toBool());
    }
    // Deposit and Debit take the width of Amount, whose figures they show, while the two date
    // columns have a fixed width of 128.
    const auto storedWidth = [&](int i) { return stored[i].toMap().value(Keys::width).toDouble(); };
    EXPECT_EQ(storedWidth(0), view.header()->sectionSize(column(Col::amount)));
    EXPECT_EQ(storedWidth(1), view.header()->sectionSize(column(Col::amount)));
    EXPECT_EQ(storedWidth(2), 128);
    EXPECT_EQ(storedWidth(3), 128);
    // A hidden section reports a size of 0, so the column has to be shown for its width to be
    // read, and is hidden again afterwards.
    view.showColumnWithIdentifier(Col::dateCreated);
    EXPECT_EQ(view.header()->sectionSize(column(Col::dateCreated)), 128);
    EXPECT_EQ(view.columns().column(column(Col::dateCreated))->minWidth, 128);
    view.hideColumnWithIdentifier(Col::dateCreated);

    // Adding them a second time must change neither the model nor the stored records; otherwise
    // the list would grow with repeated calls.
    controller.addVirtualTableColumns();
    EXPECT_EQ(controller.columnCount(), layoutColumns + 4);
    EXPECT_EQ(preferences->columnsForTableIdentifier(Keys::entryTable).size(), 4);
}

TEST_F(RegisterTest, StoredLayoutOrdersHidesAndSizesTheColumnsAndAHiddenSortColumnGivesWayToTheFirst)
{
    // Read before the stored layout is applied, because the record for Description has a width of
    // -1, which stands for keeping this width.
    const int layoutDescriptionWidth = view.header()->sectionSize(column(Col::description));
    // The order of the records is the order on screen. Amount moves to the front with 150,
    // Description follows, and Notes carries a width but stays hidden.
    preferences->setColumns(
        {QVariantMap{{Keys::identifier, Col::amount}, {Keys::width, 150.0}, {Keys::show, true}},
         QVariantMap{{Keys::identifier, Col::description}, {Keys::width, -1.0}, {Keys::show, true}},
         QVariantMap{{Keys::identifier, Col::notes}, {Keys::width, 90.0}, {Keys::show, false}}},
        Keys::entryTable);
    // Sorting by a hidden column would leave no header to show it. The sort therefore moves to the
    // first shown column, Amount, and the preferences are corrected to match.
    preferences->setSelectedColumnIdentifier(Col::notes, Keys::entryTable);
    controller.setEntries({entry(1, todayNumber, 10)}, preferences);

    EXPECT_EQ(view.tableColumns().at(0)->identifier, Col::amount);
    EXPECT_EQ(view.tableColumns().at(1)->identifier, Col::description);
    EXPECT_NE(view.hiddenTableColumnWithIdentifier(Col::notes), nullptr);
    EXPECT_EQ(view.header()->sectionSize(column(Col::amount)), 150);
    EXPECT_EQ(view.header()->sectionSize(column(Col::description)), layoutDescriptionWidth);
    // The column with the expanders follows the first shown column too, wherever the layout had
    // it.
    EXPECT_EQ(view.outlineTableColumn(), column(Col::amount));
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier(Keys::entryTable), Col::amount);
    EXPECT_EQ(view.header()->sortIndicatorSection(), column(Col::amount));
}

// Rows.

TEST_F(RegisterTest, SplitRowsFollowTheFiltersAndALockedDocumentShowsNoRows)
{
    // An entry with two lines and one without, which gives a row with children and a row that must
    // not offer any.
    auto groceries = split(1, todayNumber, {-3, -4});
    controller.setEntries({groceries, entry(2, todayNumber, 5)}, preferences);
    const QModelIndex first = controller.index(0, 0);
    EXPECT_EQ(controller.rowCount(first), 2);
    EXPECT_TRUE(controller.hasChildren(first));
    // The way back up from a split row has to lead to its entry's own index, because the view
    // relies on parent() to place the row in the tree.
    EXPECT_EQ(controller.parent(controller.index(1, 0, first)), first);
    EXPECT_FALSE(controller.hasChildren(controller.index(1, 0)));

    // A filter that no line passes leaves the entry without an expander.
    const auto filter = fuelLinesFilter();
    // A new filter is followed by redraw() before the rows are asked again. The index is fetched
    // anew as well, since one taken before the redraw may no longer hold.
    controller.setFilter(filter);
    controller.redraw();
    EXPECT_EQ(controller.rowCount(controller.index(0, 0)), 0);
    EXPECT_FALSE(controller.hasChildren(controller.index(0, 0)));

    // Locking hides the entries without taking them from the controller, and both the model and
    // the laid-out view must come out empty.
    document.setAuthenticated(false);
    controller.redraw();
    EXPECT_EQ(controller.rowCount(), 0);
    EXPECT_EQ(view.numberOfRows(), 0);
}

// The flags the view lays out every row by: check boxes in their two columns only (the cleared one
// not for a reconciled entry), whatever the columns' order, and no children for split rows and for
// entries without split lines.
TEST_F(RegisterTest, FlagsFollowTheColumnsAndTheSplitLines)
{
    // Row 0 is the split entry and row 1 the reconciled one: both are of today, and their
    // identifiers decide.
    auto reconciled = entry(2, todayNumber, 5);
    reconciled->setReconciled(true);
    controller.setEntries({split(1, todayNumber, {-3, -4}), reconciled}, preferences);
    const auto flagsOf = [this](int row, const QString &identifier, const QModelIndex &parent = {}) {
        return controller.flags(controller.index(row, column(identifier), parent));
    };
    struct Case
    {
        int row;
        const char *column;
        bool checkable;
    };
    // For the reconciled row the cleared box is locked, but its tax box can still be changed.
    const Case cases[] = {
        {0, "cleared", true},  {0, "taxDeductible", true}, {0, "amount", false},
        {1, "cleared", false}, {1, "taxDeductible", true}, {1, "description", false},
    };
    // The second layout moves the two boxes to positions 1 and 3, so flags worked out once and
    // kept by position would answer wrongly after the change.
    for (const QList<Controller::Column> &layout :
         {Controller::registerLayoutColumns(),
          QList<Controller::Column>{{Col::amount, QStringLiteral("Amount")},
                                    {Col::taxDeductible, QStringLiteral("Tax")},
                                    {Col::description, QStringLiteral("Description")},
                                    {Col::cleared, QStringLiteral("Cleared")}}}) {
        controller.setLayoutColumns(layout);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " of row " + std::to_string(c.row));
            EXPECT_EQ(flagsOf(c.row, QString::fromLatin1(c.column)).testFlag(Qt::ItemIsUserCheckable),
                      c.checkable);
        }
        // ItemNeverHasChildren lets the view skip asking for children. Set wrongly on an entry
        // with lines, it would take away its expander, so the split entry must lack it while the
        // plain entry and the split rows carry it.
        EXPECT_FALSE(flagsOf(0, Col::amount).testFlag(Qt::ItemNeverHasChildren));
        EXPECT_TRUE(flagsOf(1, Col::amount).testFlag(Qt::ItemNeverHasChildren));
        const QModelIndex first = controller.index(0, 0);
        EXPECT_TRUE(flagsOf(0, Col::description, first).testFlag(Qt::ItemNeverHasChildren));
        EXPECT_FALSE(flagsOf(0, Col::cleared, first).testFlag(Qt::ItemIsUserCheckable));
    }
    // Entry rows are dragged once a writer is set, in every column; split rows never are.
    const QModelIndex first = controller.index(0, 0);
    // The writer decides whether a drag could carry anything, so without one no row may start a
    // drag.
    for (const bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "with a writer" : "without a writer");
        controller.setDraggedEntriesWriter(
            writes ? Controller::DraggedEntriesWriter([](const QList<TLMAccountEntry *> &, QMimeData &) {})
                   : Controller::DraggedEntriesWriter());
        for (const QString &identifier : {Col::amount, Col::cleared, Col::description}) {
            EXPECT_EQ(flagsOf(0, identifier).testFlag(Qt::ItemIsDragEnabled), writes);
            EXPECT_EQ(flagsOf(1, identifier).testFlag(Qt::ItemIsDragEnabled), writes);
            EXPECT_FALSE(flagsOf(1, identifier, first).testFlag(Qt::ItemIsDragEnabled));
        }
        // Checks the whole set of flags with the drag bit left out, so that an extra flag would be
        // noticed as well.
        EXPECT_EQ(flagsOf(0, Col::amount) & ~Qt::ItemIsDragEnabled, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Two entries fill rows 0 and 1, so row 2 does not exist and must not come out enabled.
        EXPECT_FALSE(controller.flags(controller.index(2, 0)).testFlag(Qt::ItemIsEnabled));
    }
}

// The register hands its entry rows to the outline's layout at once; the rows laid out are the
// rows Qt's own walk lays out, entries with split lines (shown or filtered away) included.
TEST_F(RegisterTest, TheEntryRowsAreLaidOutAsQtLaysThemOut)
{
    // Qt's own list of laid-out rows: each row's index, whether it shows an expander, whether a
    // row follows it.
    const auto laidOut = [this] {
        // Copied into plain tuples, because the view's own list is rebuilt by the second layout
        // and the two must still be compared.
        std::vector<std::tuple<QModelIndex, bool, bool>> rows;
        // Reads Qt's private data, as no public call tells what was laid out. This ties the test
        // to the private headers of the Qt in use.
        for (const QTreeViewItem &item : static_cast<QTreeViewPrivate *>(QObjectPrivate::get(&view))->viewItems)
            rows.emplace_back(item.index, bool(item.hasChildren), bool(item.hasMoreSiblings));
        return rows;
    };
    const auto filter = fuelLinesFilter();
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "lines filtered away" : "lines shown");
        // Entries 2 and 4 have lines, at the second and the last place, so both an expander
        // between plain rows and one on the final row are covered.
        controller.setEntries({entry(1, todayNumber, 5), split(2, todayNumber, {-3, -4}), entry(3, todayNumber, 6),
                               split(4, todayNumber, {-1})},
                              preferences);
        if (filtered) {
            controller.setFilter(filter);
            controller.redraw();
        }
        // Runs the outline's own layout, and its result is kept before the next call replaces it.
        view.doItemsLayout();
        const auto own = laidOut();
        const QRect lastRow = view.visualRect(controller.index(3, 0));
        // The qualified name goes past any override to Qt's walk, which serves as the reference.
        view.QTreeView::doItemsLayout();
        EXPECT_EQ(own, laidOut());
        EXPECT_EQ(own.size(), 4u);
        EXPECT_EQ(lastRow, view.visualRect(controller.index(3, 0)));
        // A row with lines opens as before.
        view.expand(controller.index(1, 0));
        // Opening entry 2 adds its two lines, 4 + 2 = 6; with the lines filtered away there is
        // nothing to open and the count stays at 4.
        EXPECT_EQ(view.numberOfRows(), filtered ? 4 : 6);
        view.collapse(controller.index(1, 0));
        // The entries are set at the top of each pass and the filter must not carry over into what
        // follows.
        controller.setFilter(nullptr);
    }
}

TEST_F(RegisterTest, EntriesLeftExpandedAreExpandedAgain)
{
    auto open = split(1, todayNumber, {-3, -4});
    // Set on the entry before it is handed over, because the open state is restored from this flag
    // while the rows are being set.
    open->setIsExpandedInEntry(true);
    auto closed = split(2, todayNumber, {-1, -2});
    controller.setEntries({open, closed, entry(3, todayNumber, 5)}, preferences);
    EXPECT_TRUE(view.isExpanded(controller.index(0, 0)));
    EXPECT_FALSE(view.isExpanded(controller.index(1, 0)));
    // Entry 1 with its two lines makes three rows, and the closed entry and the plain one add a
    // row each.
    EXPECT_EQ(view.numberOfRows(), 5);
}

TEST_F(RegisterTest, RedrawKeepsTheSelectedEntriesSelected)
{
    auto first = entry(1, todayNumber, 5), second = entry(2, todayNumber, 6),
         third = entry(3, todayNumber, 7);
    auto lines = split(4, todayNumber, {-1, -2});
    lines->setIsExpandedInEntry(true);
    controller.setEntries({first, lines, second, third}, preferences);
    // Selected by entry, then noted as row numbers, so that the check after the redraw covers both
    // the rows marked and the entries behind them.
    controller.selectEntries({second.get(), third.get()});
    const std::vector<qint64> selected = view.selectedRowIndexes();
    ASSERT_EQ(selected.size(), 2u);
    // An open split entry is among the rows, so the redraw has to restore its lines as well for
    // the noted row numbers to hold.
    controller.redraw();
    EXPECT_EQ(view.selectedRowIndexes(), selected);
    EXPECT_EQ(controller.selectedEntries(), (QList<TLMAccountEntry *>{second.get(), third.get()}));
}

// Placing changed entries among the sorted rows gives what setting the rows again gives; where the
// rows' order is not a known sort, or is by the running balances, nothing is placed.
TEST_F(RegisterTest, PlacedEntriesStandWhereSortedRowsPutThem)
{
    // Compares the entries by address, so an equal-looking copy in the wrong place would not pass.
    const auto shownBy = [](const Controller &register_) {
        QList<const TLMAccountEntry *> shown;
        for (const auto &row : register_.entries())
            shown.append(row.get());
        return shown;
    };
    const auto everyone = [](const std::shared_ptr<TLMAccountEntry> &) { return true; };
    auto a = entry(1, 20260301, 5), b = entry(2, 20260305, 6), c = entry(3, 20260309, 7);
    // An entry with split lines, whose row moves as others are placed above or below it.
    auto d = split(5, 20260308, {-1, -2});
    // The rows are run both ways because the place of the split entry d shifts differently:
    // descending, it goes from position 1 to 2; ascending, it stays at 2 until the added entry is
    // hidden again and it moves to 1.
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        preferences->setSortDescending(descending, Keys::entryTable);
        controller.setEntries({a, b, c, d}, preferences);
        // Created after setEntries(), so a reset made there does not count. Placing must move rows
        // without resetting the model, since a reset would drop the selection and the open rows.
        QSignalSpy resets(&controller, &QAbstractItemModel::modelReset);
        auto added = entry(4, 20260307, 1);
        b->setDate(20260310); // moves past c
        // Both the new entry and the redated one are passed in one call. Ascending, a, b, d, c
        // becomes a, added, d, c, b. The last argument names the entry to be selected afterwards.
        ASSERT_TRUE(controller.placeEntries({added, b}, everyone, added.get()));
        EXPECT_EQ(resets.count(), 0);
        const QList<const TLMAccountEntry *> placed = shownBy(controller);
        // A fresh controller with the same preferences sorts everything from the start and so
        // supplies the expected order, without this test having to know the sorting rules.
        Controller refilled;
        refilled.setTableIdentifier(Keys::entryTable);
        refilled.setEntries({a, b, c, d, added}, preferences);
        EXPECT_EQ(placed, shownBy(refilled));
        // The list of rows that may have children is kept by position, so it has to be moved along
        // with the rows or the expander would be offered on a neighbour.
        EXPECT_EQ(controller.topRowsThatMayHaveChildren(), refilled.topRowsThatMayHaveChildren());
        EXPECT_EQ(controller.selectedEntries(), QList<TLMAccountEntry *>{added.get()});
        // Hidden by `shows`: out of the rows.
        ASSERT_TRUE(controller.placeEntries(
            {added}, [](const auto &) { return false; }, added.get()));
        // The same call takes a row out when `shows` refuses it, even though that entry is also
        // the one named for selection.
        EXPECT_FALSE(shownBy(controller).contains(added.get()));
        refilled.setEntries({a, b, c, d}, preferences);
        EXPECT_EQ(controller.topRowsThatMayHaveChildren(), refilled.topRowsThatMayHaveChildren());
        // The entries are shared by both passes, so b gets its old date back; otherwise the second
        // pass would begin with b already past c.
        b->setDate(20260305);
    }
    // Sorted by running balance, which the change moves: not placed.
    controller.sortBy(TLMEntrySortBalance, false);
    // One more entry would change the balances of those after it, and with them the order of rows
    // that were not passed in. The answer is false, which tells the caller to set the rows again.
    EXPECT_FALSE(controller.placeEntries({entry(5, 20260302, 1)}, everyone, nullptr));
    // Rows given without an order: not placed.
    Controller unordered;
    // Given without preferences, the rows stand as c, a, which no sort explains, so there is no
    // right place to find for another entry.
    unordered.setDocument(&document);
    unordered.setEntries({c, a});
    EXPECT_FALSE(unordered.placeEntries({entry(6, 20260302, 1)}, everyone, nullptr));
}

TEST_F(RegisterTest, RowsAreFoundByItemIdentifierAndCreationAndRemoved)
{
    auto open = split(1, todayNumber, {-3, -4});
    open->setIsExpandedInEntry(true);
    auto later = entry(2, todayNumber, 5);
    auto last = entry(3, todayNumber, 6);
    // Entries 2 and 3 share the highest creation time, 30. The tie goes to the one further down,
    // at position 2.
    open->setCreatedDate(10);
    later->setCreatedDate(30);
    last->setCreatedDate(30);
    controller.setEntries({open, later, last}, preferences);

    // These rows are counted as the view shows them: entry 1 is row 0, its lines are rows 1 and 2,
    // and entry 2 follows at row 3. An item that is not shown gives -1.
    EXPECT_EQ(controller.rowForItemTest(later.get()), 3);
    EXPECT_EQ(controller.rowForItemTest(open.get(), open->splitLineItems().at(1).get()), 2);
    EXPECT_EQ(controller.rowForItemTest(entry(9, todayNumber, 1).get()), -1);
    // Row 2 is a split line, and asking for its entry leads to the entry it belongs to.
    EXPECT_EQ(controller.rowToEntry(2), open.get());
    // Unlike the rows above, this position counts entries alone, so entry 3 is at 2 although its
    // visible row is 4. Mixing the two counts up would pick the wrong entry as soon as something
    // above is open.
    EXPECT_EQ(controller.indexOfEntryWithIdee(QVUIIDMake(1, 3)), 2);
    EXPECT_EQ(controller.indexOfEntryWithIdee(QVUIIDMake(1, 9)), Controller::notFound);
    EXPECT_EQ(controller.indexOfLastEnteredEntry(), 2);

    controller.removeEntries({later});
    EXPECT_EQ(order(), (QList<int>{1, 3}));
    EXPECT_EQ(controller.rowCount(), 2);
    // With no rows left there is no last entry, which is reported as notFound and not as position
    // 0.
    controller.removeEntries({open, last});
    EXPECT_EQ(controller.indexOfLastEnteredEntry(), Controller::notFound);
}

// Rows taken out leave what a refill with the entries left shows: the same rows, each entry's split
// rows open exactly where the entry is flagged open, and the same rows known to have split lines.
TEST_F(RegisterTest, RemovingRowsShowsWhatARefillShows)
{
    auto open = split(1, todayNumber, {-3, -4});
    open->setIsExpandedInEntry(true);
    auto closed = split(3, todayNumber, {-1, -2});
    auto openLater = split(5, tomorrowNumber, {-6, -7, -8});
    openLater->setIsExpandedInEntry(true);
    // Two open entries, one closed and two plain make 5 + 2 + 3 = 10 visible rows. Entry 5 is of
    // tomorrow, which keeps it last when sorted by date.
    const Entries all{open, entry(2, todayNumber, 5), closed, entry(4, todayNumber, 6), openLater};
    // Each visible row as its level and description.
    const int description = column(Col::description);
    // The level tells a split row from an entry row, so lines left under the wrong entry, or left
    // behind on their own, make the lists differ.
    const auto shown = [description](const ZARNOutlineView &outline) {
        QStringList rows;
        for (qint64 row = 0; row < outline.numberOfRows(); ++row)
            rows << QStringLiteral("%1:%2")
                        .arg(outline.levelForRow(row))
                        .arg(outline.itemAtRow(row).siblingAtColumn(description).data().toString());
        return rows;
    };
    // Covers a plain row between split ones, the open first row together with a plain one, the
    // closed split entry, the open last row together with a plain one, and an empty register at
    // the end.
    const QList<QList<int>> removals{{2}, {1, 4}, {3}, {5, 2}, {1, 2, 3, 4, 5}};
    for (const QList<int> &removed : removals) {
        SCOPED_TRACE(removed.front());
        // Every pass starts from the full set again, since the removal before it has shortened the
        // rows.
        controller.setEntries(all, preferences);
        Entries gone, left;
        // Sorts the entries into two lists in the order of `all`, so the order of the numbers in a
        // removal plays no part.
        for (const auto &each : all)
            (removed.contains(each->idee().number) ? gone : left).append(each);
        controller.removeEntries(gone);

        ZARNOutlineView refilledView;
        // Given the same size so that the two views are laid out under the same conditions.
        refilledView.resize(view.size());
        Controller refilled;
        refilled.setDocument(&document);
        refilled.setTableIdentifier(Keys::entryTable);
        refilled.setOutlineView(&refilledView);
        refilled.setEntries(left, preferences);
        EXPECT_EQ(shown(view), shown(refilledView));
        // The visible rows could agree while this kept list was still shifted, and the error would
        // surface at the next layout, so it is compared as well.
        EXPECT_EQ(controller.topRowsThatMayHaveChildren(), refilled.topRowsThatMayHaveChildren());
    }
}

TEST_F(RegisterTest, WithoutPreferencesEveryColumnShowsAndTheFirstIsMarkedAscending)
{
    controller.setEntries({entry(2, 20260102, 5), entry(1, 20260101, 5)}, preferences);
    // Descending by amount with equal amounts puts the higher identifier first, 2 before 1.
    clickHeader(Col::amount);
    // Without preferences there is no stored sort or layout: the rows stay in the order given, and
    // the four added columns that were hidden before are shown again.
    controller.setEntries(controller.entries(), nullptr);
    EXPECT_TRUE(view.hiddenTableColumns().isEmpty());
    EXPECT_EQ(view.numberOfColumns(), controller.columnCount());
    // The mark goes to the column at the first visual position, which need not be logical column
    // 0, so the header's order is consulted.
    EXPECT_EQ(view.header()->sortIndicatorSection(), view.columns().logicalIndex(0));
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(order(), (QList<int>{2, 1})); // as the amount click left them
}

// Cells.

TEST_F(RegisterTest, CellColoursFollowKindDateAndSign)
{
    // Starts from the controller's current appearance and changes just the parts the test looks
    // at; nothing takes effect until it is set again.
    TLMRegisterAppearance appearance = controller.appearance();
    appearance.debitsColor = QColor(170, 28, 0);
    appearance.depositsColor = QColor(34, 144, 0);
    appearance.futureEntriesAlpha = 0.5;
    appearance.useColorsForAccountBalancesAndTotals = true;
    controller.setAppearance(appearance);
    // A deposit whose running balance is put at -20 by hand, so that the sign of the balance and
    // the kind of the entry call for different colours in one row.
    auto negativeBalance = entry(3, todayNumber, 5);
    negativeBalance->setCachedRunningBalance(-20);
    auto zeroLine = split(4, todayNumber, {-6, 0});
    controller.setEntries(
        {entry(1, tomorrowNumber, -10), entry(2, todayNumber, -10), negativeBalance, zeroLine}, preferences);
    // Sorted by date and not by balance, since sorting by balance works the balances out afresh
    // and would replace the -20.
    controller.sortBy(TLMEntrySortDate, false);
    controller.redraw();

    // Passing through rgba() rounds the colour to 8 bits a channel. QColor keeps finer values, so
    // an alpha of 0.5 would otherwise not equal the 128 expected here.
    const auto colour = [&](int row, const QString &identifier, const QModelIndex &parent = {}) {
        return QColor::fromRgba(value(row, identifier, Qt::ForegroundRole, parent).value<QColor>().rgba());
    };
    // Sorted by date, then identifier: 2, 3, 4 today, 1 tomorrow.
    EXPECT_EQ(colour(3, Col::description), QColor(170, 28, 0, 128));
    // The date fades like the description, so a future entry is pale across its row and not just
    // in its text.
    EXPECT_EQ(colour(3, Col::date), QColor(170, 28, 0, 128));
    EXPECT_EQ(colour(0, Col::description), QColor(170, 28, 0));
    // The balance is red for its own sign, while the description and the amount of the same row
    // stay in the deposits colour.
    EXPECT_EQ(colour(1, Col::balance), QColor(170, 28, 0));
    EXPECT_EQ(colour(1, Col::description), QColor(34, 144, 0));
    EXPECT_EQ(colour(1, Col::amount), QColor(34, 144, 0));

    // The zero line of a debit shows in "Debit", not "Deposit", in the debits colour.
    const QModelIndex zeroEntry = controller.index(2, 0);
    // A line of 0 has no sign of its own and takes its side from its entry, which is a debit of
    // -6. Its Debit cell therefore shows the same text as Amount, and Deposit stays empty.
    EXPECT_EQ(value(1, Col::debit, Qt::DisplayRole, zeroEntry).toString(),
              value(1, Col::amount, Qt::DisplayRole, zeroEntry).toString());
    EXPECT_FALSE(value(1, Col::debit, Qt::DisplayRole, zeroEntry).toString().isEmpty());
    EXPECT_EQ(value(1, Col::deposit, Qt::DisplayRole, zeroEntry).toString(), QString());
    EXPECT_EQ(colour(1, Col::debit, zeroEntry), QColor(170, 28, 0));

    appearance.useColorsForAccountBalancesAndTotals = false;
    controller.setAppearance(appearance);
    // With colours for balances switched off the negative balance falls back to the colour of the
    // entry's kind, here the deposits colour.
    EXPECT_EQ(colour(1, Col::balance), QColor(34, 144, 0));
}

TEST_F(RegisterTest, CellTextsAlignmentAndElisionByColumn)
{
    // Row 0 is a debit written as a check and row 1 a plain deposit, so one row fills the check
    // and Debit cells that the other leaves empty.
    auto check = entry(1, todayNumber, -10);
    check->setIsCheck(true);
    check->setCheckNumber(1042);
    check->setCleared(true);
    controller.setEntries({check, entry(2, todayNumber, 5)}, preferences);
    // An empty string and an invalid variant are kept apart here: a text column with nothing to
    // say answers the first, while the check box column answers the second, having no text at all.
    const struct
    {
        int row;
        const QString &column;
        QVariant text;
    } texts[] = {
        {0, Col::check, QStringLiteral("1042")},
        {1, Col::check, QString()},
        {0, Col::cleared, QVariant()},
        {1, Col::cleared, QVariant()},
        {0, Col::category, QString()},
        {0, Col::account, QStringLiteral("Checking")},
        {0, Col::deposit, QString()},
        {1, Col::debit, QString()},
    };
    for (const auto &c : texts) {
        SCOPED_TRACE(c.column.toStdString() + " row " + std::to_string(c.row));
        EXPECT_EQ(value(c.row, c.column, Qt::DisplayRole), c.text);
    }
    EXPECT_EQ(value(0, Col::debit, Qt::DisplayRole), value(0, Col::amount, Qt::DisplayRole));
    // These three are cut in the middle, so that both ends stay readable, and the description is
    // cut at its right end.
    for (const QString &identifier : {Col::category, Col::account, Col::notes})
        EXPECT_EQ(value(0, identifier, Controller::ElideModeRole).toInt(), Qt::ElideMiddle);
    EXPECT_EQ(value(0, Col::description, Controller::ElideModeRole).toInt(), Qt::ElideRight);
    // The role holds a combination of flags, so just the horizontal bit is tested and the vertical
    // part is left open.
    EXPECT_TRUE(value(0, Col::amount, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(value(0, Col::balance, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(value(0, Col::description, Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
}

// The date texts are kept per date, and made again by a shared formatter made again.
TEST_F(RegisterTest, DateTextsFollowTheSharedFormatterWhenItIsMadeAgain)
{
    // The first two dates are equal, so the second row can be answered from the text kept for the
    // first, and the third row makes sure that another date gets its own text.
    const int32_t dates[] = {20260102, 20260102, 20261231};
    controller.setEntries({entry(1, dates[0], 5), entry(2, dates[1], 6), entry(3, dates[2], 7)}, preferences);
    QStringList firstTexts;
    for (const QString &pattern : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d MMM yy")}) {
        SCOPED_TRACE(pattern.toStdString());
        // Replaces the shared formatter while texts made by the previous one are still kept. In
        // the second pass stale texts would keep the first pattern and fail the comparison.
        const std::shared_ptr<QVDateFormatter> formatter = TLMMakeSharedShortDateFormatter(pattern);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(value(row, Col::date, Qt::DisplayRole).toString(),
                      formatter->stringFromDate(QVNSDateAdditions::dateWithDateNumber(dates[row])));
        firstTexts << value(0, Col::date, Qt::DisplayRole).toString();
    }
    // Shows that the two patterns really differ; if they gave the same text, the loop would pass
    // with stale texts too.
    EXPECT_NE(firstTexts[0], firstTexts[1]);
    // The formatter is shared beyond this fixture, so it is let go here to keep the last pattern
    // out of other tests.
    TLMReleaseSharedShortDateFormatter();
}

TEST_F(RegisterTest, ClearedAndTaxDeductibleAreCheckBoxesOfEntryRowsThatHandClicksOn)
{
    auto cleared = entry(1, todayNumber, -10);
    cleared->setCleared(true);
    auto reconciled = entry(2, todayNumber, -10);
    reconciled->setCleared(true);
    reconciled->setReconciled(true);
    reconciled->setTaxDeductible(true);
    auto lines = split(3, todayNumber, {-4, -6});
    lines->setIsExpandedInEntry(true);
    controller.setEntries({cleared, reconciled, lines}, preferences);
    controller.sortBy(TLMEntrySortDate, false);
    controller.redraw();
    const QModelIndex linesEntry = controller.index(2, 0);
    // The split rows need a place on screen, as their cells are clicked below; a closed entry
    // would give them no rectangle.
    ASSERT_TRUE(view.isExpanded(linesEntry));
    const QModelIndex splitRow = controller.index(0, 0, linesEntry);

    struct Click
    {
        int number;
        QString column;
    };
    QList<Click> clicks;
    // The register does not change the entry by itself here: the handler is told which entry and
    // which column, and the test just records it.
    controller.setCheckBoxClickHandler([&](TLMAccountEntry &clicked, const QString &column) {
        clicks.append({clicked.idee().number, column});
    });
    const auto clickBox = [&](const QModelIndex &cell) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell).center());
    };
    // A cell's state and whether its click is passed on are separate matters: the reconciled
    // entry's cleared box shows a tick but is locked, while its tax box still answers.
    const struct
    {
        const char *name;
        QModelIndex cell;
        QVariant state;
        bool handed;
    } cases[] = {
        {"cleared", controller.index(0, column(Col::cleared)), int(Qt::Checked), true},
        {"not tax-deductible", controller.index(0, column(Col::taxDeductible)), int(Qt::Unchecked), true},
        {"cleared and reconciled: disabled", controller.index(1, column(Col::cleared)), int(Qt::Checked),
         false},
        {"tax-deductible and reconciled", controller.index(1, column(Col::taxDeductible)), int(Qt::Checked),
         true},
        {"a split row has no box", controller.index(0, column(Col::cleared), linesEntry), QVariant(), false},
        {"a split row has no tax box", controller.index(0, column(Col::taxDeductible), linesEntry),
         QVariant(), false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(test.cell.isValid());
        EXPECT_EQ(test.cell.data(Qt::CheckStateRole), test.state);
        EXPECT_EQ(test.cell.data(Qt::DisplayRole), QVariant()) << "no text beside the box";
        clicks.clear();
        clickBox(test.cell);
        // An assertion rather than an expectation, because the lines after it read the first
        // recorded click.
        ASSERT_EQ(clicks.size(), test.handed ? 1 : 0);
        if (test.handed) {
            EXPECT_EQ(clicks[0].number, controller.entryOfIndex(test.cell)->idee().number);
            EXPECT_EQ(clicks[0].column, controller.columns()[test.cell.column()].identifier);
        }
    }
    EXPECT_FALSE(splitRow.data(Qt::CheckStateRole).isValid());

    // A click in the cell beside the box is no click on it.
    clicks.clear();
    // One pixel in from the cell's corner is inside the cell but outside the box, which is drawn
    // at the centre.
    const QRect cell = view.visualRect(controller.index(0, column(Col::cleared)));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 1, cell.top() + 1));
    EXPECT_TRUE(clicks.isEmpty());
}

// Painting: what a cell shows is found in the picture of the real view.

// The darkest pixel of a rectangle.
QColor darkest(const QImage &image, const QRect &rect)
{
    // The strokes of smooth text fade at their edges, so the darkest pixel comes nearest to the
    // colour the text was painted in. A rectangle with nothing darker gives back white.
    QColor found = Qt::white;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.lightness() < found.lightness())
                found = pixel;
        }
    return found;
}

// Counts strokes and faded text alike: the test colour (0, 0, 160) has a lightness of 80, and its
// half-transparent form over white, about (128, 128, 208), has 168. White is 255.
bool isInk(const QColor &pixel)
{
    return pixel.lightness() < 200;
}

// The horizontal centre of the ink in the upper and the lower half of the text's rows: a slanted
// text's upper half lies right of its lower half.
double slant(const QImage &image, const QRect &rect)
{
    // Begins with top and bottom the wrong way round, so the first ink pixel sets both. Without
    // ink they stay crossed, the second pass does not run and the result is 0.
    int top = rect.bottom(), bottom = rect.top();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (isInk(image.pixelColor(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int middle = (top + bottom) / 2;
    double sums[2] = {0, 0}, counts[2] = {0, 0};
    for (int y = top; y <= bottom; ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (isInk(image.pixelColor(x, y))) {
                // The middle row belongs to the upper half. Text one row high would leave the
                // lower half empty, which the check of both counts before the division covers.
                const int half = y <= middle ? 0 : 1;
                sums[half] += x;
                counts[half] += 1;
            }
    return counts[0] && counts[1] ? sums[0] / counts[0] - sums[1] / counts[1] : 0;
}

// The longest run of ink along one row, against the width of all the ink.
double longestRunShare(const QImage &image, const QRect &rect)
{
    // Left and right begin crossed so that a rectangle without ink gives 0. Ink reaching from x =
    // 10 to x = 59 is 50 wide, so a longest run of 20 gives 0.4, and an underline beneath the
    // whole text gives close to 1.
    int longest = 0, left = rect.right(), right = rect.left();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        int run = 0;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // A gap sets the run back to 0, so it is above 0 on ink pixels alone, and just those
            // widen the measured extent.
            run = isInk(image.pixelColor(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
            if (run) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right >= left ? double(longest) / (right - left + 1) : 0;
}

TEST_F(RegisterTest, PaintedCellsShowFutureAlphaSlantAndUnderline)
{
    TLMRegisterAppearance appearance = controller.appearance();
    // Large letters in tall rows give the slant enough pixels to be measured; at an ordinary size
    // it would be lost in the rounding.
    appearance.font.setPointSize(24);
    appearance.rowHeight = 40;
    appearance.debitsColor = QColor(0, 0, 160);
    appearance.depositsColor = QColor(0, 0, 160);
    controller.setAppearance(appearance);
    auto transfer = entry(3, todayNumber, -1);
    // A row of plain upright stems has its ink equally far left in both halves, so any offset that
    // is measured comes from the slant and not from the shape of the letters.
    transfer->setDescription(QStringLiteral("IIIIIIII"));
    transfer->setIsLinked(true);
    auto upright = entry(4, todayNumber, -1);
    upright->setDescription(QStringLiteral("IIIIIIII"));
    auto expanded = split(5, todayNumber, {-1111, -2222});
    expanded->setIsExpandedInEntry(true);
    expanded->setIsLinked(true);
    auto collapsed = split(6, todayNumber, {-1111, -2222});
    controller.setEntries(
        {entry(1, tomorrowNumber, -10), entry(2, todayNumber, -10), transfer, upright, expanded, collapsed},
        preferences);
    controller.sortBy(TLMEntrySortCheck, false); // every one is no check: by identifier
    controller.redraw();
    // Painted unselected: the selection's highlight would cover the colours.
    view.selectionModel()->clearSelection();
    // Wide enough that nothing is cut. The dots of a shortened text would add ink low on the right
    // and falsify the slant.
    view.header()->resizeSection(column(Col::amount), 260);
    view.header()->resizeSection(column(Col::description), 260);
    const QImage image = paint();

    const QColor future = darkest(image, cellRect(controller.index(0, column(Col::description))));
    const QColor present = darkest(image, cellRect(controller.index(1, column(Col::description))));
    // Text at alpha 0.5 over white is half as far from white.
    EXPECT_LE(std::abs(present.blue() - 160), 12);
    EXPECT_LE(std::abs(present.red() - 0), 12);
    // Half of the text colour and half white: red gives (0 + 255) / 2, about 128, and blue (160 +
    // 255) / 2, about 208. The tolerance allows for smoothed edges.
    EXPECT_NEAR(future.red(), 128, 16);
    EXPECT_NEAR(future.blue(), 208, 16);

    EXPECT_GT(slant(image, cellRect(controller.index(2, column(Col::description)))), 0.7);
    EXPECT_LT(std::abs(slant(image, cellRect(controller.index(3, column(Col::description))))), 0.3);
    const QModelIndex expandedRow = controller.index(4, 0);
    EXPECT_GT(slant(image, cellRect(controller.index(0, column(Col::description), expandedRow))), 0.7);
    EXPECT_TRUE(controller.index(0, column(Col::description), expandedRow)
                    .data(Controller::ObliquenessRole)
                    .isValid());

    // The model is asked first and the picture measured afterwards, which tells a wrong answer
    // from a wrong drawing. The amount is underlined in row 4, which stands open, but neither in
    // the closed row 5 nor in a split row.
    EXPECT_TRUE(controller.index(4, column(Col::amount)).data(Controller::UnderlineRole).toBool());
    EXPECT_FALSE(controller.index(5, column(Col::amount)).data(Controller::UnderlineRole).toBool());
    EXPECT_FALSE(
        controller.index(0, column(Col::amount), expandedRow).data(Controller::UnderlineRole).toBool());
    // An underline runs beneath the whole figure and beyond 0.9 of its width, whereas the strokes
    // of digits alone stay short of half.
    EXPECT_GT(longestRunShare(image, cellRect(controller.index(4, column(Col::amount)))), 0.9);
    EXPECT_LT(longestRunShare(image, cellRect(controller.index(5, column(Col::amount)))), 0.5);
    EXPECT_LT(longestRunShare(image, cellRect(controller.index(0, column(Col::amount), expandedRow))), 0.5);
}

// Each box looks as the style draws it in its state, in every row it stands in, however often the
// register is painted.
TEST_F(RegisterTest, CheckBoxesLookAsTheStyleDrawsThemInEachState)
{
    // Entries 1 and 4 have the same state in different rows, so a drawing that is reused from one
    // row to another is checked in both places.
    auto cleared = entry(1, todayNumber, -10);
    cleared->setCleared(true);
    auto open = entry(2, todayNumber, -10);
    auto reconciled = entry(3, todayNumber, -10);
    reconciled->setCleared(true);
    reconciled->setReconciled(true);
    auto clearedAgain = entry(4, todayNumber, -10);
    clearedAgain->setCleared(true);
    controller.setEntries({cleared, open, reconciled, clearedAgain}, preferences);
    controller.sortBy(TLMEntrySortCheck, false); // by identifier
    controller.redraw();
    view.selectionModel()->clearSelection();
    const auto *delegate = qobject_cast<TLMAccountEntryCellDelegate *>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Painted twice so that the second picture, the one examined, would show any drawing kept from
    // the first; both must be identical.
    const QImage first = paint();
    const QImage image = paint();
    EXPECT_EQ(first, image);

    const struct
    {
        int row;
        bool checked;
        bool enabled;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.row);
        const QModelIndex cell = controller.index(test.row, column(Col::cleared));
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = view.visualRect(cell);
        // The delegate says where it puts the box, so this test checks the look of the box and not
        // its position.
        const QRect box = delegate->checkBoxRect(option, cell);
        ASSERT_FALSE(box.isEmpty());
        const QRect shown = box.translated(view.viewport()->pos());
        // The style's drawing of the box on the cell's own ground.
        QImage expected(box.size(), image.format());
        // Filled with a pixel from the cell's left edge, level with the box, so that the smooth
        // edges of the box blend with the same ground as in the register.
        expected.fill(image.pixelColor(cellRect(cell).left() + 1, shown.center().y()));
        QStyleOptionButton indicator;
        indicator.initFrom(&view);
        indicator.rect = QRect(QPoint(0, 0), box.size());
        indicator.state = (test.enabled ? QStyle::State_Enabled : QStyle::State_None) |
                          (test.checked ? QStyle::State_On : QStyle::State_Off);
        {
            // The painter lives in a block of its own, so that it has finished with the picture
            // before its pixels are read.
            QPainter painter(&expected);
            view.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &indicator, &painter, &view);
        }
        int differing = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                const QColor want = expected.pixelColor(x, y);
                const QColor got = image.pixelColor(shown.left() + x, shown.top() + y);
                // A difference of up to 2 in a channel is let through as rounding from blending;
                // beyond that the pixel counts as wrong, and not one may be.
                differing += std::abs(want.red() - got.red()) > 2 || std::abs(want.green() - got.green()) > 2 ||
                             std::abs(want.blue() - got.blue()) > 2;
            }
        EXPECT_EQ(differing, 0);
    }
}

// The register drawn the quick way is the register Qt's style draws: every kind of row and cell,
// selected and not, in the window's focus and out of it.
TEST_F(RegisterTest, QuickCellDrawingPaintsTheSameRegisterAsTheStyle)
{
    // The entries bring together the kinds of cell there are to draw: ticked, locked and empty
    // boxes, a text to be cut, an empty text, a linked entry, an open split entry, a future
    // deposit and an amount of 0.
    auto cleared = entry(1, todayNumber, -10);
    cleared->setCleared(true);
    cleared->setDescription(QStringLiteral("A description far too long for its column, cut in the middle"));
    auto reconciled = entry(2, tomorrowNumber, 2500.5);
    reconciled->setCleared(true);
    reconciled->setReconciled(true);
    auto transfer = entry(3, todayNumber, -1);
    transfer->setIsLinked(true);
    auto expanded = split(4, todayNumber, {-1111, -2222});
    expanded->setIsExpandedInEntry(true);
    auto taxed = entry(5, todayNumber, 7);
    taxed->setTaxDeductible(true);
    taxed->setDescription(QString());
    controller.setEntries({cleared, reconciled, transfer, expanded, taxed, entry(6, todayNumber, 0)},
                          preferences);
    controller.sortBy(TLMEntrySortCheck, false);
    controller.redraw();
    // Narrow enough to force the long description to be cut, which both ways of drawing must do at
    // the same place.
    view.header()->resizeSection(column(Col::description), 90);
    auto *delegate = qobject_cast<TLMAccountEntryCellDelegate *>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const auto bothWays = [&] {
        // Paints through the style first and leaves the delegate in quick mode. The quick picture
        // comes first in the pair, matching the names it is unpacked into below.
        delegate->setDrawsThroughStyle(true);
        const QImage styled = paint();
        delegate->setDrawsThroughStyle(false);
        return std::pair(paint(), styled);
    };

    const struct
    {
        const char *name;
        QList<int> selectedRows;
        bool focused;
        const char *styleSheet;
    } cases[] = {{"nothing selected", {}, false, ""},
                 {"selected rows", {0, 2, 4}, false, ""},
                 {"selected rows in focus", {1, 3}, true, ""},
                 // The window sizes the register's rows with a style sheet.
                 {"rows sized by a style sheet", {1, 2}, true, "QTreeView::item { height: 24px; }"}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // Set in every pass, so that the sheet of one case does not linger in the next.
        view.setStyleSheet(QString::fromLatin1(test.styleSheet));
        view.selectionModel()->clearSelection();
        for (int row : test.selectedRows)
            view.selectionModel()->select(controller.index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (test.focused) {
            view.activateWindow();
            view.setFocus();
        }
        const auto [quick, styled] = bothWays();
        // Compares every pixel without tolerance, as both pictures come from the same view in the
        // same state.
        EXPECT_EQ(quick, styled);
    }
}

// Drag image.

TEST_F(RegisterTest, DragImageCountsEntriesAndShowsSeveralAccounts)
{
    const QByteArray png = TestPngOfColour(Qt::red, 32);
    const QImage icon = QImage::fromData(png);
    // Just one account gets this icon, so the picture tells whether the drag was taken to hold a
    // single account.
    account.setIcon(png);
    Entries entries;
    // Entry 4 alone belongs to the other account. Sorted by identifier it stands in row 3, so rows
    // 0 to 2 are of one account and adding row 3 makes it two.
    for (int i = 0; i < 1000; ++i)
        entries.append(entry(i + 1, todayNumber, -1, i == 3 ? &other : &account));
    controller.setEntries(entries, preferences);
    controller.sortBy(TLMEntrySortCheck, false);
    controller.redraw();

    const QImage several = ZARNNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon")).first();
    // The badge moves left by 4 plus whatever the icon lacks to a width of 40, and down by 4 plus
    // what it lacks to a height of 20. An icon of 32 by 32 gives (-12, 4). The size is taken
    // without the pixel ratio, so dense icons measure the same.
    const auto offsetFor = [](const QImage &image) {
        const QSizeF size = image.deviceIndependentSize();
        return QPointF(-4 - std::max(0.0, 40 - size.width()), 4 + std::max(0.0, 20 - size.height()));
    };
    EXPECT_EQ(controller.dragImageForRows({0, 1, 2, 3}),
              TLMStarburstBadgeImage(several, QImage(), QStringLiteral("4"), offsetFor(several)));
    EXPECT_EQ(controller.dragImageForRows({0, 1, 2}),
              TLMStarburstBadgeImage(icon, QImage(), QStringLiteral("3"), offsetFor(icon)));
    // A thousand rows show the case in which the badge carries "!!!" in place of the count, and as
    // row 3 is among them the icon for several accounts is expected again.
    std::vector<qint64> all(1000);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(controller.dragImageForRows(all),
              TLMStarburstBadgeImage(several, QImage(), QStringLiteral("!!!"), offsetFor(several)));
}

} // namespace
