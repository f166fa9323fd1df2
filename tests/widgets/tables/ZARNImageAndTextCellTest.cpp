// The image-and-text cell in a real table on the offscreen platform: where the image box sits,
// how images of other sizes fill it, and where editing starts.

#include "widgets/tables/ZARNImageAndTextCell.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks where an image-and-text cell puts its image, title and editor, first by calling its
// rectangle functions and then by painting a real table and reading pixels. The table fixture
// renders its viewport onto a white canvas, and sampled points are offsets from a cell's top left
// corner. Plain red squares show which pixels the image reaches, while a two-coloured one shows
// which way up it is drawn.
QImage cellSquare(int side, const QColor &color)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A table of one column whose rows are `rowHeight` high, "Groceries" in row 0 with `image` as its
// decoration and "Rent" in row 1 without one.
struct CellTable
{
    // Declared before the table so that it is destroyed after the view that uses it.
    QStandardItemModel model{2, 1};
    QTableView table;
    // Owned by the table as its parent, because setItemDelegate() takes no ownership. It must stay
    // declared after the table, whose address it is built with.
    ZARNImageAndTextCell *cell;

    CellTable(int rowHeight, const QImage &image) : cell(new ZARNImageAndTextCell(20, &table))
    {
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Groceries")));
        model.item(0, 0)->setData(image, Qt::DecorationRole);
        model.setItem(1, 0, new QStandardItem(QStringLiteral("Rent")));
        table.setObjectName(QStringLiteral("categories"));
        table.setModel(&model);
        table.setItemDelegate(cell);
        // Grid lines would take a pixel from each cell, and the sampled offsets count on the full
        // row height.
        table.setShowGrid(false);
        table.verticalHeader()->hide();
        table.horizontalHeader()->hide();
        // The style's own minimum may exceed the wanted row height and would then win over it.
        table.verticalHeader()->setMinimumSectionSize(1);
        table.verticalHeader()->setDefaultSectionSize(rowHeight);
        table.setColumnWidth(0, 160);
        table.resize(200, 120);
        table.show();
    }
    QRect cellRect(int row) const { return table.visualRect(model.index(row, 0)); }
    QImage rendered()
    {
        QImage canvas(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        // Rendering the viewport rather than the table keeps canvas coordinates equal to those
        // visualRect() gives.
        table.viewport()->render(&canvas);
        return canvas;
    }
};

} // namespace

TEST(ZARNImageAndTextCell, BoxSitsTwoPointsInAndCentredRoundedUp)
{
    ZARNImageAndTextCell cell(20);
    EXPECT_EQ(cell.imageSize(), QSizeF(16, 16));
    EXPECT_EQ(cell.imageToTextPadding(), 3);
    const QList<QImage> image{cellSquare(16, Qt::red)};
    // At height 20 the image's top is 40 + (20 − 16) / 2 = 42; at 19 the margin of 1.5 is rounded
    // up to 2 and gives 42 again. The title starts at 12 + 16 + 3 = 31 and runs to the right edge
    // at 130, so it is 99 wide.
    for (const double height : {20.0, 19.0}) {
        const QRectF bounds(10, 40, 120, height);
        EXPECT_EQ(cell.imageRectForBounds(bounds, image), QRectF(12, 42, 16, 16)) << height;
        EXPECT_EQ(cell.titleRectForBounds(bounds, image), QRectF(31, 42, 99, height - 4));
        // Without an image no room is reserved: the image rectangle is null and the title gets the
        // whole bounds.
        EXPECT_EQ(cell.imageRectForBounds(bounds, {}), QRectF());
        EXPECT_EQ(cell.titleRectForBounds(bounds, {}), bounds);
    }
}

TEST(ZARNImageAndTextCell, ImagesAreFittedIntoTheBoxUpAndDown)
{
    struct Case
    {
        int side;
        ZARNImageScaling scaling;
        QRectF drawn;
    };
    const QRectF bounds(0, 0, 100, 20);
    // Each case expects the full box, so even an 8-point image is enlarged to 16, whatever the
    // scaling mode.
    const Case cases[] = {
        {32, ZARNImageScaling::proportionallyDown, {2, 2, 16, 16}},
        {8, ZARNImageScaling::proportionallyDown, {2, 2, 16, 16}},
        {8, ZARNImageScaling::axesIndependently, {2, 2, 16, 16}},
        {8, ZARNImageScaling::none, {2, 2, 16, 16}},
    };
    for (const Case &c : cases) {
        ZARNImageAndTextCell cell(20);
        cell.setImageScaling(c.scaling);
        EXPECT_EQ(cell.imageDestinationRect(bounds, {cellSquare(c.side, Qt::red)}), c.drawn) << c.side;
    }
    ZARNImageAndTextCell wide(20);
    // 32 by 16 is halved to fit the 16-point box, leaving 8 points of height to share: top = 2 +
    // (16 − 8) / 2 = 6.
    EXPECT_EQ(wide.imageDestinationRect(bounds, {QImage(32, 16, QImage::Format_ARGB32_Premultiplied)}),
              QRectF(2, 6, 16, 8))
        << "a wide image keeps its aspect ratio, centred on whole points";

    for (const int side : {32, 8}) {
        CellTable t(20, cellSquare(side, Qt::red));
        const QImage canvas = t.rendered();
        const QPoint origin = t.cellRect(0).topLeft();
        // The box covers pixels 2 to 17 on both axes, so these are its first corner, its last
        // corner and a point inside; the points below lie one pixel beyond each side.
        for (const QPoint &inBox : {QPoint(2, 2), QPoint(17, 17), QPoint(9, 9)})
            EXPECT_EQ(canvas.pixelColor(origin + inBox), QColor(Qt::red)) << side;
        for (const QPoint &outside : {QPoint(1, 9), QPoint(18, 9), QPoint(9, 1), QPoint(9, 18)})
            EXPECT_NE(canvas.pixelColor(origin + outside), QColor(Qt::red)) << side;
    }
}

TEST(ZARNImageAndTextCell, ImagesAreDrawnUpright)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, Qt::red);
    CellTable t(20, image);
    const QImage canvas = t.rendered();
    // The image is as large as the box, so its rows map one to one: row 1 is in the red half (0 to
    // 7) and row 14 in the blue.
    const QPoint box = t.cellRect(0).topLeft() + QPoint(2, 2);
    EXPECT_EQ(canvas.pixelColor(box + QPoint(8, 1)), QColor(Qt::red)) << "the top stays on top";
    EXPECT_EQ(canvas.pixelColor(box + QPoint(8, 14)), QColor(Qt::blue));
}

TEST(ZARNImageAndTextCell, EditingStartsPastTheImageAndThePadding)
{
    // Where an editor starts in the row without an image, and in the row with a 32-point one.
    const auto editorLeft = [](int row) {
        CellTable t(24, cellSquare(32, Qt::red));
        t.table.edit(t.model.index(row, 0));
        const auto *editor = t.table.viewport()->findChild<QLineEdit *>();
        EXPECT_NE(editor, nullptr);
        // Measured before the lambda returns, since the table and its editor are destroyed there.
        // If no editor opened both times, −1 on each side still fails the comparison below.
        return editor ? editor->geometry().left() - t.cellRect(row).left() : -1;
    };
    EXPECT_EQ(editorLeft(0), editorLeft(1) + 32);

    const ZARNImageAndTextCell cell(24);
    // Editing is inset by the image's own width and the padding, 32 + 3 = 35, not by the width of
    // the scaled box. Without an image only the 3 remain, which is the difference of 32 seen
    // above.
    EXPECT_EQ(cell.editingRectForBounds(QRectF(0, 0, 100, 24), {cellSquare(32, Qt::red)}).left(), 35);
    EXPECT_EQ(cell.editingRectForBounds(QRectF(0, 0, 100, 24), {}).left(), 3)
        << "without an image editing starts the padding in";
}
