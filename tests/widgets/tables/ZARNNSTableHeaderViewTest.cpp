// Column sizing of the kit's tables: what a column's contents need, the header's double-click at a
// divider, the title frame beside an overlaying scroll bar, and sections highlighted for the
// selection as Qt highlights them.

#include "widgets/tables/ZARNNSTableHeaderView.h"
#include "widgets/TestTableWindow.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNTableHeaderCell.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <gtest/gtest.h>

#include <map>
#include <utility>

using ZARNNSTableColumnAdditions::dataWidth;

namespace {

// Three columns 60 points wide, the first with a long text.
struct LongPayees : TestTableWindow
{
    LongPayees()
        : TestTableWindow({QStringLiteral("Payee"), QStringLiteral("Memo"), QStringLiteral("Amount")},
                          {{QStringLiteral("A rather long payee name for a column"), QStringLiteral("m"),
                            QStringLiteral("1")},
                           {QStringLiteral("B"), QStringLiteral("memo"), QStringLiteral("2")}},
                          QSize(600, 200))
    {
        // With these widths the dividers lie at 60, 120 and 180, and any column that was resized
        // stands out from an untouched one.
        for (int column = 0; column < 3; ++column)
            table->horizontalHeader()->resizeSection(column, 60);
    }
};

// Gives a point at mid-height, offset from the section's right edge: a negative offset lies inside
// the section, a positive one in the section after it. Positions are read from the header at call
// time, so earlier resizes are taken into account.
QPoint dividerPoint(const QHeaderView *header, int logical, int offset)
{
    return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) + offset,
                  header->height() / 2);
}

} // namespace

TEST(ZARNDataWidth, MeasuresEveryRowWithinTheColumnsLimits)
{
    TestTableWindow empty({QStringLiteral("A")}, {});
    EXPECT_EQ(dataWidth(empty.table, 0), 10.0f) << "no rows: the minimum width";

    LongPayees form;
    // Measured with the default limits and highlight style, as the reference for the checks that
    // follow.
    const float needed = dataWidth(form.table, 0);
    EXPECT_GT(needed, 100.0f);
    EXPECT_EQ(needed, std::ceil(needed));
    // The cast loses nothing, because the width was just shown to be a whole number.
    EXPECT_EQ(form.table->sizeHintForColumn(0), int(needed)) << "Qt's sizing to contents measures the same";
    // The contents need more than 100, so the maximum of 80 decides the result.
    form.table->columns().column(0)->maxWidth = 80;
    EXPECT_EQ(dataWidth(form.table, 0), 80.0f);
    // This column holds single digits, so the minimum decides; 45.5 is rounded up to 46.
    form.table->columns().column(2)->minWidth = 45.5;
    EXPECT_EQ(dataWidth(form.table, 2), 46.0f) << "the minimum, rounded up";
    // The flag must not stay set once a measurement has returned.
    EXPECT_FALSE(form.table->measuringTableColumnDataWidths());

    // Selected text is bold in the default look; without it, cells measure plain.
    form.table->columns().column(0)->maxWidth = 1000;
    // The maximum was raised again first; under the limit of 80 the result would be smaller than
    // before whatever the style.
    form.table->setHighlightStyle(0);
    EXPECT_LT(dataWidth(form.table, 0), needed);
}

TEST(ZARNDataWidth, AnOutlinesTreeColumnCountsEachRowsIndentationAndTheDisclosure)
{
    QStandardItemModel flat;
    flat.appendRow(new QStandardItem(QStringLiteral("Groceries")));
    QStandardItemModel nested;
    auto *top = new QStandardItem(QStringLiteral("Home"));
    auto *middle = new QStandardItem(QStringLiteral("Food"));
    // The same text as in the flat model, two levels down. Its ancestors have shorter texts, so
    // this row decides the column's width.
    middle->appendRow(new QStandardItem(QStringLiteral("Groceries")));
    top->appendRow(middle);
    nested.appendRow(top);
    QTreeView flatTree, nestedTree;
    flatTree.setModel(&flat);
    nestedTree.setModel(&nested);
    // Expanding brings the level 2 row into view, so that it counts towards the width.
    nestedTree.expandAll();
    const float indent = float(nestedTree.indentation());
    // Subtracting the flat tree's width cancels the text and whatever both trees add alike,
    // leaving the indentation alone.
    EXPECT_EQ(dataWidth(&nestedTree, 0) - dataWidth(&flatTree, 0), 2 * indent) << "level 2 of the same text";

    QTableView table;
    table.setModel(&flat);
    // Both views show the same model at level 0, so no indentation enters the difference.
    EXPECT_EQ(dataWidth(&flatTree, 0) - dataWidth(&table, 0), 16.0f) << "the disclosure band";
}

TEST(ZARNNSTableHeaderView, DoubleClickAtADividerSizesTheColumnAndTheLastColumnGivesBack)
{
    LongPayees form;
    QHeaderView *header = form.table->horizontalHeader();
    // Taken before the click, so that the expected width does not depend on the resize under test.
    const int needed = int(dataWidth(form.table, 0));
    // Point 66 lies inside the second column, but it is 6 from the first divider and 54 from the
    // next, so the first column is sized.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 0, 6));
    EXPECT_EQ(header->sectionSize(0), needed);
    EXPECT_EQ(header->sectionSize(2), 10) << "the last column gives back what it can, down to its minimum";
    // The column between the two is not touched; the last one alone pays for the growth.
    EXPECT_EQ(header->sectionSize(1), 60);

    form.table->setColumnAutoresizingStyle(ZARNTableColumns::uniformColumnAutoresizing);
    // Widened well past its contents so that the double-click has to shrink it. The last column,
    // already down to 10, must not take up the space this frees.
    header->resizeSection(1, 200);
    // An offset of −3 falls inside the column itself, so the divider is also found from its left
    // side.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 1, -3));
    EXPECT_EQ(header->sectionSize(1), int(dataWidth(form.table, 1)));
    EXPECT_EQ(header->sectionSize(2), 10);
}

TEST(ZARNNSTableHeaderView, AltSizesEveryColumnAndFarClicksAreTheHeadersOwn)
{
    LongPayees form;
    QHeaderView *header = form.table->horizontalHeader();
    // QHeaderView emits this from its own double-click handling, so a count of 1 shows that the
    // kit's header passed the event on.
    QSignalSpy headerDoubleClicks(header, &QHeaderView::sectionDoubleClicked);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 0, 10));
    EXPECT_EQ(headerDoubleClicks.count(), 1) << "10 points away is no divider";
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(header->sectionSize(column), 60);

    // The click is near the second divider only, yet with Alt held the three columns all get their
    // content widths, the last one included, with nothing given back.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::AltModifier, dividerPoint(header, 1, 2));
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(header->sectionSize(column), int(dataWidth(form.table, column))) << column;

    // Resizing from code still works on a disabled table; the click then lands exactly on the
    // divider, and as the contents need more than 100, any reaction would change the 60.
    form.table->setEnabled(false);
    header->resizeSection(0, 60);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 0, 0));
    EXPECT_EQ(header->sectionSize(0), 60) << "a disabled table's header takes no clicks";
}

TEST(ZARNNSTableHeaderView, NearestDividerWinsAndTheLeftmostOnATie)
{
    LongPayees form;
    auto *header = form.table->tableHeaderView();
    // Narrowing the middle section puts two dividers 12 points apart, so that a single position
    // can be in reach of both.
    header->resizeSection(1, 12);
    // Dividers at 60, 72 and 132.
    EXPECT_EQ(header->sectionOfDividerNear(64), 0);
    // Both dividers are in reach, 9 points from 60 and 3 from 72, and the nearer one wins over the
    // first one found.
    EXPECT_EQ(header->sectionOfDividerNear(69), 1);
    EXPECT_EQ(header->sectionOfDividerNear(66), 0) << "a tie goes to the left";
    // Position 100 is 28 points from 72 and 32 from 132, out of reach of either.
    EXPECT_EQ(header->sectionOfDividerNear(100), -1);
    EXPECT_EQ(header->sectionOfDividerNear(122), -1) << "exactly 10 points is too far";
}

TEST(ZARNTableHeaderCell, TitlesClearACoveredCornerOnly)
{
    // A title reaching 15 points into a 15-point strip of a 400-point header shrinks by 14.
    EXPECT_EQ(ZARNTableHeaderCell::interiorFrame(QRectF(300, 0, 100, 20), 400, 15), QRectF(300, 0, 86, 20));
    // The strip begins at 385 and this title ends at 390.5, overlapping it by 5.5; the width drops
    // by a whole 4 points and keeps its fraction.
    EXPECT_EQ(ZARNTableHeaderCell::interiorFrame(QRectF(300, 0, 90.5, 20), 400, 15),
              QRectF(300, 0, 86.5, 20));
    // A title that ends at 100 does not reach the strip and is returned unchanged.
    EXPECT_EQ(ZARNTableHeaderCell::interiorFrame(QRectF(0, 0, 100, 20), 400, 15), QRectF(0, 0, 100, 20));

    TestTableWindow form({QStringLiteral("A")}, TestTableCells(100, 1));
    // The bar has to be showing, or a covered width of zero would prove nothing.
    ASSERT_TRUE(form.table->verticalScrollBar()->isVisible());
    EXPECT_EQ(ZARNTableHeaderCell::coveredCornerWidth(*form.table->horizontalHeader()), 0.0)
        << "the program's scroll bars cover nothing";
}

namespace {

// The kit's header, or Qt's own paint of it, noting each painted section's selection states.
struct NotingHeader : ZARNNSTableHeaderView
{
    // Selects which paintEvent() runs; picture() sets it before each grab.
    bool qtsPaint = false;
    // Mutable because it is filled from initStyleOptionForIndex(), which is const.
    mutable std::map<int, std::pair<int, int>> shown; // logical index → (on/sunken state, selected position)

    NotingHeader() : ZARNNSTableHeaderView(Qt::Horizontal) {}
    void paintEvent(QPaintEvent *event) override
    {
        if (qtsPaint)
            QHeaderView::paintEvent(event);
        else
            ZARNNSTableHeaderView::paintEvent(event);
    }
    // The base class fills the option first. Only the on and sunken bits are kept, so differences
    // in other state flags do not count.
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        ZARNNSTableHeaderView::initStyleOptionForIndex(option, logicalIndex);
        shown[logicalIndex] = {int(option->state & (QStyle::State_On | QStyle::State_Sunken)),
                               int(option->selectedPosition)};
    }
    std::pair<QImage, std::map<int, std::pair<int, int>>> picture(bool qts)
    {
        qtsPaint = qts;
        // Old entries would hide a section the next paint leaves out. grab() paints before it
        // returns, so the map is complete when it is copied.
        shown.clear();
        QImage image = grab().toImage();
        return {image, shown};
    }
};

} // namespace

TEST(ZARNNSTableHeaderView, HighlightsSectionsForTheSelectionAsQtDoes)
{
    // 30 rows of 4 columns; column 3 can be selected in its first 10 rows only.
    QStandardItemModel model(30, 4);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 4; ++column) {
            auto *item = new QStandardItem(QStringLiteral("%1.%2").arg(row).arg(column));
            // Makes a column whose selectable cells can all be selected while the column as a
            // whole is not.
            if (column == 3 && row >= 10)
                item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            model.setItem(row, column, item);
        }
    model.setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Memo"),
                                     QStringLiteral("Amount")});
    QTableView table;
    auto *header = new NotingHeader;
    // A header made by hand is not clickable, and QHeaderView shows pressed and highlighted states
    // only when it is.
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    table.resize(420, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Taken after setModel(), which gives the view a new selection model.
    QItemSelectionModel &selection = *table.selectionModel();

    const auto cells = [&](int top, int left, int bottom, int right) {
        return QItemSelection(model.index(top, left), model.index(bottom, right));
    };
    // Merges one range per row, so the selection reaches the header as separate pieces rather than
    // as one block.
    const auto rows = [&](std::vector<int> list) {
        QItemSelection chosen;
        for (int row : list)
            chosen.merge(cells(row, 0, row, 3), QItemSelectionModel::Select);
        return chosen;
    };
    // Yields the same cells as the "every row" case, but as thirty ranges in descending order, so
    // the result must not depend on how a selection is divided.
    std::vector<int> lastFirst;
    for (int row = 29; row >= 0; --row)
        lastFirst.push_back(row);
    struct Case
    {
        const char *name;
        QItemSelection selected;
        // Most cases replace the selection; toggling and deselecting need a starting selection,
        // which the loop below sets up.
        QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one row", rows({4})},
        {"scattered rows", rows({0, 2, 7, 19, 29})},
        {"every row", cells(0, 0, 29, 3)},
        {"every row, one by one from the last", rows(lastFirst)},
        {"one cell", cells(5, 1, 5, 1)},
        {"a whole column", cells(0, 1, 29, 1)},
        {"a column but its last row", cells(0, 2, 28, 2)},
        {"a column's selectable rows", cells(0, 3, 9, 3)},
        {"a column toggled after a row", cells(0, 0, 29, 0), QItemSelectionModel::Toggle},
        {"a row taken out of every row", cells(3, 0, 3, 3), QItemSelectionModel::Deselect},
    };
    // The second pass repeats the cases with column 3 shown earlier and column 0 hidden, so that
    // logical and visual indexes no longer agree.
    for (const bool moved : {false, true}) {
        if (moved) {
            header->moveSection(3, 1);
            header->hideSection(0);
        }
        for (const Case &each : cases) {
            // Starts from row 6 alone. Toggling column 0 then turns cell (6, 0) off and the
            // column's other 29 cells on, so the column is nearly but not fully selected.
            if (each.command == QItemSelectionModel::Toggle)
                selection.select(rows({6}), QItemSelectionModel::ClearAndSelect);
            // Starts from everything selected, so taking out row 3 leaves a gap in each column.
            if (each.command == QItemSelectionModel::Deselect)
                selection.select(cells(0, 0, 29, 3), QItemSelectionModel::ClearAndSelect);
            selection.select(each.selected, each.command);
            // Both pictures are taken from the same widget and the same selection, so only the
            // painting code differs.
            const auto ours = header->picture(false);
            const auto qts = header->picture(true);
            EXPECT_EQ(ours.second, qts.second) << each.name << (moved ? ", sections moved" : "");
            EXPECT_TRUE(ours.first == qts.first) << each.name << (moved ? ", sections moved" : "");
            // Two empty maps would compare equal, so this makes sure that sections were painted at
            // all.
            EXPECT_FALSE(ours.second.empty());
        }
    }
    // A pressed section shows pressed, not its selection.
    selection.select(cells(0, 0, 29, 3), QItemSelectionModel::ClearAndSelect);
    // The sections are still moved and column 0 still hidden here, so the position is asked of the
    // header instead of computed from the widths.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
    const auto ours = header->picture(false);
    const auto qts = header->picture(true);
    EXPECT_EQ(ours.second, qts.second) << "pressed";
    EXPECT_TRUE(ours.first == qts.first) << "pressed";
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
    // Painting and pressing must leave the highlight setting as it was made at the start.
    EXPECT_TRUE(header->highlightSections());
}

TEST(ZARNNSTableHeaderView, HighlightsAnOutlinesSectionsForTheSelectionAsQtDoes)
{
    // Three top rows of two columns, the second with two rows under it.
    QStandardItemModel model;
    for (int row = 0; row < 3; ++row)
        model.appendRow({new QStandardItem(QStringLiteral("top %1").arg(row)), new QStandardItem(QStringLiteral("x"))});
    for (int row = 0; row < 2; ++row)
        model.item(1)->appendRow({new QStandardItem(QStringLiteral("under %1").arg(row)), new QStandardItem(QStringLiteral("y"))});
    QTreeView tree;
    auto *header = new NotingHeader;
    header->setHighlightSections(true);
    tree.setHeader(header);
    tree.setModel(&model);
    header->setSectionsClickable(true); // the tree's model resets it
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.expandAll();
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Child rows hang from column 0 of their parent row, hence the column in this index.
    const QModelIndex under = model.index(1, 0);
    const auto rowsOf = [&](const QModelIndex &parent, int top, int bottom) {
        return QItemSelection(model.index(top, 0, parent), model.index(bottom, 1, parent));
    };
    const std::pair<const char *, QItemSelection> cases[] = {
        {"rows under a row", rowsOf(under, 0, 1)},
        {"every top row", rowsOf({}, 0, 2)},
        {"the last top row and the rows under a row", [&] {
             // Combines ranges from two different parents, whose row numbers must not be mixed up.
             QItemSelection both = rowsOf({}, 2, 2);
             both.merge(rowsOf(under, 0, 1), QItemSelectionModel::Select);
             return both;
         }()},
    };
    for (const auto &[name, selected] : cases) {
        // The second round selects a row under the parent beforehand, so each selection is also
        // reached in two steps and on top of an existing one.
        for (const bool underFirst : {false, true}) {
            tree.selectionModel()->clearSelection();
            if (underFirst)
                tree.selectionModel()->select(rowsOf(under, 0, 0), QItemSelectionModel::Select);
            // Select without Clear adds to what is there; the clearSelection() above keeps one
            // round from leaking into the next.
            tree.selectionModel()->select(selected, QItemSelectionModel::Select);
            const auto ours = header->picture(false);
            const auto qts = header->picture(true);
            EXPECT_EQ(ours.second, qts.second) << name << underFirst;
            EXPECT_TRUE(ours.first == qts.first) << name << underFirst;
        }
    }
}
