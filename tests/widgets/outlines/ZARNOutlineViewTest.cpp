// The kit's outline view driven offscreen: Alt-clicks on the disclosure band, batch expanding,
// indented copy, hidden and default columns, centring, the disabled look and its keys.

#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "tests/support/TestPaintedRegion.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineViewDataSource.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// The order here is the logical column order the tests count on: 0 name, 1 memo, 2 amount, 3 date,
// 4 payee. Changing it shifts every test that names a column by number and the text the copy test
// expects.
const QStringList identifiers = {"name", "memo", "amount", "date", "payee"};

// Counts what the outline reports. Tests that need other answers derive from it, so these counters
// keep working for them.
struct RecordingDelegate : ZARNOutlineViewDelegate
{
    int selectionChanges = 0;
    int returns = 0;
    // Plain model indexes, not persistent ones, so they are good only until the source is
    // reloaded. An invalid entry records a click that hit no item.
    QList<QModelIndex> clicked;
    void outlineViewUserDidChangeSelection(ZARNOutlineView *) override { ++selectionChanges; }
    void outlineViewDidClickItem(ZARNOutlineView *, const QModelIndex &item) override
    {
        clicked.append(item);
    }
    std::optional<bool> outlineViewReturnKey(ZARNOutlineView *) override
    {
        ++returns;
        return true;
    }
};

// Parents "p<i>" with children "p<i>.<j>"; "p0.0" has two children of its own.
struct TestOutlineWindow
{
    QWidget window;
    ZARNOutlineViewDataSource source;
    ZARNOutlineView *outline = nullptr;
    RecordingDelegate delegate;

    // The defaults give 4 parents, 8 children and 2 grandchildren, 14 items in all, of which the 4
    // parents show at first. Zero children gives a flat outline, zero parents an empty one.
    explicit TestOutlineWindow(int parents = 4, int children = 2, QSize size = QSize(520, 300))
    {
        source.setColumnIdentifiers(identifiers);
        for (int parent = 0; parent < parents; ++parent) {
            auto item = std::make_shared<ZARNOutlineViewItem>();
            fill(*item, QStringLiteral("p%1").arg(parent));
            for (int child = 0; child < children; ++child) {
                auto leaf = std::make_shared<ZARNOutlineViewItem>();
                fill(*leaf, QStringLiteral("p%1.%2").arg(parent).arg(child));
                item->addChild(leaf);
            }
            source.root().addChild(item);
        }
        // The grandchildren hang under p0.0, so they are added only when there is a parent and a
        // child. Without the two conditions, indexing the first entry of an empty list would read
        // past its end.
        for (int grandchild = 0; grandchild < 2 && parents > 0 && children > 0; ++grandchild) {
            auto leaf = std::make_shared<ZARNOutlineViewItem>();
            fill(*leaf, QStringLiteral("p0.0.%1").arg(grandchild));
            source.root().children()[0]->children()[0]->addChild(leaf);
        }
        source.reloadData();
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        outline = new ZARNOutlineView;
        outline->setObjectName(QStringLiteral("outline"));
        layout->addWidget(outline);
        outline->setModel(&source);
        outline->setDelegate(&delegate);
        window.resize(size);
        window.show();
        // Points, row rectangles and scroll bar ranges used by the tests come from the laid out
        // window, so the constructor returns only after waiting for it to be exposed.
        std::ignore = QTest::qWaitForWindowExposed(&window);
    }
    // The outline belongs to the window, which is the first member and so the last destroyed; the
    // delegate, the last member, goes first. Taking it away here keeps the outline from calling a
    // delegate that no longer exists. A test that sets its own delegate has to put this one back
    // for the same reason.
    ~TestOutlineWindow() { outline->setDelegate(nullptr); }

    // Static, so a test can fill items it adds later and they look like those made by the
    // constructor. Name and memo carry the item's name; the other three values are the same in
    // every row.
    static void fill(ZARNOutlineViewItem &item, const QString &name)
    {
        item.setObject(name, "name");
        item.setObject(name + " memo", "memo");
        item.setObject(QStringLiteral("1.00"), "amount");
        item.setObject(QStringLiteral("1/2/26"), "date");
        item.setObject(QStringLiteral("payee"), "payee");
    }
    // Made anew on each call, so it is right after a reload too, when an index kept from before
    // would be stale.
    QModelIndex parentItem(int parent) const { return source.index(parent, 0); }
    // A point in the disclosure band of a row, or right of it in the first column.
    QPoint disclosurePoint(qint64 row) const
    {
        const QRectF rect = outline->rectOfRow(int(row));
        const int left = outline->header()->sectionViewportPosition(outline->outlineTableColumn());
        return QPoint(left + int(outline->levelForRow(row) * outline->indentation()) + 8,
                      int(rect.center().y()));
    }
    // The middle of the first column's cell, not of the whole row. The row must be laid out and
    // within the viewport for a click there to reach it.
    QPoint cellPoint(qint64 row) const { return outline->visualRect(outline->itemAtRow(row)).center(); }
    // Lists the columns from left to right as they are shown, leaving out the hidden ones, so one
    // comparison checks both order and visibility.
    QStringList shownIdentifiers() const
    {
        QStringList shown;
        for (const ZARNTableColumn *column : outline->tableColumns())
            shown.append(column->identifier);
        return shown;
    }
};

} // namespace

// The selection holds p0 and p2 but not p1. A click on the band of p2 has to act on both selected
// rows, leave p1 closed, and keep the selection that an ordinary click would have replaced.
TEST(ZARNOutlineViewTest, altClickOnTheDisclosureOfASelectedRowExpandsOrCollapsesTheSelection)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    outline.selectionModel()->select(window.parentItem(0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline.selectionModel()->select(window.parentItem(2),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(outline.selectedRowIndexes(), (std::vector<qint64>{0, 2}));

    // p2 is closed at this point, and its state decides the direction: both selected rows are
    // expanded.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, window.disclosurePoint(2));
    EXPECT_TRUE(outline.isExpanded(window.parentItem(0)));
    EXPECT_TRUE(outline.isExpanded(window.parentItem(2)));
    EXPECT_FALSE(outline.isExpanded(window.parentItem(1)));
    EXPECT_TRUE(outline.selectionModel()->isRowSelected(0, {}));
    EXPECT_TRUE(outline.selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(outline.selectionModel()->selectedRows().size(), 2);
    // The optional is empty again once the click is handled; a value left behind would mean a
    // batch still under way.
    EXPECT_FALSE(outline.batchExpandingOrCollapsingSelection().has_value());
    // The two select() calls above are not counted either: the delegate hears of changes the user
    // makes, not of those made in code.
    EXPECT_EQ(window.delegate.selectionChanges, 0);
    // Four parents, two children of p0 and two of p2. The grandchildren stay out of the count
    // because p0.0 is still closed.
    EXPECT_EQ(outline.numberOfRows(), 4 + 2 + 2);

    // p2 is row 5 now (p0, p0.0, p0.1, p1 before it); expanded, so the click collapses both.
    ASSERT_EQ(outline.rowForItem(window.parentItem(2)), 4);
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, window.disclosurePoint(4));
    EXPECT_FALSE(outline.isExpanded(window.parentItem(0)));
    EXPECT_FALSE(outline.isExpanded(window.parentItem(2)));
    EXPECT_EQ(outline.numberOfRows(), 4);
}

// The selected rows read from the selection, in a flat outline and in one with rows expanded,
// match the rows the selection model says are selected; a visitor's next row skips the rows before.
TEST(ZARNOutlineViewTest, selectedRowsAreTheRowsTheSelectionHolds)
{
    struct Case
    {
        const char *name;
        bool expandFirst;
        std::vector<qint64> rows;
    };
    // With p0 open the rows are p0, p0.0, p0.1, p1, p2, p3, p4 and so on. Rows 0, 2, 3 and 6 are
    // then p0, p0.1, p1 and p4, and the run 1 to 4 covers p0.0, p0.1, p1 and p2. That run has no
    // gap, yet it lies under two different parents. The rows are listed in ascending order because
    // the comparisons below depend on it.
    const Case cases[] = {
        {"flat, none", false, {}},
        {"flat, scattered", false, {0, 2, 7}},
        {"flat, a run", false, {3, 4, 5, 6}},
        {"expanded, none", true, {}},
        {"expanded, parents and children", true, {0, 2, 3, 6}},
        {"expanded, a run across levels", true, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestOutlineWindow window(8);
        ZARNOutlineView &outline = *window.outline;
        if (c.expandFirst)
            outline.expand(window.parentItem(0));
        outline.selectRowIndexes(c.rows, false);
        // The reference answer, found the slow way by asking Qt's selection model about each shown
        // row in turn. It also proves that the rows were really selected before the outline's own
        // list is compared.
        std::vector<qint64> held;
        for (qint64 row = 0; row < outline.numberOfRows(); ++row)
            if (outline.selectionModel()->isSelected(outline.itemAtRow(row)))
                held.push_back(row);
        EXPECT_EQ(held, c.rows);
        EXPECT_EQ(outline.selectedRowIndexes(), c.rows);
        // Every other selected row, by asking for the row after the next.
        std::vector<qint64> visited, skipping;
        // The visitor returns the first row it still wants, and the walk goes on with the next
        // selected row from there. For 3, 4, 5, 6 it sees 3 and 5; for 0, 2, 3, 6 it sees 0, 2 and
        // 6, as 3 lies before the wanted row 4.
        outline.forEachSelectedRow([&](qint64 row) {
            visited.push_back(row);
            return row + 2;
        });
        // Works out the same list from the plain rows: a row is kept when it is at least two after
        // the last one kept.
        for (const qint64 row : c.rows)
            if (skipping.empty() || row >= skipping.back() + 2)
                skipping.push_back(row);
        EXPECT_EQ(visited, skipping);
    }
}

// The outline's rows, their levels and the row of each item are the rows Qt shows (walked with
// indexBelow), however rows were opened or closed: none open, each way Qt opens rows, and a reset
// or a collapse after them; Select All then selects exactly those rows.
TEST(ZARNOutlineViewTest, theRowsAreTheRowsQtShowsHoweverTheyWereOpened)
{
    // One way of opening rows, with the number of rows that must show afterwards.
    struct Case
    {
        const char *name;
        std::function<void(TestOutlineWindow &)> open;
        qint64 rows;
    };
    // Five parents show at first and each opened parent adds two rows, so one gives 7 and two give
    // 9. Opening p0 recursively also gives 9, from its two children and the two grandchildren.
    // Everything open gives 5 + 10 + 2 = 17.
    const Case cases[] = {
        {"none open", [](TestOutlineWindow &) {}, 5},
        {"expand", [](TestOutlineWindow &w) { w.outline->expand(w.parentItem(1)); }, 7},
        {"setExpanded", [](TestOutlineWindow &w) { w.outline->setExpanded(w.parentItem(4), true); }, 7},
        {"expandAll", [](TestOutlineWindow &w) { w.outline->expandAll(); }, 17},
        {"expandRecursively", [](TestOutlineWindow &w) { w.outline->expandRecursively(w.parentItem(0)); }, 9},
        {"batch", [](TestOutlineWindow &w) { w.outline->batchExpandOrCollapse(true, {0, 3}); }, 9},
        {"expand, then a reset",
         [](TestOutlineWindow &w) {
             w.outline->expand(w.parentItem(1));
             // Reading the count while the parent is open makes the outline work out its rows in
             // that state, so rows kept past the reset would show up later. A failed ASSERT inside
             // a lambda leaves only the lambda; the test goes on.
             ASSERT_EQ(w.outline->numberOfRows(), 7);
             w.source.reloadData();
         },
         5},
        {"expand, then collapse",
         [](TestOutlineWindow &w) {
             w.outline->expand(w.parentItem(2));
             ASSERT_EQ(w.outline->numberOfRows(), 7);
             w.outline->collapse(w.parentItem(2));
         },
         5},
        {"reset, then expand",
         [](TestOutlineWindow &w) {
             w.source.reloadData();
             // Here the count is read between the reset and the expanding, so rows worked out for
             // the closed outline must give way when p3 opens.
             ASSERT_EQ(w.outline->numberOfRows(), 5);
             w.outline->expand(w.parentItem(3));
         },
         7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestOutlineWindow window(5);
        ZARNOutlineView &outline = *window.outline;
        // Asked before anything is opened, so that each case begins with the closed outline's rows
        // already worked out.
        ASSERT_EQ(outline.numberOfRows(), 5);
        c.open(window);
        // Qt's own order of the shown rows, independent of the outline's numbering: from the first
        // top item, one step down at a time until there is none below.
        std::vector<QModelIndex> shown;
        for (QModelIndex item = window.source.index(0, 0); item.isValid(); item = outline.indexBelow(item))
            shown.push_back(item);
        // Stops the test on a mismatch, because the loop below indexes the list up to the expected
        // count.
        ASSERT_EQ(qint64(shown.size()), c.rows);
        ASSERT_EQ(outline.numberOfRows(), c.rows);
        for (qint64 row = 0; row < c.rows; ++row) {
            const QModelIndex &item = shown[size_t(row)];
            // The level is the number of valid parents above the item: none for p0, one for p0.0,
            // two for p0.0.0.
            int level = 0;
            for (QModelIndex parent = item.parent(); parent.isValid(); parent = parent.parent())
                ++level;
            EXPECT_EQ(outline.itemAtRow(row), item) << row;
            EXPECT_EQ(outline.levelForRow(row), level) << row;
            // Asks with the amount cell rather than the first one, as the row of an item must not
            // depend on the column of the index.
            EXPECT_EQ(outline.rowForItem(item.siblingAtColumn(2)), row) << row;
        }
        // The edges on both sides: one row past the last has no item, and no item has no row,
        // reported as -1.
        EXPECT_FALSE(outline.itemAtRow(c.rows).isValid());
        EXPECT_EQ(outline.rowForItem(QModelIndex()), -1);
        outline.selectAll();
        std::vector<qint64> all(size_t(c.rows));
        // Fills in 0, 1, 2 up to the last row, the complete list that selecting everything must
        // give in every case.
        std::iota(all.begin(), all.end(), qint64(0));
        EXPECT_EQ(outline.selectedRowIndexes(), all);
        // Qt's model counts the rows selected across all columns, so this fails if Select All
        // takes only some cells of a row.
        EXPECT_EQ(outline.selectionModel()->selectedRows().size(), c.rows);
    }
}

TEST(ZARNOutlineViewTest, altClickOnAnUnselectedRowIsAnOrdinaryClick)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    outline.selectionModel()->select(window.parentItem(0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Row 3 is outside the selection and the click lands in the cell, not on the band, so it
    // replaces the selection with p3 and expands nothing.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, window.cellPoint(3));
    EXPECT_EQ(outline.selectedRowIndexes(), std::vector<qint64>{3});
    EXPECT_FALSE(outline.isExpanded(window.parentItem(0)));
    // One change, from the click alone; selecting p0 in code before it was not reported.
    EXPECT_EQ(window.delegate.selectionChanges, 1);
    ASSERT_EQ(window.delegate.clicked.size(), 1);
    EXPECT_EQ(window.delegate.clicked.first(), window.parentItem(3));

    // Qt's own branch click still expands the clicked row alone.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, window.disclosurePoint(1));
    EXPECT_FALSE(outline.isExpanded(window.parentItem(0)));
}

// With p0 and p0.0 open, row 2 is p0.0.0, two levels deep, so the text shows the indentation of a
// nested row next to the unindented p0.
TEST(ZARNOutlineViewTest, copyIndentsEachRowByItsLevel)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    outline.expand(window.parentItem(0));
    outline.expand(window.source.index(0, 0, window.parentItem(0)));
    ASSERT_EQ(outline.levelForRow(2), 2);
    // The deeper row is selected first on purpose: the copied text must follow the order of the
    // rows, not the order in which they were selected.
    outline.selectionModel()->select(outline.itemAtRow(2),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline.selectionModel()->select(outline.itemAtRow(0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline.copy();
    // Cells are parted by tabs and rows by a line break, with none after the last row. The eight
    // spaces before p0.0.0 are four for each of its two levels.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "p0\tp0 memo\t1.00\t1/2/26\tpayee\n        p0.0.0\tp0.0.0 memo\t1.00\t1/2/26\tpayee");

    outline.setPretendAllIsSelected(true);
    // As if all were selected, the text holds all 8 shown rows: 4 parents, 2 children and 2
    // grandchildren. Eight rows joined by line breaks hold 7 of them.
    EXPECT_EQ(outline.stringFromSelection().count('\n'), int(outline.numberOfRows()) - 1);
}

TEST(ZARNOutlineViewTest, hidingTheOutlineColumnMovesTheTreeAndTheLastColumnStays)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    EXPECT_EQ(outline.outlineTableColumn(), 0);
    outline.hideColumn(0);
    // The tree moves to the memo, the next column still shown. The answer is a logical column, so
    // it stays 1 although the memo is now the first column on the screen.
    EXPECT_EQ(outline.outlineTableColumn(), 1);
    outline.hideColumnWithIdentifier("payee");
    EXPECT_EQ(outline.outlineTableColumn(), 1);
    // Columns are hidden by their position among those shown. With memo, amount and date left,
    // position 1 is the amount, and once that is gone it is the date. Logical numbers would have
    // hidden the memo here.
    outline.hideColumn(1);
    outline.hideColumn(1);
    EXPECT_EQ(window.shownIdentifiers(), QStringList{"memo"});
    // The memo is the last column shown and hiding it has no effect, so the tree still has a
    // column to be drawn in.
    outline.hideColumn(0);
    EXPECT_EQ(window.shownIdentifiers(), QStringList{"memo"});
    EXPECT_EQ(outline.outlineTableColumn(), 1);
}

TEST(ZARNOutlineViewTest, aReloadKeepsTheColumnsLimitsEditingAndHiddenColumns)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    const int memo = int(identifiers.indexOf("memo"));
    ZARNTableColumn *column = outline.columns().column(memo);
    // Limits and the editing flag are set on the outline's column, not in the source, so a reload
    // could lose them if the columns were simply made again.
    column->minWidth = 128;
    column->maxWidth = 300;
    column->editable = false;
    outline.hideColumnWithIdentifier("payee");
    window.source.reloadData();

    // Looked up again, as a pointer taken before the reload need not belong to the column in use
    // after it.
    column = outline.columns().column(memo);
    EXPECT_EQ(column->minWidth, 128);
    EXPECT_EQ(column->maxWidth, 300);
    EXPECT_FALSE(column->editable);
    EXPECT_NE(outline.hiddenTableColumnWithIdentifier("payee"), nullptr);
    // The name column was never changed, and its minimum shows that the memo's 128 was not spread
    // to the other columns.
    EXPECT_EQ(outline.columns().column(int(identifiers.indexOf("name")))->minWidth, 10);
}

TEST(ZARNOutlineViewTest, restoringTheDefaultColumnsBringsBackTheirOrderAndWidths)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    QHeaderView *header = outline.header();
    outline.hideColumnWithIdentifier("payee");
    header->moveSection(header->visualIndex(2), 0); // amount first
    // Widths go by position, not by logical column: amount 90, name 110, memo 70, date 60. They
    // are all different, so a width restored to the wrong column is noticed.
    const int widths[] = {90, 110, 70, 60};
    for (int position = 0; position < 4; ++position)
        header->resizeSection(outline.columns().logicalIndex(position), widths[position]);
    const QStringList saved = window.shownIdentifiers();
    ASSERT_EQ(saved, (QStringList{"amount", "name", "memo", "date"}));
    // Saves a state that differs from the initial one in order, widths and visibility; everything
    // after this line disturbs it.
    outline.saveDefaultTableColumns();

    // Undoes each part of the saved state: two saved columns are hidden, an unsaved one is shown,
    // and the first column gets another width.
    outline.hideColumnWithIdentifier("name");
    outline.hideColumnWithIdentifier("date");
    outline.showColumnWithIdentifier("payee");
    header->resizeSection(outline.columns().logicalIndex(0), 200);
    outline.restoreDefaultTableColumns();

    EXPECT_EQ(window.shownIdentifiers(), saved);
    // Each width is read through the position again, so order and width must both be back. Hidden
    // columns keep their logical number, hence the mapping.
    for (int position = 0; position < 4; ++position)
        EXPECT_EQ(header->sectionSize(outline.columns().logicalIndex(position)), widths[position])
            << position;
    // The payee was shown again after the saving; restoring has to hide it, not only bring back
    // what was missing.
    EXPECT_NE(outline.hiddenTableColumnWithIdentifier("payee"), nullptr);
    EXPECT_EQ(outline.defaultTableColumns(), saved);
}

// An outline hidden in a shown window leaves its layout, and the step that waits for it, to its
// showing, and is then laid out as an outline that was never hidden.
TEST(ZARNOutlineViewTest, anOutlineHiddenInAShownWindowIsLaidOutWhenItShows)
{
    TestOutlineWindow window(20, 0);
    ZARNOutlineView &outline = *window.outline;
    QScrollBar *bar = outline.verticalScrollBar();
    // The range for 20 rows, kept so that the step can tell whether the 200 rows were laid out
    // before it ran.
    const int shortMaximum = bar->maximum();
    outline.hide();
    EXPECT_TRUE(outline.isOnHiddenPage());
    // Adds p20 to p199 while the outline is hidden, 200 rows in all; the reload below is what
    // passes them on to the hidden view.
    for (int parent = 20; parent < 200; ++parent) {
        auto item = std::make_shared<ZARNOutlineViewItem>();
        TestOutlineWindow::fill(*item, QStringLiteral("p%1").arg(parent));
        window.source.root().addChild(item);
    }
    window.source.reloadData();
    int steps = 0;
    // The step is kept rather than run, as the count of zero below shows. Its own check runs when
    // the outline is shown, and proves that layout comes before the step: the bar already has its
    // longer range.
    outline.runWhenShown([&] {
        ++steps;
        EXPECT_GT(bar->maximum(), shortMaximum);
    });
    EXPECT_EQ(steps, 0);

    outline.show();
    EXPECT_FALSE(outline.isOnHiddenPage());
    EXPECT_EQ(steps, 1);
    // The yardstick: the same 200 rows in a window of the same size that was never hidden. Equal
    // ranges mean that no layout was missed while hidden.
    const TestOutlineWindow neverHidden(200, 0);
    EXPECT_EQ(bar->maximum(), neverHidden.outline->verticalScrollBar()->maximum());
    // A second hiding and showing must not run the step again; it is dropped after its one run.
    outline.hide();
    outline.show();
    EXPECT_EQ(steps, 1);
}

TEST(ZARNOutlineViewTest, centresARowHalfHiddenUnderTheHeaderButNotAVisibleOne)
{
    // Without animation the bar is at its final value as soon as the call returns. The setting is
    // shared by the whole process, so the last line removes it again for the tests that follow.
    QVUserDefaults::setBool(QVNSTableViewAdditions::animateWhenCenteringSelectionKey, false);
    TestOutlineWindow window(60, 0);
    ZARNOutlineView &outline = *window.outline;
    QScrollBar *bar = outline.verticalScrollBar();
    outline.selectionModel()->select(window.parentItem(2),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 2 is in view from the start, so the bar must not move at all, even though the row is
    // nowhere near the middle.
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(outline);
    EXPECT_EQ(bar->value(), 0);

    const int height = int(outline.rowHeightWithoutSpacing());
    outline.selectionModel()->clearSelection();
    outline.selectionModel()->select(window.parentItem(30),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The bar counts pixels, so this puts the upper half of row 30 above the viewport. With rows
    // 20 pixels high, row 30 starts at 600 and the value is 610. A partly hidden row counts as not
    // visible and is centred.
    bar->setValue(height * 30 + height / 2);
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(outline);
    // One pixel either way is allowed, as halving odd heights rounds. Row 30 of 60 has enough rows
    // above and below to reach the middle.
    EXPECT_NEAR(outline.visualRect(window.parentItem(30)).center().y(), outline.viewport()->height() / 2, 1);
    QVUserDefaults::removeObject(QVNSTableViewAdditions::animateWhenCenteringSelectionKey);
}

TEST(ZARNOutlineViewTest, aDisabledOutlineLooksGreyRefusesFocusAndRestoresItsLook)
{
    TestOutlineWindow window(40, 0);
    ZARNOutlineView &outline = *window.outline;
    // Read from the active group, and so are the greys below: the outline changes its active
    // colours while disabled rather than relying on the palette's disabled group. Keeping the
    // first colour lets the end of the test check that it comes back.
    const QColor text = outline.palette().color(QPalette::Active, QPalette::Text);
    // Forty rows overflow the window, so the bar is in use. Without this check, a bar disabled for
    // lack of rows would satisfy the test below for the wrong reason.
    ASSERT_TRUE(outline.verticalScrollBar()->isEnabled());

    outline.setEnabled(false);
    EXPECT_EQ(outline.palette().color(QPalette::Active, QPalette::Text), QColor::fromRgbF(0.5, 0.5, 0.5));
    EXPECT_EQ(outline.palette().color(QPalette::Active, QPalette::Base), QColor::fromRgbF(0.94, 0.94, 0.94));
    EXPECT_FALSE(outline.verticalScrollBar()->isEnabled());
    EXPECT_EQ(outline.focusPolicy(), Qt::NoFocus);
    // The click is sent to a row that is shown, so the empty selection comes from the disabled
    // state and not from missing a row.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, window.cellPoint(1));
    EXPECT_TRUE(outline.selectedRowIndexes().empty());

    outline.setEnabled(true);
    EXPECT_EQ(outline.palette().color(QPalette::Active, QPalette::Text), text);
    EXPECT_TRUE(outline.verticalScrollBar()->isEnabled());
    EXPECT_NE(outline.focusPolicy(), Qt::NoFocus);
}

TEST(ZARNOutlineViewTest, keysGoToTheDelegateAndAreAnnounced)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    QStringList announced;
    // Observes this outline only. The lambda refers to a local list, so the observer has to be
    // removed before the test returns.
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        ZARNOutlineViewKeyDownNotification, &outline,
        [&](const QVNotification &note) { announced.append(note.userInfo.value("characters").toString()); });
    outline.setFocus();
    QTest::keyClick(&outline, Qt::Key_Return);
    QTest::keyClick(&outline, Qt::Key_Down);
    // The delegate is asked about Return once, while Down does not reach that method; both are
    // announced.
    EXPECT_EQ(window.delegate.returns, 1);
    // Return carries the character "\r", while an arrow key has no text and is announced with an
    // empty string.
    EXPECT_EQ(announced, (QStringList{"\r", ""}));
    // The one change comes from Down. Return is answered by the delegate and leaves the selection
    // as it is.
    EXPECT_EQ(window.delegate.selectionChanges, 1);
    QVNotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ZARNOutlineViewTest, drawsItsOwnDisclosureIndicatorsAndTheSelection)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    outline.setAlternatingRowColors(true);
    outline.expand(window.parentItem(0));
    outline.selectionModel()->select(window.parentItem(1),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage picture = outline.viewport()->grab().toImage();
    // Set TALLOMIR_TEST_PICTURES to a folder to look at the picture.
    if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty())
        picture.save(QString::fromLocal8Bit(folder) + "/outline.png");

    // Counts dark pixels in the first indentation step, where a top row has its indicator. A
    // child's own marker would lie one step further right, outside the counted band. Two pixels
    // are left out at the top and bottom so that the edges of neighbouring rows do not count.
    const auto inkIn = [&](int row) {
        const QRectF rect = outline.rectOfRow(row);
        const int right = int(outline.indentation());
        int ink = 0;
        for (int y = int(rect.top()) + 2; y < int(rect.bottom()) - 2; ++y)
            for (int x = 0; x < right; ++x)
                ink += qGray(picture.pixel(x, y)) < 160;
        return ink;
    };
    EXPECT_GT(inkIn(0), 0) << "an expanded parent shows its indicator";
    EXPECT_EQ(inkIn(1), 0) << "a child has none";
    // With p0 open, p1 is row 3, which is asked for here rather than written down.
    const QRectF selected = outline.rectOfRow(int(outline.rowForItem(window.parentItem(1))));
    const QColor fill = picture.pixelColor(outline.viewport()->width() - 3, int(selected.center().y()));
    // Row 1 is the one to compare with because it is odd like row 3: both get the same alternate
    // colour, so the difference seen is the selection and not the striping.
    const QColor base =
        picture.pixelColor(outline.viewport()->width() - 3, int(outline.rectOfRow(1).center().y()));
    EXPECT_NE(fill, base);
    // A grey selection would differ from the base too; the saturation makes sure that the fill has
    // a colour.
    EXPECT_GT(fill.saturation(), 60) << "the selection is filled in the highlight colour";
}

TEST(ZARNOutlineViewTest, editingMovesAcrossCellsWithTabAndDownWithReturn)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    // Makes a gap in the middle of the row, so that Tab has something to skip between memo and
    // date.
    outline.columns().column(2)->editable = false; // amount
    outline.setFocus();
    outline.selectionModel()->setCurrentIndex(window.source.index(0, 1), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(outline.editColumn(1, 0));
    // The editor is found through the focus, which also proves that it was given the focus. It has
    // to be fetched again after each move, as every cell gets an editor of its own.
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(outline.currentIndex(), window.source.index(0, 3)) << "the amount is skipped";
    field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    field->setText("2/2/26");
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents(); // Qt ends an edit on Return in a queued call
    EXPECT_EQ(window.source.index(0, 3).data().toString(), "2/2/26");
    // Return keeps the column and goes down one row. p0 is closed, so the next row is p1 and not
    // p0.0.
    EXPECT_EQ(outline.currentIndex(), window.source.index(1, 3));
    // Moving down must leave an editor open in the new cell, not just make that cell current.
    EXPECT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
}

TEST(ZARNOutlineViewTest, aRightClickSelectsOnlyWhatTheDelegateAllows)
{
    struct RefusingDelegate : RecordingDelegate
    {
        std::optional<bool> outlineViewShouldSelectItem(ZARNOutlineView *, const QModelIndex &item) override
        {
            // This is the row under the item's parent. Nothing is expanded in this test, so it
            // equals the shown row and refuses p2 alone.
            return item.row() != 2;
        }
    };
    TestOutlineWindow window;
    RefusingDelegate refusing;
    ZARNOutlineView &outline = *window.outline;
    outline.setDelegate(&refusing);
    outline.selectionModel()->select(window.parentItem(0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The refused row must also leave the old selection in place, so p0 stays selected rather than
    // being cleared.
    QTest::mouseClick(outline.viewport(), Qt::RightButton, {}, window.cellPoint(2));
    EXPECT_EQ(outline.selectedRowIndexes(), std::vector<qint64>{0});
    QTest::mouseClick(outline.viewport(), Qt::RightButton, {}, window.cellPoint(3));
    EXPECT_EQ(outline.selectedRowIndexes(), std::vector<qint64>{3});
    // Four rows end well above this point near the bottom of the viewport. The click must still be
    // reported, with an invalid item.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, QPoint(20, outline.viewport()->height() - 5));
    ASSERT_FALSE(refusing.clicked.isEmpty());
    EXPECT_FALSE(refusing.clicked.last().isValid()) << "below the last row the item is none";
    // The refusing delegate is declared after the window and is destroyed before it, so the
    // outline gets its first delegate back while both still exist.
    outline.setDelegate(&window.delegate);
}

TEST(ZARNOutlineViewTest, rowsExpandedWhileADragHoversAreCollapsedAfterItAsTheFlagsSay)
{
    TestOutlineWindow window;
    ZARNOutlineView &outline = *window.outline;
    // The view must take drops for the events below to be accepted; nothing is ever dragged out of
    // it.
    outline.setDragDropMode(QAbstractItemView::DropOnly);
    QMimeData data;
    data.setData(window.source.mimeTypes().value(0), QByteArray()); // a type the model decodes, no rows
    const QPoint at = window.cellPoint(1);
    const QModelIndex hovered = window.parentItem(1);
    // Plays one drag over p1 and tells whether a drop was accepted. The order matters: the row is
    // expanded between the drag entering and its end, which is what marks it as opened by the
    // drag. Without a drop the drag leaves instead, and the answer is false.
    const auto dragOver = [&](bool dropIt) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(outline.viewport(), &enter);
        outline.expand(hovered); // as Qt's auto-expanding does while the drag hovers
        if (dropIt) {
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(outline.viewport(), &drop);
            return drop.isAccepted();
        }
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(outline.viewport(), &leave);
        return false;
    };

    // An accepted drop is required, as a refused one would count as a failed drag and test the
    // other flag.
    ASSERT_TRUE(dragOver(true));
    EXPECT_TRUE(outline.isExpanded(hovered)) << "an outline made in code keeps them after a drop";
    // Closes the row by hand, so that the next drag opens it again and the result belongs to that
    // drag.
    outline.collapse(hovered);
    outline.setShouldCollapseAutoExpandedItemsForDeposits(true);
    ASSERT_TRUE(dragOver(true));
    EXPECT_FALSE(outline.isExpanded(hovered));

    // No flag was set for failed drags so far, so collapsing after one is the default, the
    // opposite of the default after a drop. The row starts closed, since the drop before it
    // collapsed it.
    EXPECT_FALSE(dragOver(false));
    EXPECT_FALSE(outline.isExpanded(hovered)) << "a drag that ends without a drop collapses them";
    outline.setShouldCollapseAutoExpandedItemsForFailedDeposits(false);
    dragOver(false);
    EXPECT_TRUE(outline.isExpanded(hovered));
}

TEST(ZARNOutlineViewTest, aNewHeaderHeightLaysTheRowsOutBelowIt)
{
    TestOutlineWindow window(60, 0);
    ZARNOutlineView &outline = *window.outline;
    const int viewportBottom = outline.viewport()->geometry().bottom();
    // The heights go up and down, so the viewport has to grow as well as shrink. The fraction is
    // rounded to the nearest whole pixel: 17.6 becomes 18.
    for (const auto &[height, expected] : {std::pair{40.0f, 40}, {17.6f, 18}, {52.0f, 52}}) {
        outline.setHeaderViewHeight(height);
        EXPECT_EQ(outline.header()->height(), expected) << height;
        // QRect's bottom is the last row of pixels inside it, so the viewport starts exactly one
        // further down, with neither a gap nor an overlap.
        EXPECT_EQ(outline.viewport()->geometry().top(), outline.header()->geometry().bottom() + 1) << height;
        // Only the top edge may move; the space given to the header is taken from the rows and not
        // added to the outline.
        EXPECT_EQ(outline.viewport()->geometry().bottom(), viewportBottom) << height;
        EXPECT_EQ(outline.header()->geometry().width(), outline.viewport()->width()) << height;
    }
    // The scroll range follows the shorter viewport.
    const int rowHeight = int(outline.rowHeightWithoutSpacing());
    // The bar counts pixels: its maximum is the height of all 60 rows less what fits in the
    // viewport. With rows of 20 and a viewport of 240 it would be 1200 - 240 = 960.
    EXPECT_EQ(outline.verticalScrollBar()->maximum(), 60 * rowHeight - outline.viewport()->height());
}

TEST(ZARNOutlineViewTest, anEmptyOutlineDrawsItsStyledOrPlainEmptyText)
{
    // Pixels are compared with these exact colours, so only solid parts of the letters count, not
    // their smoothed edges. The red is the one in the styled text; the grey is the colour expected
    // for plain text.
    const QColor grey(128, 128, 128), red(255, 0, 0);
    const QString styled =
        QStringLiteral("<p align=\"center\" style=\"color:#ff0000; font-size:20pt\">None</p>");
    struct Case
    {
        const char *name;
        int parents;
        QString plain;
        QString styled;
        int greyInk; // 0: none, 1: some
        int redInk;
    };
    // Covers the order of choice: rows rule out both texts, a styled text rules out the plain one,
    // and a text that does not fit is left out whole. The 600 words make 3000 characters, far more
    // than a view 300 wide and 160 high can hold.
    const Case cases[] = {
        {"plain text, grey", 0, QStringLiteral("No Entries"), {}, 1, 0},
        {"styled text wins", 0, QStringLiteral("No Entries"), styled, 0, 1},
        {"a text taller than the view is not drawn", 0, QStringLiteral("word ").repeated(600), {}, 0, 0},
        {"an outline with rows draws none", 1, QStringLiteral("No Entries"), styled, 0, 0},
    };
    for (const Case &c : cases) {
        TestOutlineWindow window(c.parents, 0, QSize(300, 160));
        ZARNOutlineView &outline = *window.outline;
        outline.setEmptyString(c.plain);
        outline.setEmptyAttributedString(c.styled);
        EXPECT_EQ(outline.emptyAttributedString(), c.styled) << c.name;
        const QImage picture = outline.viewport()->grab().toImage();
        int greyInk = 0, redInk = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                greyInk += picture.pixelColor(x, y) == grey;
                redInk += picture.pixelColor(x, y) == red;
            }
        // Only some against none is compared, as the number of pixels depends on the font.
        EXPECT_EQ(greyInk > 0, c.greyInk > 0) << c.name;
        EXPECT_EQ(redInk > 0, c.redInk > 0) << c.name;
    }
}

TEST(ZARNOutlineViewTest, theDelegateDrawsUnderEachRowBeforeItIsDrawn)
{
    // Records each call with its rectangle and paints a single chosen row, so that the order of
    // the calls and the order of painting can both be checked.
    struct PaintingDelegate : RecordingDelegate
    {
        QList<QPair<QModelIndex, QRectF>> drawn;
        QModelIndex painted;
        void outlineViewWillDrawItem(ZARNOutlineView *, QPainter &painter, const QModelIndex &item,
                                     const QRectF &rect) override
        {
            drawn.append({item, rect});
            if (item == painted)
                painter.fillRect(rect, QColor(0, 200, 0));
        }
    };
    TestOutlineWindow window;
    PaintingDelegate painting;
    ZARNOutlineView &outline = *window.outline;
    outline.setDelegate(&painting);
    outline.expand(window.parentItem(1));
    // Set after expanding and just before the picture is taken, so that the index is the one the
    // outline passes while drawing.
    painting.painted = window.source.index(0, 0, window.parentItem(1)); // p1.0, row 2
    const QImage picture = outline.viewport()->grab().toImage();
    // Put back before the checks: the list then holds the calls of this one picture, and no later
    // paint can add to it.
    outline.setDelegate(&window.delegate);

    // One call for each shown row, here 4 + 2 = 6, which needs all of them to fit in the window.
    // It also guards the indexing below.
    ASSERT_EQ(painting.drawn.size(), outline.numberOfRows());
    for (int row = 0; row < int(outline.numberOfRows()); ++row) {
        EXPECT_EQ(painting.drawn[row].first, outline.itemAtRow(row)) << row;
        EXPECT_EQ(painting.drawn[row].second, outline.rectOfRow(row)) << row;
    }
    const QRectF row = outline.rectOfRow(2);
    // Near the right edge the delegate's green shows as it was painted, so the row's own drawing
    // has not covered it. The row above must not have the colour.
    EXPECT_EQ(picture.pixelColor(outline.viewport()->width() - 3, int(row.center().y())), QColor(0, 200, 0));
    EXPECT_NE(picture.pixelColor(outline.viewport()->width() - 3, int(outline.rectOfRow(1).center().y())),
              QColor(0, 200, 0));
    // The cells are drawn over the delegate's paint.
    const QRect name = outline.visualRect(outline.itemAtRow(2));
    int ink = 0;
    for (int y = name.top(); y <= name.bottom(); ++y)
        for (int x = name.left(); x <= name.right(); ++x)
            ink += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(ink, 0);
}

TEST(ZARNOutlineViewTest, anItemWhoseIndentationMarkerTheDelegateHidesShowsNoIndicator)
{
    // Gives all three possible answers: no for the hidden item, yes for row 2 under its parent,
    // and none for the rest, which leaves the choice to the outline.
    struct HidingDelegate : RecordingDelegate
    {
        QModelIndex hidden;
        std::optional<bool> outlineViewShouldShowIndentationMarkerForItem(ZARNOutlineView *,
                                                                          const QModelIndex &item) override
        {
            if (item == hidden)
                return false;
            return item.row() == 2 ? std::optional<bool>(true) : std::nullopt;
        }
    };
    TestOutlineWindow window;
    HidingDelegate hiding;
    ZARNOutlineView &outline = *window.outline;
    outline.setDelegate(&hiding);
    // p3 is the last parent, so opening it leaves p0 to p3 in rows 0 to 3, and one of them is an
    // expanded item.
    outline.expand(window.parentItem(3));
    hiding.hidden = window.parentItem(1);
    const QImage picture = outline.viewport()->grab().toImage();
    outline.setDelegate(&window.delegate);

    // Counts dark pixels in the first indentation step only. The four rows checked are top rows,
    // whose indicators lie there.
    const auto inkIn = [&](int row) {
        const QRectF rect = outline.rectOfRow(row);
        int ink = 0;
        for (int y = int(rect.top()) + 2; y < int(rect.bottom()) - 2; ++y)
            for (int x = 0; x < int(outline.indentation()); ++x)
                ink += qGray(picture.pixel(x, y)) < 160;
        return ink;
    };
    EXPECT_GT(inkIn(0), 0) << "no answer: shown";
    EXPECT_EQ(inkIn(1), 0) << "hidden";
    EXPECT_GT(inkIn(2), 0) << "shown";
    EXPECT_GT(inkIn(3), 0) << "expanded and shown";
}

TEST(ZARNOutlineViewTest, theFocusComingOrGoingDrawsOnlyTheCurrentRowAgain)
{
    struct Case
    {
        const char *name;
        // The current row before the focus comes; -1 for none, when Qt makes the first row current
        // (and, the current item being new, may draw more).
        int current;
        bool focusComes;
    };
    const Case cases[] = {
        {"the focus comes to row 5", 5, true},
        {"the focus leaves row 5", 5, false},
        {"the focus comes without a current row", -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestOutlineWindow window(40, 0);
        ZARNOutlineView &outline = *window.outline;
        auto *other = new QLineEdit(&window.window);
        window.window.layout()->addWidget(other);
        window.window.activateWindow();
        // Focus events reach a widget only while its window is active, so without this the test
        // would see no painting at all.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        (c.focusComes ? static_cast<QWidget *>(other) : &outline)->setFocus();
        // Set after the first focus, as a view without a current item makes its first row current
        // when the focus comes.
        if (c.current >= 0)
            outline.selectionModel()->setCurrentIndex(outline.itemAtRow(c.current), QItemSelectionModel::NoUpdate);
        // Lets the painting due from the setup happen before the filter is installed, so that the
        // region holds only what the change of focus causes.
        QApplication::processEvents();
        TestPaintedRegion region;
        outline.viewport()->installEventFilter(&region);
        (c.focusComes ? static_cast<QWidget *>(&outline) : other)->setFocus();
        QApplication::processEvents();
        // The filter is declared after the window and goes first, so it is taken off as soon as it
        // has seen what it should.
        outline.viewport()->removeEventFilter(&region);

        const int current = int(outline.rowForItem(outline.currentIndex()));
        EXPECT_EQ(current, c.current >= 0 ? c.current : 0);
        for (int row = 0; row < 8; ++row) {
            // One pixel is taken off at the top and bottom, so that painting which just touches
            // the border between two rows does not count for the neighbour.
            const QRect rect = outline.rectOfRow(row).toAlignedRect().adjusted(0, 1, 0, -1);
            const QRect shown(0, rect.y(), outline.viewport()->width(), rect.height());
            // The current row must be painted over its full width. The other rows must stay
            // untouched only if there was a current row before; otherwise a new current item may
            // draw more. Eight rows take in row 5 and its neighbours on both sides.
            if (row == current) {
                EXPECT_TRUE(region.painted.contains(shown));
            } else if (c.current >= 0) {
                EXPECT_FALSE(region.painted.intersects(shown)) << "row " << row;
            }
        }
    }
}

TEST(ZARNOutlineViewTest, rowsAddedOrRemovedPaintTheScrollBarsOnlyWhereTheyChange)
{
    struct Case
    {
        const char *name;
        int before, after;
        // Whether the horizontal bar, whose range no row changes, is painted again: only when it is
        // resized, as the vertical bar comes or goes.
        bool horizontalPainted;
    };
    // Three rows fit in the window and 40 do not, so the cases cover the vertical bar staying,
    // coming and going. Only the last two change the width left for the horizontal bar.
    const Case cases[] = {
        {"a row added to a scrolled outline", 40, 41, false},
        {"rows added until the vertical bar shows", 3, 40, true},
        {"rows removed until the vertical bar hides", 40, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestOutlineWindow window(c.before, 0, QSize(200, 300));
        ZARNOutlineView &outline = *window.outline;
        // Finishes the first painting before the filter goes on, which would otherwise record the
        // bar's initial paint in every case.
        QApplication::processEvents();
        // The window is only 200 wide so that the five columns overflow it; a hidden bar would
        // never be painted and would prove nothing.
        ASSERT_TRUE(outline.horizontalScrollBar()->isVisible());
        // Any limit between 3 and 40 would do: it only tells the short outline from the long ones.
        ASSERT_EQ(outline.verticalScrollBar()->isVisible(), c.before > 10);
        TestPaintedRegion horizontal;
        outline.horizontalScrollBar()->installEventFilter(&horizontal);
        auto &rows = window.source.root();
        // At most one of the two loops has work: from 40 to 41 the first adds p40, from 40 to 3
        // the second removes rows from the end.
        for (int row = c.before; row < c.after; ++row) {
            auto item = std::make_shared<ZARNOutlineViewItem>();
            TestOutlineWindow::fill(*item, QStringLiteral("p%1").arg(row));
            rows.addChild(item);
        }
        while (int(rows.children().size()) > c.after)
            rows.removeChild(rows.children().back());
        window.source.reloadData();
        // Scrolling after the reload moves the vertical bar as well, and even then the horizontal
        // bar may be painted only if its size changed.
        outline.scrollToBottom();
        QApplication::processEvents();
        outline.horizontalScrollBar()->removeEventFilter(&horizontal);

        EXPECT_EQ(!horizontal.painted.isEmpty(), c.horizontalPainted);
        EXPECT_EQ(outline.verticalScrollBar()->isVisible(), c.after > 10);
        // What the window shows is what painting it whole draws: nothing left stale where a bar
        // came or went.
        const QImage shown = window.window.screen()
                                 ->grabWindow(window.window.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage whole = window.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.copy(whole.rect()), whole);
    }
}
