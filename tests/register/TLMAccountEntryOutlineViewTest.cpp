// The register view: selection by whole entries whoever selects, the selection getters and the
// restoring of a stored selection, the keys that move by entry, and the line through void entries.

#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using Controller = TLMAccountEntryOutlineViewController;
using Rows = std::vector<qint64>;
namespace Keys = TLMAccountPreferencesKeys;
namespace Col = TLMEntryColumn;

// Fixes the present at noon on 10 March 2026. The three constants below are the same day and its
// neighbours written as yyyymmdd integers, so moving this date means moving them too.
const QDateTime outlineViewNow(QDate(2026, 3, 10), QTime(12, 0));
constexpr int32_t yesterday = 20260309;
constexpr int32_t today = 20260310;
constexpr int32_t tomorrow = 20260311;

class RegisterViewTest : public ::testing::Test
{
protected:
    // The account, the table identifier and the stored date column are in place before any test
    // calls setEntries, which is what hands the preferences to the controller.
    void SetUp() override
    {
        document.setAuthenticated(true);
        account.setIdee(QVUIIDMake(1, 1));
        preferences->setSelectedColumnIdentifier(Col::date, Keys::entryTable);
        controller.setDocument(&document);
        controller.setTableIdentifier(Keys::entryTable);
        // Clicks are aimed at the centre of a row's rectangle in the viewport, so the view must be
        // tall enough to show the nine rows of fillBlocks without scrolling.
        view.resize(900, 400);
        controller.setOutlineView(&view);
        view.show();
    }

    // The number becomes the second half of the identifier, and selectedNumbers reads it back to
    // tell entries apart. With lines above 0 the entry becomes an expanded split whose lines carry
    // -1, -2 and so on; the tests look at rows, not at sums.
    std::shared_ptr<TLMAccountEntry> entry(int number, int32_t date = 20260101, int lines = 0)
    {
        auto made = std::make_shared<TLMAccountEntry>();
        made->setAccount(&account);
        made->setIdee(QVUIIDMake(1, number));
        made->setDate(date);
        made->setAmount(-10);
        made->setIsDebit(true);
        if (lines > 0) {
            made->setSplit(true);
            for (int line = 1; line <= lines; ++line)
                made->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line %1").arg(line),
                                                   QStringLiteral(""), -line);
            made->setIsExpandedInEntry(true);
        }
        return made;
    }
    // Rows: 0 plain; 1 split with 2 and 3; 4 split with 5, 6 and 7; 8 plain.
    void fillBlocks()
    {
        // Row numbers count the entry rows and the split rows of expanded entries together: 1 + (1
        // + 2) + (1 + 3) + 1 = 9. The clicks and expected rows of most tests depend on this
        // layout.
        controller.setEntries(
            {entry(1, 20260101), entry(2, 20260102, 2), entry(3, 20260103, 3), entry(4, 20260104)},
            preferences);
        // ASSERT_EQ needs a function returning void and leaves only this helper, so after a
        // failure here the calling test still runs on.
        ASSERT_EQ(view.numberOfRows(), 9);
    }
    // The result is in viewport coordinates, which is why click sends its event to the viewport,
    // whereas the tests send keys to the view itself.
    QPoint pointOfRow(qint64 row) const { return view.visualRect(view.itemAtRow(row)).center(); }
    void click(qint64 row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, pointOfRow(row));
    }
    QList<int> selectedNumbers() const
    {
        QList<int> numbers;
        for (const TLMAccountEntry *selected : controller.selectedEntries())
            numbers.append(selected->idee().number);
        return numbers;
    }

    // Declared first, so the fixed clock exists before the document, controller and view are built
    // and is destroyed after them.
    TestClock clock{outlineViewNow};
    TLMAccountsDocument document;
    TLMAccount account;
    // Shared with the controller through setEntries, so a test can store a selection here for it
    // to restore, or read back what it has stored.
    std::shared_ptr<TLMAccountPreferences> preferences = std::make_shared<TLMAccountPreferences>();
    Controller controller;
    // Declared after the controller, so it is destroyed first, while the controller, preferences
    // and document it was set up with still exist.
    TLMAccountEntryOutlineView view;
};

// Blocks.

TEST_F(RegisterViewTest, ClicksSelectAndDeselectWholeBlocks)
{
    fillBlocks();
    struct Case
    {
        const char *name;
        Rows before;
        qint64 row;
        Qt::KeyboardModifiers modifiers;
        bool allowsEmpty;
        Rows after;
    };
    // Expected rows always end at block borders. Ctrl on row 6, for example, hits the block 4 to
    // 7, so all four rows leave the selection 1 to 7 and 1 to 3 remain.
    const Case cases[] = {
        {"a split row takes its entry's block", {}, 2, {}, true, {1, 2, 3}},
        {"Shift onto another entry's split row adds its block",
         {1, 2, 3},
         5,
         Qt::ShiftModifier,
         true,
         {1, 2, 3, 4, 5, 6, 7}},
        {"Ctrl on a split row of one of two blocks removes that block",
         {1, 2, 3, 4, 5, 6, 7},
         6,
         Qt::ControlModifier,
         true,
         {1, 2, 3}},
        {"Ctrl on the only block keeps it without empty selections",
         {1, 2, 3},
         1,
         Qt::ControlModifier,
         false,
         {1, 2, 3}},
        {"Ctrl on the only block removes it with empty selections",
         {1, 2, 3},
         1,
         Qt::ControlModifier,
         true,
         {}},
        {"Ctrl onto a plain entry adds only its row", {1, 2, 3}, 8, Qt::ControlModifier, true, {1, 2, 3, 8}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        view.setAllowsEmptySelection(test.allowsEmpty);
        // ClearAndSelect makes the cases independent of one another: whatever the previous click
        // left is dropped, and an empty list of rows simply clears the selection.
        view.selectionModel()->select(view.selectionOfRows(test.before),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection just made, so a modified
        // click starts from a row inside it. The guard is needed because front() on an empty
        // vector is undefined.
        if (!test.before.empty())
            view.selectionModel()->setCurrentIndex(view.itemAtRow(test.before.front()),
                                                   QItemSelectionModel::NoUpdate);
        click(test.row, test.modifiers);
        EXPECT_EQ(view.selectedRowIndexes(), test.after);
    }
}

TEST_F(RegisterViewTest, SelectAllTakesEveryRowWhateverIsExpanded)
{
    fillBlocks();
    struct Case
    {
        const char *name;
        // A row number as it stands before collapsing; the rows below the collapsed entry move up
        // afterwards.
        qint64 collapsed; // the entry row to collapse first; -1 for none
        Rows rows;
    };
    // Both cases run on the same view in this order. Collapsing row 1 hides its two split rows, so
    // nine rows become seven and the last is row 6.
    const Case cases[] = {
        {"two entries expanded", -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"the first split entry collapsed", 1, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        if (test.collapsed >= 0)
            view.collapse(view.itemAtRow(test.collapsed));
        // Reduces the selection to the first entry, so the full selection checked next can only
        // come from Ctrl+A and not from the previous case.
        click(0);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(view.selectedRowIndexes(), test.rows);
        // Collapsing changes the number of rows but not of entries, so these two expectations are
        // the same in both cases.
        EXPECT_EQ(selectedNumbers(), (QList<int>{1, 2, 3, 4}));
        EXPECT_EQ(controller.selectedEntriesRowIndexes().size(), 4u);
        // Every entry is whole, so one click on a split row keeps its block, and Ctrl on it takes the
        // block out.
        click(view.numberOfRows() - 2, Qt::ControlModifier);
        // The second row from the end is row 7 of nine or row 5 of seven. Either way it is the
        // last split row of entry 3, so that entry is the one missing.
        EXPECT_EQ(selectedNumbers(), (QList<int>{1, 2, 4}));
    }
}

TEST_F(RegisterViewTest, GettersReadEntriesAndSkipSplitRows)
{
    fillBlocks();
    click(6);
    EXPECT_EQ(view.selectedRowIndexes(), (Rows{4, 5, 6, 7}));
    EXPECT_EQ(selectedNumbers(), QList<int>{3});
    // This is a row of the view, where split rows count; selectedEntryIndex below is a position in
    // the list of entries, where they don't. Entry 3 is therefore row 4 but position 2.
    EXPECT_EQ(controller.selectedEntriesRowIndexes(), Rows{4});
    EXPECT_EQ(controller.selectedEntry()->idee().number, 3);
    EXPECT_EQ(controller.selectedEntryIndex(), 2);
    // The identifiers come in their data form, the same form the restoring test puts into the
    // preferences.
    EXPECT_EQ(controller.selectedEntriesIdees(),
              QVariantList{QVUIIDAdditions::dataWithUIID(QVUIIDMake(1, 3))});
    const QList<Controller::Item> items = controller.selection();
    // The selection has one item per selected row. The size is asserted because items[3] is read
    // below.
    ASSERT_EQ(items.size(), 4);
    // A null line marks the entry's own row. A split row's item carries its line as well as the
    // entry it belongs to.
    EXPECT_EQ(items[0].line, nullptr);
    EXPECT_NE(items[3].line, nullptr);
    EXPECT_EQ(items[3].entry, items[0].entry);

    // A split row first in the selection is no entry's position; nothing selected is position 0.
    view.selectionModel()->clearSelection();
    // Position 0 is also the answer for a selected first entry, so only the null selectedEntry
    // tells an empty selection apart.
    EXPECT_EQ(controller.selectedEntryIndex(), 0);
    EXPECT_EQ(controller.selectedEntry(), nullptr);
}

TEST_F(RegisterViewTest, DeselectRowNeverRemovesTheLastEntry)
{
    fillBlocks();
    // The second argument decides whether the rows replace the selection, as with false here, or
    // join it, as with true for row 8 below.
    view.selectRowIndexes({2}, false);
    view.deselectRow(2);
    EXPECT_EQ(view.selectedRowIndexes(), (Rows{1, 2, 3}));

    view.selectRow(8, true);
    // Row 3 is only a split row, yet its whole block 1 to 3 goes. This is allowed now because the
    // entry at row 8 stays selected.
    view.deselectRow(3);
    EXPECT_EQ(view.selectedRowIndexes(), Rows{8});
}

TEST_F(RegisterViewTest, SelectingByPositionAndItems)
{
    fillBlocks();
    // These are positions of entries, not rows. With four entries only 0 to 3 exist, so 9 and 40
    // are ignored and position 2 selects rows 4 to 7.
    controller.selectEntryIndexes({2, 9, 40});
    EXPECT_EQ(view.selectedRowIndexes(), (Rows{4, 5, 6, 7}));
    EXPECT_EQ(preferences->selectedEntryIndexForTableIdentifier(Keys::entryTable), 2);

    // When no position is valid the old selection is not kept: the view ends up with nothing
    // selected.
    controller.selectEntryIndexes({9});
    EXPECT_TRUE(view.selectedRowIndexes().empty());

    controller.selectItems({{controller.entries()[3].get(), nullptr}});
    EXPECT_EQ(selectedNumbers(), QList<int>{4});
    // Items the view does not show change nothing.
    TLMAccountEntry stranger;
    controller.selectItems({{&stranger, nullptr}});
    EXPECT_EQ(selectedNumbers(), QList<int>{4});
}

// Restoring.

TEST_F(RegisterViewTest, RestoringMatchesStoredIdentifiersOrFallsBackToTheFirstRow)
{
    const auto data = [](int number) {
        return QVariant(QVUIIDAdditions::dataWithUIID(QVUIIDMake(1, number)));
    };
    struct Case
    {
        const char *name;
        // No list at all and an empty list are different states: without a list the stored
        // position decides, while an empty list leads to the first row.
        std::optional<QVariantList> idees;
        qint64 entryIndex;
        Rows before;
        Rows after;
    };
    // The entries are plain here, so entry n is row n - 1 and identifiers 5 and 3 give rows 4 and
    // 2. One identifier without an entry, such as 99, discards the whole list in favour of row 0,
    // while repeats of a found one do no harm. A position of 7 with five rows leaves the selection
    // as it was.
    const Case cases[] = {
        {"all found", QVariantList{data(5), data(3)}, 0, {}, {2, 4}},
        {"one deleted since", QVariantList{data(3), data(99)}, 0, {}, {0}},
        {"one stored three times", QVariantList{data(3), data(3), data(3)}, 0, {}, {2}},
        {"one stored twice beside one deleted", QVariantList{data(3), data(3), data(99)}, 0, {}, {0}},
        {"an empty list", QVariantList{}, 0, {1}, {0}},
        {"no list, a stored position", std::nullopt, 3, {}, {3}},
        {"no list, a position past the rows", std::nullopt, 7, {1}, {1}},
    };
    controller.setEntries(
        {entry(1, 20260101), entry(2, 20260102), entry(3, 20260103), entry(4, 20260104), entry(5, 20260105)},
        preferences);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The earlier selection is made before the preferences are written, so anything that
        // selecting may store is overwritten before the restore reads it.
        view.selectRowIndexes(test.before, false);
        preferences->setSelectedIdees(test.idees, Keys::entryTable);
        preferences->setSelectedEntryIndex(test.entryIndex, Keys::entryTable);
        controller.restoreSelectionFromPreferences();
        EXPECT_EQ(view.selectedRowIndexes(), test.after);
    }
}

// Keys.

TEST_F(RegisterViewTest, ArrowsMoveByEntry)
{
    fillBlocks();
    click(8);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectedRowIndexes(), Rows{8});

    // The row above 8 is row 7, the last split row of entry 3, so a single step up takes the whole
    // block 4 to 7.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.selectedRowIndexes(), (Rows{4, 5, 6, 7}));
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedRowIndexes(), (Rows{1, 2, 3, 4, 5, 6, 7}));

    click(0);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectedRowIndexes(), (Rows{1, 2, 3}));
}

TEST_F(RegisterViewTest, DownOntoAnExpandedEntryShowsItsSplitRowsWithTheEntryRow)
{
    // Ten plain entries, then one with six split rows, in a view a few rows high.
    Controller::Entries entries;
    for (int number = 1; number <= 10; ++number)
        entries.append(entry(number, 20260100 + number));
    // The entry and its six split rows take rows 10 to 16. Seven rows don't fit into a view of
    // five, so the block can't be shown whole.
    entries.append(entry(11, 20260120, 6));
    controller.setEntries(entries, preferences);
    // Measured from a real row, because the height depends on the style and font in use.
    const int rowHeight = view.visualRect(view.itemAtRow(0)).height();
    view.resize(900, view.header()->height() + rowHeight * 5 + 2 * view.frameWidth());
    click(0);
    // Nine steps lead from row 0 to row 9, the last plain entry; the tenth, below, is the one that
    // has to scroll for the expanded entry.
    for (int step = 0; step < 9; ++step)
        QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectedRowIndexes(), Rows{9});
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(controller.selectedEntriesRowIndexes(), Rows{10});
    const QRect visible = view.viewport()->rect();
    // The entry row must be completely visible, while for the first two split rows it is enough
    // that some part shows.
    EXPECT_TRUE(visible.contains(view.visualRect(view.itemAtRow(10))));
    for (qint64 splitRow : {11, 12})
        EXPECT_TRUE(visible.intersects(view.visualRect(view.itemAtRow(splitRow)))) << splitRow;
}

TEST_F(RegisterViewTest, LeftCollapsesTheEntryOfSelectedSplitRowsAndKeepsItSelected)
{
    fillBlocks();
    click(3);
    QTest::keyClick(&view, Qt::Key_Left);
    // The click on row 3 selected rows 1 to 3. Left collapses their entry at row 1, and with rows
    // 2 and 3 gone the selection shrinks to the entry row.
    EXPECT_FALSE(view.isExpanded(view.itemAtRow(1)));
    EXPECT_EQ(view.selectedRowIndexes(), Rows{1});
    EXPECT_EQ(selectedNumbers(), QList<int>{2});
}

TEST_F(RegisterViewTest, CtrlTSelectsTodaysEntryElseTheNearestPastElseTheEarliest)
{
    struct Case
    {
        const char *name;
        QList<int32_t> dates;
        int selected; // the entry number, its place in the list plus one
    };
    // Each case expects entry 2, so merely selecting the first row would fail. Where two entries
    // share the chosen date, as 20260311 does in the last case, the one earlier in the list wins.
    const Case cases[] = {
        {"today's first", {yesterday, today, today, tomorrow}, 2},
        {"yesterday's when none is today", {tomorrow, yesterday, 20260301}, 2},
        {"the earliest when all lie ahead", {20260320, tomorrow, tomorrow}, 2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Controller::Entries entries;
        for (int i = 0; i < test.dates.size(); ++i)
            entries.append(entry(i + 1, test.dates[i]));
        controller.setEntries(entries, preferences);
        // Drops whatever selection setEntries or the previous case left, so the result comes from
        // Ctrl+T alone.
        view.selectionModel()->clearSelection();
        QTest::keyClick(&view, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(selectedNumbers(), QList<int>{test.selected});
    }
}

// The line through void entries.

TEST_F(RegisterViewTest, VoidRowsAreStruckThroughInTheDebitsColourOrWhiteWhenSelected)
{
    // The void entry takes row 0 and its split rows 1 and 2; row 3 is the ordinary entry that must
    // get no line.
    auto voided = entry(1, 20260101, 2);
    voided->setVoid(true);
    controller.setEntries({voided, entry(2, 20260102)}, preferences);
    ASSERT_EQ(view.numberOfRows(), 4);
    // A selected row would have a white line, so nothing may be selected while the debits colour
    // is checked.
    view.selectionModel()->clearSelection();

    QColor debits = controller.appearance().debitsColor;
    debits.setAlphaF(0.5f);
    EXPECT_EQ(view.voidLineColor(0), debits);
    EXPECT_EQ(view.voidLineColor(2), debits);
    // An invalid colour means that the row has no line.
    EXPECT_FALSE(view.voidLineColor(3).isValid());

    // Read left of the cells' text, in the split row's indentation: the line over the ground.
    const auto pixels = [this](qint64 row) {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it is filled before the viewport is drawn over
        // it.
        image.fill(Qt::white);
        view.viewport()->render(&image);
        const QRect rect = view.visualRect(view.itemAtRow(row));
        // The line runs through the middle of the row. The pixel two below it in the same column
        // misses the line and gives the ground colour to compare with.
        const int middle = rect.top() + rect.height() / 2;
        return std::pair{image.pixelColor(4, middle), image.pixelColor(4, middle + 2)};
    };
    const auto [line, ground] = pixels(2);
    // At half opacity each channel is the mean of line and ground: 100 over 255, for instance,
    // gives 177.5, rounded to 178. The tolerance of 2 below leaves room for rounding while
    // painting.
    const QColor blended(int(std::lround((debits.red() + ground.red()) / 2.0)),
                         int(std::lround((debits.green() + ground.green()) / 2.0)),
                         int(std::lround((debits.blue() + ground.blue()) / 2.0)));
    EXPECT_LE(std::abs(line.red() - blended.red()), 2) << line.name().toStdString();
    EXPECT_LE(std::abs(line.green() - blended.green()), 2) << line.name().toStdString();
    EXPECT_LE(std::abs(line.blue() - blended.blue()), 2) << line.name().toStdString();

    click(0);
    EXPECT_EQ(view.voidLineColor(1), QColor(Qt::white));
    // The white line is opaque, so nothing of the ground is mixed in and the pixel can be compared
    // exactly.
    EXPECT_EQ(pixels(1).first, QColor(Qt::white));
}

} // namespace

namespace {

TEST_F(RegisterViewTest, MenuItemsFollowTheSelectionTheRowsAndTheSheet)
{
    // The view recognises an action by its object name and, where one is set, by the tag in its
    // data. The temporary action lives until the end of the full expression, hence throughout the
    // validateMenuItem call.
    const auto item = [](const char *name, int tag = 0) {
        auto action = std::make_unique<QAction>();
        action->setObjectName(QString::fromLatin1(name));
        if (tag)
            action->setData(tag);
        return action;
    };
    bool sheetShown = false;
    // The variable is captured by reference, so setting sheetShown later changes the answer
    // without installing a new query.
    view.setSheetShownQuery([&] { return sheetShown; });
    // Both are switched on first, so the refusals of copy and paste that follow must have another
    // cause, except where setCanCopy(false) is called.
    view.setCanCopy(true);
    view.setCanPaste(true);
    EXPECT_FALSE(view.validateMenuItem(*item("selectAll"))) << "an empty register";
    fillBlocks();
    EXPECT_TRUE(view.validateMenuItem(*item("selectAll")));
    view.selectionModel()->clearSelection();
    EXPECT_FALSE(view.validateMenuItem(*item("copy"))) << "no entry selected";
    // A click on a split row is enough for copy, since it selects the whole entry.
    click(2);
    EXPECT_TRUE(view.validateMenuItem(*item("copy")));
    view.setCanCopy(false);
    EXPECT_FALSE(view.validateMenuItem(*item("copy")));
    EXPECT_FALSE(view.validateMenuItem(*item("paste"))) << "the clipboard never holds entries yet";
    EXPECT_TRUE(view.validateMenuItem(*item("other", TLMAccountEntryOutlineView::noSheetMenuTag)));
    sheetShown = true;
    EXPECT_FALSE(view.validateMenuItem(*item("other", TLMAccountEntryOutlineView::noSheetMenuTag)));
    EXPECT_FALSE(view.validateMenuItem(*item("other")));
}

} // namespace
