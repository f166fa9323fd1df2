// Centring rows and gathering columns on a kit table driven offscreen.

#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/TestTableWindow.h"
#include "platform/QVUserDefaults.h"
#include "support/TestLogCapture.h"
#include "widgets/windows/QVNSClipViewAdditions.h"

#include <QScrollBar>
#include <gtest/gtest.h>

using namespace QVNSTableViewAdditions;

namespace {

// Changes the window by the difference between the wanted and the present viewport width, as the
// viewport is narrower than the window by its surroundings. With a window of 520 and a viewport of
// 490, asking for 500 makes the window 530. The layout must run before the new width can be read.
void resizeViewportWidth(TestTableWindow &window, int width)
{
    window.window.resize(window.window.width() + width - window.table->viewport()->width(),
                         window.window.height());
    QCoreApplication::processEvents();
}

} // namespace

TEST(QVNSTableViewAdditionsTest, gatheringSharesTheRemainderOfTheWidthAmongRemainderColumns)
{
    TestTableWindow window({"A", "B", "C", "D"}, TestTableCells(2, 4));
    resizeViewportWidth(window, 500);
    ASSERT_EQ(window.table->viewport()->width(), 500);
    const QList<ZARNTableColumn *> columns = window.table->tableColumns();
    const double minimumWidths[] = {60, 70, 80, 90};
    for (int position = 0; position < 4; ++position)
        columns[position]->minWidth = minimumWidths[position];
    // The minimum widths add up to 300, and with four columns and a spacing of 3 the gathered
    // width is 321. In a viewport of 500 this leaves 179, which goes to "C" as the only remainder
    // column: 80 + 179 = 259.
    EXPECT_EQ(gatheredWidth(300, 4, 3), 321);

    gatherTableColumns(
        *window.table, [](const ZARNTableColumn &column) { return column.title == "C"; }, 3);
    const QHeaderView *header = window.table->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 60);
    EXPECT_EQ(header->sectionSize(1), 70);
    EXPECT_EQ(header->sectionSize(2), 80 + 179);
    EXPECT_EQ(header->sectionSize(3), 90);

    // With an empty predicate no column takes the remainder, so "C" shrinks back to its minimum
    // and the header is as long as the four minimum widths.
    gatherTableColumns(*window.table, {}, 3);
    EXPECT_EQ(header->sectionSize(2), 80);
    EXPECT_EQ(header->length(), 300);
}

TEST(QVNSTableViewAdditionsTest, centresOnlyARowThatIsNotWhollyVisible)
{
    // Without animation the scroll bar has its final value as soon as the call returns.
    QVUserDefaults::setBool(animateWhenCenteringSelectionKey, false);
    TestTableWindow window({"A", "B"}, TestTableCells(100, 2));
    QScrollBar *bar = window.table->verticalScrollBar();
    const int rowHeight = window.table->rowHeight(0);

    window.table->selectRow(3);
    centerSelectionIfNotInVisibleArea(*window.table);
    // Row 3 is wholly visible from the top, so the table doesn't scroll.
    EXPECT_EQ(bar->value(), 0);

    window.table->selectRow(20);
    bar->setValue(rowHeight * 20 + rowHeight / 2); // row 20 half under the header
    centerSelectionIfNotInVisibleArea(*window.table);
    const QRect row = rectOfRow(*window.table, 20);
    EXPECT_NEAR(row.center().y(), window.table->viewport()->height() / 2, 1);
    EXPECT_FALSE(QVNSClipViewAdditions::isSmoothScrolling(window.table));

    // Once the stored setting is gone, the default applies, and centring is animated.
    QVUserDefaults::removeObject(animateWhenCenteringSelectionKey);
    centerRowInVisibleArea(*window.table, 60);
    EXPECT_TRUE(QVNSClipViewAdditions::isSmoothScrolling(window.table));
    // Cancelling leaves the table at the target and not somewhere on the way, so the position can
    // be checked at once.
    QVNSClipViewAdditions::cancelSmoothScrollToPoint(window.table);
    EXPECT_NEAR(rectOfRow(*window.table, 60).center().y(), window.table->viewport()->height() / 2, 1);
    // This switch belongs to the one table and turns the animation off although the general
    // setting still allows it.
    setAnimateCenterSelection(*window.table, false);
    centerRowInVisibleArea(*window.table, 10);
    EXPECT_FALSE(QVNSClipViewAdditions::isSmoothScrolling(window.table));
}

TEST(QVNSTableViewAdditionsTest, findsTheColumnOfACellWidgetAndTheHeaderHookOnlyLogs)
{
    TestTableWindow window({"A", "B"}, TestTableCells(3, 2));
    auto *cell = new QWidget;
    // The table takes ownership of the widget, so the test doesn't delete it.
    window.table->setIndexWidget(window.model.index(1, 1), cell);
    QCoreApplication::processEvents();
    ZARNTableColumn *column = tableColumnForView(*window.table, cell);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->title, "B");
    // The window contains the table and isn't inside one of its cells, so it has no column.
    EXPECT_EQ(tableColumnForView(*window.table, &window.window), nullptr);

    // Must exist before the hook is called, so that its line is captured.
    TestLogCapture log;
    QVNSTableHeaderCellAdditions::QVdrawWithFrame();
    EXPECT_EQ(log.lines(), QStringList{"QVdrawWithFrame:inView:"});
}
