// Column sizing of the kit's tables: what a column's contents need, the header's double-click at a
// divider, and the title frame beside an overlaying scroll bar.

#include "widgets/ZARNNSTableHeaderView.h"
#include "TestTableWindow.h"
#include "widgets/ZARNNSTableColumnAdditions.h"
#include "widgets/ZARNTableHeaderCell.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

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
        // Done once the base has set the model, because sections exist only then. The dividers end
        // up at 60, 120 and 180, well inside the 600-point window.
        for (int column = 0; column < 3; ++column)
            table->horizontalHeader()->resizeSection(column, 60);
    }
};

// A point at the right edge of a column, moved by offset: negative lies inside the column,
// positive in the next one. With 60-point columns, column 0 and offset 6 give x = 66, at half the
// header's height.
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
    const float needed = dataWidth(form.table, 0);
    EXPECT_GT(needed, 100.0f);
    EXPECT_EQ(needed, std::ceil(needed));
    EXPECT_EQ(form.table->sizeHintForColumn(0), int(needed)) << "Qt's sizing to contents measures the same";
    // The text needs more than 100 points, so the upper limit decides and the result is exactly
    // 80.
    form.table->columns().column(0)->maxWidth = 80;
    EXPECT_EQ(dataWidth(form.table, 0), 80.0f);
    // The texts "1" and "2" need less than the minimum, so 45.5 decides, and rounding up to whole
    // points makes it 46.
    form.table->columns().column(2)->minWidth = 45.5;
    EXPECT_EQ(dataWidth(form.table, 2), 46.0f) << "the minimum, rounded up";
    EXPECT_FALSE(form.table->measuringTableColumnDataWidths());

    // Selected text is bold in the default look; without it, cells measure plain.
    form.table->columns().column(0)->maxWidth = 1000;
    // The limit of 80 had to be lifted first: with it, the result would be below the earlier width
    // whatever the style, and the comparison would prove nothing.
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
    middle->appendRow(new QStandardItem(QStringLiteral("Groceries")));
    // Builds Home, Food, Groceries at levels 0, 1 and 2. The deepest row also has the longest
    // text, so it alone decides the width.
    top->appendRow(middle);
    nested.appendRow(top);
    QTreeView flatTree, nestedTree;
    flatTree.setModel(&flat);
    nestedTree.setModel(&nested);
    nestedTree.expandAll();
    const float indent = float(nestedTree.indentation());
    // Both trees have the disclosure band, so it cancels out and only the two indentation steps
    // remain.
    EXPECT_EQ(dataWidth(&nestedTree, 0) - dataWidth(&flatTree, 0), 2 * indent) << "level 2 of the same text";

    QTableView table;
    table.setModel(&flat);
    // At level 0 there is no indentation, so the same text in a plain table differs by the band
    // alone.
    EXPECT_EQ(dataWidth(&flatTree, 0) - dataWidth(&table, 0), 16.0f) << "the disclosure band";
}

TEST(ZARNNSTableHeaderView, DoubleClickAtADividerSizesTheColumnAndTheLastColumnGivesBack)
{
    LongPayees form;
    QHeaderView *header = form.table->horizontalHeader();
    const int needed = int(dataWidth(form.table, 0));
    // The click lands 6 points right of the divider, over column 1, yet it is column 0 that gets
    // sized.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 0, 6));
    EXPECT_EQ(header->sectionSize(0), needed);
    // Column 0 grows from 60 to its needed width. The last column can give up only 50 of its 60
    // points before it reaches 10.
    EXPECT_EQ(header->sectionSize(2), 10) << "the last column gives back what it can, down to its minimum";
    EXPECT_EQ(header->sectionSize(1), 60);

    form.table->setColumnAutoresizingStyle(ZARNTableColumns::uniformColumnAutoresizing);
    // Made far too wide first, so that this double-click has to shrink the column. It lands 3
    // points inside the column, the other side of the divider from the click above.
    header->resizeSection(1, 200);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 1, -3));
    EXPECT_EQ(header->sectionSize(1), int(dataWidth(form.table, 1)));
    // The width that column 1 gave up does not go to the last column, which stays at its minimum.
    EXPECT_EQ(header->sectionSize(2), 10);
}

TEST(ZARNNSTableHeaderView, AltSizesEveryColumnAndFarClicksAreTheHeadersOwn)
{
    LongPayees form;
    QHeaderView *header = form.table->horizontalHeader();
    // Shows that the header still handles a click that is not near a divider, and does not just
    // swallow it.
    QSignalSpy headerDoubleClicks(header, &QHeaderView::sectionDoubleClicked);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 0, 10));
    EXPECT_EQ(headerDoubleClicks.count(), 1) << "10 points away is no divider";
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(header->sectionSize(column), 60);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::AltModifier, dividerPoint(header, 1, 2));
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(header->sectionSize(column), int(dataWidth(form.table, column))) << column;

    form.table->setEnabled(false);
    // Back to 60 first, since the column already has its needed width and a resize would not show.
    // The click then hits the divider exactly, so only the disabled state can stop it.
    header->resizeSection(0, 60);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dividerPoint(header, 0, 0));
    EXPECT_EQ(header->sectionSize(0), 60) << "a disabled table's header takes no clicks";
}

TEST(ZARNNSTableHeaderView, NearestDividerWinsAndTheLeftmostOnATie)
{
    LongPayees form;
    auto *header = form.table->tableHeaderView();
    header->resizeSection(1, 12);
    // Dividers at 60, 72 and 132.
    EXPECT_EQ(header->sectionOfDividerNear(64), 0);
    // 69 is 9 points from the divider at 60 and 3 from the one at 72. Both are in reach, and the
    // nearer wins.
    EXPECT_EQ(header->sectionOfDividerNear(69), 1);
    EXPECT_EQ(header->sectionOfDividerNear(66), 0) << "a tie goes to the left";
    // The nearest dividers are 28 and 32 points away, out of reach, which gives -1.
    EXPECT_EQ(header->sectionOfDividerNear(100), -1);
    EXPECT_EQ(header->sectionOfDividerNear(122), -1) << "exactly 10 points is too far";
}

TEST(ZARNTableHeaderCell, TitlesClearACoveredCornerOnly)
{
    // A title reaching 15 points into a 15-point strip of a 400-point header shrinks by 14.
    EXPECT_EQ(ZARNTableHeaderCell::interiorFrame(QRectF(300, 0, 100, 20), 400, 15), QRectF(300, 0, 86, 20));
    // The strip starts at 385 and this title ends at 390.5, so it reaches in by 5.5 points. It
    // loses 4 whole points and keeps its half, ending at 386.5.
    EXPECT_EQ(ZARNTableHeaderCell::interiorFrame(QRectF(300, 0, 90.5, 20), 400, 15),
              QRectF(300, 0, 86.5, 20));
    // Ends at 100, far left of the strip, so it comes back unchanged.
    EXPECT_EQ(ZARNTableHeaderCell::interiorFrame(QRectF(0, 0, 100, 20), 400, 15), QRectF(0, 0, 100, 20));

    TestTableWindow form({QStringLiteral("A")}, TestTableCells(100, 1));
    // A hundred rows overflow the 300-point window. Without a visible bar, the zero below would
    // hold for the wrong reason.
    ASSERT_TRUE(form.table->verticalScrollBar()->isVisible());
    EXPECT_EQ(ZARNTableHeaderCell::coveredCornerWidth(*form.table->horizontalHeader()), 0.0)
        << "the program's scroll bars cover nothing";
}
