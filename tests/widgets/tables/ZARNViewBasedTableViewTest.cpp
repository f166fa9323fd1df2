// The table delegate proxy and the view-based table: calls forwarded to the target as the target
// answers them, cell widgets asked only through the proxy and again when rows come, rows and the
// selection drawn the standard way; and the attachment cell's centred baseline.

#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/tables/ZARNTableViewDelegateProxy.h"
#include "widgets/buttons/ZARNTextAttachmentCell.h"

#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTextFormat>
#include <gtest/gtest.h>

namespace {

// Gives a label for the "name" column and nothing for the others; answers Return only.
struct CellTarget : ZARNTableViewDelegateProxyTarget
{
    // Counts each question, including those answered with no widget, so that 0 proves that a table
    // never asked.
    int asked = 0;
    int returns = 0;

    QWidget *viewBasedTableView(ZARNTableView *, const ZARNTableColumn &column, qint64 row) override
    {
        ++asked;
        // A null answer leaves the cell to be drawn by the table itself.
        if (column.identifier != QLatin1String("name"))
            return nullptr;
        // The label has no parent, so whoever asked has to take it over. Its object name carries
        // the row, which lets a test tell which row it was made for: row 4 gives "cell4".
        auto *label = new QLabel(QStringLiteral("cell %1").arg(row));
        label->setObjectName(QStringLiteral("cell%1").arg(row));
        return label;
    }
    // An answer of true marks the key as handled. The target does not override the other
    // questions, and the proxy tests use that.
    std::optional<bool> tableViewReturnKey(ZARNTableView *) override
    {
        ++returns;
        return true;
    }
};

void fillViewBasedModel(QStandardItemModel &model, int rows)
{
    // The columns have to exist before their headers are set, because QStandardItemModel refuses
    // header data for a section it does not have. The identifier role is what the targets compare
    // with "name".
    model.setColumnCount(2);
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("name"), ZARNTableColumn::identifierRole);
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("amount"), ZARNTableColumn::identifierRole);
    for (int row = 0; row < rows; ++row)
        model.appendRow(
            {new QStandardItem(QStringLiteral("n%1").arg(row)), new QStandardItem(QStringLiteral("1"))});
}

} // namespace

TEST(ZARNTableViewDelegateProxy, ForwardsWhatTheTargetAnswersAndNothingElse)
{
    ZARNTableViewDelegateProxy proxy;
    ZARNTableView table;
    // A proxy without a target gives no answer, which is not the same as answering false.
    EXPECT_EQ(proxy.tableViewReturnKey(&table), std::nullopt) << "no target";
    CellTarget target;
    proxy.setTarget(&target);
    EXPECT_EQ(proxy.target(), &target);
    EXPECT_EQ(proxy.tableViewReturnKey(&table), true);
    EXPECT_EQ(target.returns, 1);
    // CellTarget does not override this call, so the proxy has to pass on "no answer" and must not
    // turn it into a yes or a no.
    EXPECT_EQ(proxy.tableViewDeleteBackward(&table), std::nullopt) << "the target does not answer it";
    QMimeData pasteboard;
    EXPECT_FALSE(proxy.addDataToPasteboard(pasteboard, &table));
    // The column is made by hand and belongs to no table; the target looks at its identifier and
    // nothing else.
    ZARNTableColumn name;
    name.identifier = QStringLiteral("name");
    // The label comes back without a parent, and the unique pointer deletes it at the end of the
    // test.
    std::unique_ptr<QWidget> cell(proxy.tableViewViewForTableColumn(&table, name, 4));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->objectName(), "cell4");
}

TEST(ZARNViewBasedTableView, AsksTheProxyForCellWidgetsAndDrawsTheStandardWay)
{
    CellTarget target;
    ZARNTableViewDelegateProxy proxy;
    proxy.setTarget(&target);
    QStandardItemModel model;
    fillViewBasedModel(model, 3);

    // A table whose delegate is the target itself is never asked for cells.
    ZARNViewBasedTableView plain;
    plain.setDelegate(&target);
    plain.setModel(&model);
    EXPECT_EQ(target.asked, 0);
    // Both tables share the target and the model. Detaching this one makes sure that the later
    // calls to the target come through the proxy.
    plain.setDelegate(nullptr);

    ZARNViewBasedTableView table;
    table.setDelegate(&proxy);
    table.setModel(&model);
    table.resize(300, 200);
    table.show();
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(table.indexWidget(model.index(row, 0)), nullptr) << row;
        EXPECT_EQ(table.indexWidget(model.index(row, 1)), nullptr) << "drawn as a standard cell";
    }
    model.appendRow({new QStandardItem(QStringLiteral("n3")), new QStandardItem(QStringLiteral("2"))});
    // The widget for the new row may arrive on a later turn of the event loop, so the test waits
    // for it and does not look just once.
    QTRY_VERIFY(table.indexWidget(model.index(3, 0)) != nullptr);
    EXPECT_EQ(table.indexWidget(model.index(3, 0))->objectName(), "cell3");

    // The key passes from the table to the proxy and on to the target, whose count was still 0.
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(target.returns, 1) << "keys still reach the delegate";

    table.selectRow(1);
    // The second column is used because the label covers the first, and the highlight is painted
    // by the table itself.
    const QRect cell = table.visualRect(model.index(1, 1));
    const QImage drawn = table.viewport()->grab().toImage();
    // The point lies a quarter of the cell's width to the right of its centre, away from the short
    // text at the left, so that it hits background and not a digit.
    const QColor pixel = drawn.pixelColor(cell.center() + QPoint(cell.width() / 4, 0));
    const QColor active = table.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inactive = table.palette().color(QPalette::Inactive, QPalette::Highlight);
    // The test does not make its window active, so the highlight may come from either colour
    // group.
    EXPECT_TRUE(pixel == active || pixel == inactive) << qPrintable(pixel.name());
}

namespace {

// Gives an empty see-through widget for the "name" column, as a table's borderless text fields are.
struct SeeThroughTarget : ZARNTableViewDelegateProxyTarget
{
    QWidget *viewBasedTableView(ZARNTableView *, const ZARNTableColumn &column, qint64) override
    {
        // A plain child widget paints no background of its own, so whatever the table draws
        // beneath it stays visible.
        return column.identifier == QLatin1String("name") ? new QWidget : nullptr;
    }
};

// The pixels of `rect` in `image` dark enough to be text.
int darkPixels(const QImage &image, const QRect &rect)
{
    // Two pixels are left out on each side, which keeps grid lines from counting as text. QRect's
    // bottom and right are inclusive: with top 0 and height 30 the bottom is 29, and the loop
    // reads rows 2 to 27.
    int dark = 0;
    for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
        for (int x = rect.left() + 2; x < rect.right() - 1; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

TEST(ZARNViewBasedTableView, ACellShowingAWidgetLeavesItsTextToTheWidget)
{
    // A see-through widget over a cell would show the model's text drawn under it, twice over
    // once the widget draws its own.
    SeeThroughTarget target;
    ZARNTableViewDelegateProxy proxy;
    proxy.setTarget(&target);
    QStandardItemModel model;
    model.setColumnCount(2);
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("name"), ZARNTableColumn::identifierRole);
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("amount"), ZARNTableColumn::identifierRole);
    // Both cells hold the same text, so the widget over the first is what makes the difference
    // between them.
    model.appendRow(
        {new QStandardItem(QStringLiteral("WWWWWWWW")), new QStandardItem(QStringLiteral("WWWWWWWW"))});
    ZARNViewBasedTableView table;
    table.setDelegate(&proxy);
    table.setModel(&model);
    // Two columns of 120 fit into the 300 of the table, so both cells can be seen in the grabbed
    // image.
    table.setColumnWidth(0, 120);
    table.setColumnWidth(1, 120);
    table.resize(300, 120);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Without this check a missing widget would show up as a confusing count of dark pixels.
    ASSERT_NE(table.indexWidget(model.index(0, 0)), nullptr);
    const QImage image = table.viewport()->grab().toImage();
    EXPECT_EQ(darkPixels(image, table.visualRect(model.index(0, 0))), 0);
    // This is the control: it shows that text does get drawn and counted, so the 0 above is not
    // just the result of an empty image.
    EXPECT_GT(darkPixels(image, table.visualRect(model.index(0, 1))), 0)
        << "a cell without a widget shows its text";
}

TEST(ZARNTextAttachmentCell, CentringOverridesTheBaselineOffset)
{
    ZARNTextAttachmentCell cell;
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(0, 0));
    // A negative y moves the image down: with the rectangle's top at 10, an offset of -3 puts it
    // at 13.
    cell.zarnSetCellBaselineOffset(QPointF(0, -3));
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(0, -3));

    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QTextCharFormat format;
    // The cell finds its image in this property of the character format, not through a setter.
    format.setProperty(TLMTextAttachmentCell::imageProperty, red);
    // Draws the cell on a fresh white canvas and returns the first red row in column 11, which
    // lies inside the image's 10 to 13. The result is -1 if nothing red was drawn. The painter has
    // to end before the pixels are read.
    const auto drawnTop = [&] {
        QImage canvas(30, 30, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        cell.drawObject(&painter, QRectF(10, 10, 4, 4), nullptr, 0, format);
        painter.end();
        for (int y = 0; y < 30; ++y)
            if (canvas.pixelColor(11, y) == QColor(Qt::red))
                return y;
        return -1;
    };
    EXPECT_EQ(drawnTop(), 13) << "three points lower";
    cell.zarnSetCenterCellBaselineOffset(true);
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(0, 0));
    // The image is as tall as its rectangle, 4 each, so centring leaves it at the top edge, 10.
    EXPECT_EQ(drawnTop(), 10);
    cell.zarnSetCenterCellBaselineOffset(false);
    // Centring hides the stored offset and does not overwrite it, so switching it off brings back
    // -3 without setting it again.
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(0, -3)) << "the offset was kept";
}
