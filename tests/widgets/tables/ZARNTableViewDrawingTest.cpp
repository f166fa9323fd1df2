// The kit table's own drawing, rendered offscreen and read pixel by pixel: the selection by
// highlight style, active and inactive, its text, alternating rows, the program's highlight
// pictures and drop marks.

#include "widgets/TestTableWindow.h"
#include "platform/QVUserDefaults.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "widgets/tables/ZARNRowDrawing.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The selection's base colour is hue 0.6, saturation 0.8, brightness 0.7 while it lives.
struct DrawnBaseColor
{
    // The colours used for drawing are derived from the base colour at refreshColors, so the base
    // is set first and the refresh follows, here and in the destructor. The destructor goes back
    // to the user default, so later tests do not inherit this colour.
    DrawnBaseColor()
    {
        ZARNTableDefaultHighlight::setColor(
            ZARNNSColorAdditions::rgbaColorWithColor(QColor::fromHsvF(0.6f, 0.8f, 0.7f)));
        ZARNNSTableViewSelectionColorAdditions::refreshColors();
    }
    ~DrawnBaseColor()
    {
        ZARNTableDefaultHighlight::useUserDefaultColor();
        ZARNNSTableViewSelectionColorAdditions::refreshColors();
    }
};

// These expected values are written out and not asked of the kit. The outline keeps the base's hue
// and saturation and takes 0.8 of its brightness: 0.7 × 0.8 = 0.56. The inactive pair has the same
// two brightnesses without saturation.
const QColor outlineColor = QColor::fromHsvF(0.6f, 0.8f, 0.56f).toRgb();
const QColor gradientStart = QColor::fromHsvF(0.6f, 0.5f, 0.9f).toRgb();
const QColor gradientEnd = QColor::fromHsvF(0.6f, 0.75f, 0.65f).toRgb();
const QColor inactiveFill = QColor::fromRgbF(0.7f, 0.7f, 0.7f);
const QColor inactiveOutline = QColor::fromRgbF(0.56f, 0.56f, 0.56f);

::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance = 2)
{
    // Channels run from 0 to 255, and the default tolerance of 2 absorbs rounding between float
    // and 8-bit colours. Alpha is not compared.
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance &&
                       std::abs(actual.green() - expected.green()) <= tolerance &&
                       std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // t = 0 gives a and t = 1 gives b. The same sum serves for a point on a gradient and for b
    // painted over a at opacity t: a channel of 0 over white at 0.9 comes out as 0.1, about 26 of
    // 255.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The box of the white text pixels in `area`; empty when there are none.
QRect whiteInk(const QImage &image, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::min({pixel.red(), pixel.green(), pixel.blue()}) >= 220)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool hasDarkPixel(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The brightest channel must stay under 90, so the selection's blue outline, whose
            // brightest channel is 0.56 of 255 or about 143, does not count as dark.
            if (std::max({pixel.red(), pixel.green(), pixel.blue()}) < 90)
                return true;
        }
    return false;
}

// A kit table of three columns in a 420 × 260 window, beside a text field.
struct DrawnTable
{
    // Declared first, so the colour is set before the table is built and given back after it is
    // destroyed; members are destroyed in reverse order.
    DrawnBaseColor base;
    TestTableWindow form;
    QLineEdit *field;
    ZARNTableView *table;

    explicit DrawnTable(int rows = 6)
        : form({QStringLiteral("Payee"), QStringLiteral("Memo"), QStringLiteral("Amount")},
               TestTableCells(rows), QSize(420, 260))
    {
        field = new QLineEdit(&form.window);
        form.window.layout()->addWidget(field);
        // A child that joins a window already on show stays hidden until it is shown, and a hidden
        // field could not take the focus.
        field->show();
        table = form.table;
    }

    void select(std::initializer_list<int> rows)
    {
        // Rows from an earlier call are dropped first, then each Select adds to the selection. The
        // Rows flag widens the index in column 0 to its whole row.
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(form.model.index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void focus()
    {
        QApplication::setActiveWindow(&form.window);
        table->setFocus();
    }
    QImage render() const
    {
        // Only the viewport is rendered, so the image has no header and its pixels share the
        // coordinates of rectOfRow and visualRect.
        QImage image(table->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        table->viewport()->render(&image);
        return image;
    }
    QRect row(int row) const { return table->rectOfRow(row).toRect(); }
    // The first column's cell of a row, as Qt lays it out.
    QRect cell(int row, int column = 0) const { return table->visualRect(form.model.index(row, column)); }
    // A point right of every column: only the kit's drawing reaches it.
    int blankX() const { return table->viewport()->width() - 40; }
};

} // namespace

TEST(ZARNTableViewDrawing, DefaultStyleInTheFocusedTableIsAGradientWithAnOutlineAndBoldShadowedWhiteText)
{
    DrawnTable drawn;
    ASSERT_EQ(drawn.table->highlightStyle(), 81u);
    drawn.select({1});
    drawn.focus();
    ASSERT_TRUE(ZARNNSTableViewSelectionColorAdditions::selectionShouldDrawActive(drawn.table));
    const QImage image = drawn.render();
    const QRect row = drawn.row(1);
    const int x = drawn.blankX(), last = row.bottom() - 1; // the grid line below is not the selection's
    EXPECT_TRUE(colorNear(image.pixelColor(x, row.top()), outlineColor)) << "top";
    EXPECT_TRUE(colorNear(image.pixelColor(x, last), outlineColor)) << "bottom";
    EXPECT_TRUE(colorNear(image.pixelColor(0, row.center().y()), outlineColor)) << "left";
    EXPECT_TRUE(colorNear(image.pixelColor(row.right(), row.center().y()), outlineColor)) << "right";
    for (int y = row.top() + 1; y < last; y += 3) {
        // Samples lie at pixel centres, and the grid line is left out of the height. In a row 21
        // high the first sample, one pixel below the top, has t = 1.5 / 20 = 0.075.
        const double t = (y + 0.5 - row.top()) / (row.height() - 1);
        EXPECT_TRUE(colorNear(image.pixelColor(x, y), mix(gradientStart, gradientEnd, t), 3))
            << "gradient at " << y;
    }

    const QRect bold = whiteInk(image, drawn.cell(1));
    ASSERT_FALSE(bold.isEmpty()) << "white text";
    EXPECT_TRUE(hasDarkPixel(image, drawn.cell(1))) << "its shadow";
    EXPECT_TRUE(hasDarkPixel(image, drawn.cell(0))) << "unselected text stays dark";

    drawn.table->setHighlightStyle(81 & ~ZARNTableDefaultHighlight::boldWhiteShadowedText);
    const QImage plain = drawn.render();
    const QRect regular = whiteInk(plain, drawn.cell(1));
    ASSERT_FALSE(regular.isEmpty()) << "still white without the bold bit";
    EXPECT_GT(bold.width(), regular.width()) << "bold text is wider";
    EXPECT_FALSE(hasDarkPixel(plain, drawn.cell(1))) << "and has no shadow without the bit";
}

TEST(ZARNTableViewDrawing, WithoutActiveFocusTheSelectionIsFlatGreyWithAGreyOutline)
{
    DrawnTable drawn;
    drawn.select({2});
    drawn.focus();
    // The focus moves within the same window, so the window stays active and only the table's lack
    // of focus is tested.
    drawn.field->setFocus();
    ASSERT_FALSE(ZARNNSTableViewSelectionColorAdditions::selectionShouldDrawActive(drawn.table));
    const QImage image = drawn.render();
    const QRect row = drawn.row(2);
    const int x = drawn.blankX();
    EXPECT_TRUE(colorNear(image.pixelColor(x, row.top()), inactiveOutline, 1));
    EXPECT_TRUE(colorNear(image.pixelColor(x, row.top() + 2), inactiveFill, 1));
    EXPECT_TRUE(colorNear(image.pixelColor(x, row.bottom() - 3), inactiveFill, 1)) << "flat, no gradient";
    EXPECT_FALSE(whiteInk(image, drawn.cell(2)).isEmpty()) << "the text stays white";
}

TEST(ZARNTableViewDrawing, TheSelectionShowsActiveOnlyWithFocusInTheActiveWindowWhileEnabled)
{
    DrawnTable drawn;
    using ZARNNSTableViewSelectionColorAdditions::selectionShouldDrawActive;
    drawn.focus();
    EXPECT_TRUE(selectionShouldDrawActive(drawn.table));
    ASSERT_TRUE(drawn.table->editColumn(0, 1));
    EXPECT_TRUE(selectionShouldDrawActive(drawn.table)) << "an editor open in the table";
    drawn.field->setFocus();
    EXPECT_FALSE(selectionShouldDrawActive(drawn.table)) << "focus elsewhere in the window";
    drawn.table->setFocus();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(selectionShouldDrawActive(drawn.table)) << "another window active";
    // The table is made active again first, so the last answer depends on the disabling alone.
    drawn.focus();
    drawn.table->setEnabled(false);
    EXPECT_FALSE(selectionShouldDrawActive(drawn.table)) << "disabled";
}

TEST(ZARNTableViewDrawing, RoundedCornersStyleRoundsTheSelectionAndInsetsTheOuterColumnsText)
{
    DrawnTable drawn;
    // Right-aligned text ends near the cell's right edge, so the last column's inset can be read
    // from where its text ends.
    drawn.form.model.rightAlignedColumns = {2};
    drawn.select({1});
    drawn.focus();
    const QImage square = drawn.render();
    drawn.table->setHighlightStyle(84);
    const QImage rounded = drawn.render();
    const QRect row = drawn.row(1);

    const QColor corner = rounded.pixelColor(0, row.top());
    EXPECT_GE(std::min({corner.red(), corner.green(), corner.blue()}), 200) << "the corner is left out";
    EXPECT_TRUE(colorNear(square.pixelColor(0, row.top()), outlineColor)) << "the rectangle fills it";
    // The radius is 0.2 of the height without the grid line, rounded up: a row 21 high gives 0.2 ×
    // 20 = 4. Two pixels further on, the top edge is straight.
    const int radius = int(std::ceil(0.2 * (row.height() - 1)));
    EXPECT_TRUE(colorNear(rounded.pixelColor(radius + 2, row.top()), outlineColor))
        << "the top edge past the corner";
    EXPECT_TRUE(colorNear(rounded.pixelColor(drawn.blankX(), row.top()), outlineColor));

    // An eighth of the cell's height, cut to whole pixels: a cell 20 high gives 2.5 and so 2. The
    // check that follows rules out 0, with which unmoved text would pass.
    const int inset = int(std::trunc(drawn.cell(1).height() * 0.125));
    ASSERT_GT(inset, 0);
    // The text's middle band: the background shows white in the rounded corners.
    const auto text = [&](int column) {
        return drawn.cell(1, column).adjusted(0, radius + 1, 0, -radius - 1);
    };
    EXPECT_EQ(whiteInk(rounded, text(0)).left() - whiteInk(square, text(0)).left(), inset)
        << "the first column's text moves right";
    EXPECT_EQ(whiteInk(square, text(2)).right() - whiteInk(rounded, text(2)).right(), inset)
        << "the last column's right-aligned text moves left";
    EXPECT_EQ(whiteInk(rounded, text(1)), whiteInk(square, text(1))) << "a middle column stays";
}

TEST(ZARNTableViewDrawing, TheUserDefaultColourTakesThePlaceOfTheAccentColour)
{
    DrawnTable drawn;
    // Drops the fixed colour that DrawnBaseColor set, so that the user default can take effect.
    ZARNTableDefaultHighlight::useUserDefaultColor();
    QVUserDefaults::setObject(QStringLiteral("tableHighlightColor"), QStringLiteral("0.8,0.2,0.1,1"));
    ZARNNSTableViewSelectionColorAdditions::refreshColors();
    // The refresh has already read the default, so it can be removed before the drawing; left
    // behind, it would reach later tests.
    QVUserDefaults::removeObject(QStringLiteral("tableHighlightColor"));
    drawn.select({1});
    drawn.focus();
    const QImage image = drawn.render();
    float hue = 0, saturation = 0, brightness = 0;
    // The same colour as in the default's text, turned into HSV so that the outline's brightness
    // can be scaled: 0.8 × 0.8 = 0.64.
    QColor::fromRgbF(0.8f, 0.2f, 0.1f).getHsvF(&hue, &saturation, &brightness);
    const QColor outline = QColor::fromHsvF(hue, saturation, brightness * 0.8f).toRgb();
    EXPECT_TRUE(colorNear(image.pixelColor(drawn.blankX(), drawn.row(1).top()), outline));
}

TEST(ZARNTableViewDrawing, WithoutTheKitBitQtDrawsTheSelectionInTheHighlightColourWithWhiteText)
{
    DrawnTable drawn;
    drawn.table->setHighlightStyle(ZARNTableDefaultHighlight::boldWhiteShadowedText);
    drawn.select({1});
    drawn.focus();
    const QImage image = drawn.render();
    const QRect cell = drawn.cell(1, 1);
    EXPECT_TRUE(colorNear(image.pixelColor(cell.right() - 3, cell.center().y()),
                          QColor::fromHsvF(0.6f, 0.8f, 0.7f).toRgb()))
        << "the kit's highlight colour in place of the palette's";
    EXPECT_FALSE(whiteInk(image, cell).isEmpty());
    EXPECT_EQ(image.pixelColor(drawn.blankX(), drawn.row(1).center().y()), QColor(Qt::white))
        << "beyond the cells nothing of the kit";
}

TEST(ZARNTableViewDrawing, AlternatingRowsAreTheKitsBandsAlsoBelowTheLastRow)
{
    DrawnTable drawn(4);
    const QColor even(250, 240, 230), odd(200, 230, 200);
    drawn.table->setAlternatingRowColors(true);
    drawn.table->setAlternatingRowBackgroundColors({even, odd});
    const QImage image = drawn.render();
    const int inCell = drawn.cell(0).right() - 5;
    for (int row = 0; row < 4; ++row) {
        const int y = drawn.row(row).center().y();
        EXPECT_EQ(image.pixelColor(inCell, y), row % 2 ? odd : even) << "row " << row << " in a cell";
        EXPECT_EQ(image.pixelColor(drawn.blankX(), y), row % 2 ? odd : even)
            << "row " << row << " beyond the cells";
    }
    const QRect last = drawn.row(3);
    for (int band = 0; band < 3; ++band) {
        // The middle of each band below the rows. With the last row 21 high and ending at 83, band
        // 0 is sampled at 83 + 1 + 0 + 10 = 94. It follows row 3, so it counts as row 4 and takes
        // the even colour.
        const int y = last.bottom() + 1 + band * last.height() + last.height() / 2;
        EXPECT_EQ(image.pixelColor(drawn.blankX(), y), band % 2 ? odd : even)
            << "band " << band << " below the rows";
    }
}

TEST(ZARNRowDrawing, BandsAboveRowZeroStartWithTheSecondColourAndBelowContinueTheParity)
{
    ZARNRowDrawing::BandLayout layout;
    // The clip runs from -50 to 70 while the three rows fill 0 to 63, so bands are needed on both
    // sides of them.
    layout.clip = QRectF(0, -50, 100, 120);
    layout.rowHeight = 20;
    layout.intercellSpacing = 1;
    layout.numberOfRows = 3;
    layout.firstRowInClip = 0;
    layout.lastRowInClip = 2;
    layout.rectOfRow = [](int row) { return QRectF(0, row * 21, 100, 21); };
    layout.lastRowRect = layout.rectOfRow(2);
    struct Expected
    {
        double top, height;
        bool odd;
    };
    // Bands come out upwards from row 0 first, then for the rows, then downwards. Above, the step
    // is the bare row height of 20, and the third band, -60 to -40, is the one that covers -50.
    // Below, the step is 20 + 1 = 21, and one band down to 84 covers 70.
    const Expected expected[] = {{-20, 20, true}, {-40, 20, false}, {-60, 20, true}, {0, 21, false},
                                 {21, 21, true},  {42, 21, false},  {63, 21, true}};
    const auto bands = ZARNRowDrawing::alternatingBands(layout);
    ASSERT_EQ(bands.size(), std::size(expected));
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].rect, QRectF(0, expected[i].top, 100, expected[i].height)) << i;
        EXPECT_EQ(bands[i].odd, expected[i].odd) << i;
    }

    layout.numberOfRows = 0; // an empty table is all bands from the top
    // Here -1 stands for no row in the clip. lastRowRect still holds the old third row and has no
    // effect: two bands of 21 from 0 cover the clip's 30.
    layout.firstRowInClip = layout.lastRowInClip = -1;
    layout.clip = QRectF(0, 0, 100, 30);
    const auto empty = ZARNRowDrawing::alternatingBands(layout);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[1].rect, QRectF(0, 21, 100, 21));
    EXPECT_TRUE(empty[1].odd);
}

TEST(ZARNRowDrawing, OnlySelectedRowsNearTheClipAreHighlighted)
{
    DrawnTable drawn(40);
    drawn.table->selectAll();
    const QRect third = drawn.row(3);
    // The clip begins inside row 3 and reaches into row 5. With rows 21 high it spans 65 to 107,
    // and row 5 begins at 105. Row 2 is returned as well, so the result goes one row above what
    // the clip touches.
    const QRect clip(0, third.top() + 2, 100, 2 * third.height());
    EXPECT_EQ(ZARNRowDrawing::selectedRowsNearClip(*drawn.table, clip), (std::vector<int>{2, 3, 4, 5}));
    drawn.select({0, 4, 9});
    EXPECT_EQ(ZARNRowDrawing::selectedRowsNearClip(*drawn.table, clip), (std::vector<int>{4}));

    DrawnTable few(2);
    few.table->selectAll();
    EXPECT_TRUE(
        ZARNRowDrawing::selectedRowsNearClip(*few.table, QRect(0, few.row(1).bottom() + 10, 100, 20)).empty())
        << "a clip below every row";
}

TEST(ZARNTableViewDrawing, TheDelegatesPictureStandsForTheSelectionAndItsAbsenceDrawsTheStandardWay)
{
    DrawnTable drawn;
    // The picture is only 8 pixels square, yet the samples far to the right are magenta too: it
    // has to cover the whole row.
    QImage magenta(8, 8, QImage::Format_ARGB32_Premultiplied);
    magenta.fill(Qt::magenta);
    drawn.form.delegate.highlightImage = [&](qint64 row) { return row == 1 ? magenta : QImage(); };
    drawn.select({1, 2});
    drawn.focus();
    QImage image = drawn.render();
    EXPECT_EQ(image.pixelColor(drawn.blankX(), drawn.row(1).top()), QColor(Qt::magenta))
        << "no outline over it";
    EXPECT_EQ(image.pixelColor(drawn.blankX(), drawn.row(1).center().y()), QColor(Qt::magenta));
    EXPECT_TRUE(colorNear(image.pixelColor(drawn.blankX(), drawn.row(2).top()), outlineColor))
        << "other rows as ever";
    EXPECT_TRUE(drawn.form.delegate.drawnRects.contains(drawn.table->viewport()->rect()))
        << "told before drawing";

    ZARNTableViewDelegate plain;
    // A delegate that overrides nothing supplies no picture, so row 1 goes back to the standard
    // drawing.
    drawn.table->setDelegate(&plain);
    image = drawn.render();
    EXPECT_TRUE(colorNear(image.pixelColor(drawn.blankX(), drawn.row(1).top()), outlineColor));
    // plain is declared after drawn and so destroyed before it; the table must let go of it first.
    drawn.table->setDelegate(nullptr);
}

namespace {

// Drags the model's own data over the table's viewport to `point`.
void dragOver(ZARNTableView *table, QPoint point)
{
    QMimeData data;
    // The format name is the one Qt's item models use for their own data. The payload can stay
    // empty because these tests end the drag with a leave and never drop.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
}

void leave(ZARNTableView *table)
{
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(table->viewport(), &leave);
}

} // namespace

TEST(ZARNTableViewDrawing, ADropOnTheWholeTableFramesTheVisibleArea)
{
    DrawnTable drawn(3);
    drawn.form.model.dragsAndDrops = true;
    drawn.table->setDragDropMode(QAbstractItemView::DropOnly);
    drawn.focus();
    // Thirty pixels below the last row there is no row to hit, so the whole table becomes the
    // target.
    dragOver(drawn.table, QPoint(200, drawn.row(2).bottom() + 30));
    const QImage image = drawn.render();
    leave(drawn.table);
    const QColor framed = mix(QColor(Qt::white), outlineColor, 0.9);
    const int middle = image.height() / 2, right = image.width() - 1;
    for (const QPoint point : {QPoint(0, middle), QPoint(1, middle), QPoint(right, middle), QPoint(200, 0),
                               QPoint(200, image.height() - 2)})
        EXPECT_TRUE(colorNear(image.pixelColor(point), framed)) << point.x() << "," << point.y();
    EXPECT_EQ(image.pixelColor(2, middle), QColor(Qt::white)) << "two points wide";
    EXPECT_EQ(drawn.render().pixelColor(0, middle), QColor(Qt::white)) << "gone once the drag leaves";
}

TEST(ZARNTableViewDrawing, ADropAfterTheLastRowDrawsTheInsertionLineAtItsBottom)
{
    DrawnTable drawn(3);
    drawn.form.model.dragsAndDrops = true;
    drawn.table->setDragDropMode(QAbstractItemView::DropOnly);
    drawn.focus();
    const QRect last = drawn.row(2);
    // One pixel above the last row's bottom edge, the position counts as after the row and not on
    // it.
    dragOver(drawn.table, QPoint(200, last.bottom() - 1));
    const QImage image = drawn.render();
    leave(drawn.table);
    const int y = last.bottom(); // the bottom of the row's rect inset by one point
    // The line is two pixels thick: with the row's bottom at 62 it covers 61 and 62, and the
    // pixels at 60 and 63 are white. It is opaque, unlike the frame around the whole table.
    EXPECT_TRUE(colorNear(image.pixelColor(200, y - 1), outlineColor));
    EXPECT_TRUE(colorNear(image.pixelColor(200, y), outlineColor));
    EXPECT_EQ(image.pixelColor(200, y + 1), QColor(Qt::white)) << "the white line beneath";
    EXPECT_EQ(image.pixelColor(200, y - 2), QColor(Qt::white));
}

TEST(ZARNTableViewDrawing, ADropOntoARowFillsItFaintlyInsideARoundedOutline)
{
    DrawnTable drawn(3);
    drawn.form.model.dragsAndDrops = true;
    drawn.table->setDragDropMode(QAbstractItemView::DropOnly);
    drawn.focus();
    const QRect row = drawn.row(1);
    dragOver(drawn.table, row.center());
    const QImage image = drawn.render();
    leave(drawn.table);
    const QColor fill = mix(QColor(Qt::white), QColor::fromHsvF(0.6f, 0.8f, 0.7f).toRgb(), 0.15);
    EXPECT_TRUE(colorNear(image.pixelColor(drawn.blankX(), row.center().y()), fill))
        << "the fill colour at 0.15";
    // The outline straddles the edge of the fill: its upper pixel row lies over white and the next
    // one over the fill, so the same opacity gives two different colours.
    EXPECT_TRUE(
        colorNear(image.pixelColor(drawn.blankX(), row.top()), mix(QColor(Qt::white), outlineColor, 0.9)))
        << "the outline at 0.9 above the fill";
    EXPECT_TRUE(colorNear(image.pixelColor(drawn.blankX(), row.top() + 1), mix(fill, outlineColor, 0.9)))
        << "and over it: two points wide";
    const QColor corner = image.pixelColor(0, row.top());
    EXPECT_GE(std::min({corner.red(), corner.green(), corner.blue()}), 200) << "rounded at the corner";
}

namespace {

// startDrag is protected in Qt's item view; the using declaration lets the test call it.
struct DraggingTable : ZARNTableView
{
    using ZARNTableView::startDrag;
};

} // namespace

TEST(ZARNTableViewDrawing, ThePictureADragCarriesShowsTheRowsWithoutHighlightedText)
{
    DrawnBaseColor base;
    TestTableModel model({QStringLiteral("Payee")}, {{QStringLiteral("Grocer")}, {QStringLiteral("Bank")}});
    model.dragsAndDrops = true;
    DraggingTable table;
    table.setModel(&model);
    table.setDragEnabled(true);
    table.resize(200, 120);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.selectAll();
    QPixmap picture;
    // Starts as true, so the check below passes only if look has run and found the preparation
    // over.
    bool preparingDuringTheDrag = true;
    // A QDrag is a child of its source, so it can be found from the table while it exists.
    const auto look = [&] {
        if (const auto *drag = table.findChild<QDrag *>())
            picture = drag->pixmap();
        preparingDuringTheDrag = table.inDragPrep();
    };
    // Where the platform runs the drag in a loop of its own, look and end it from there.
    QTimer::singleShot(20, &table, [&] {
        look();
        // Escape ends a drag loop that would otherwise keep startDrag from returning.
        QTest::keyClick(&table, Qt::Key_Escape);
    });
    table.startDrag(Qt::CopyAction);
    // If startDrag came back before the timer fired, the picture is still missing and is taken
    // here.
    if (picture.isNull())
        look();
    EXPECT_FALSE(preparingDuringTheDrag);
    EXPECT_FALSE(table.inDragPrep());
    ASSERT_FALSE(picture.isNull());
    const QImage pixels = picture.toImage();
    bool dark = false, white = false;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor pixel = pixels.pixelColor(x, y);
            // Faint pixels are left out: a fully transparent one reads as black and would count as
            // dark text.
            if (pixel.alpha() < 200)
                continue;
            dark = dark || std::max({pixel.red(), pixel.green(), pixel.blue()}) < 90;
            white = white || std::min({pixel.red(), pixel.green(), pixel.blue()}) > 220;
        }
    EXPECT_TRUE(dark) << "the text in its own colour";
    EXPECT_FALSE(white) << "no white text";
}

TEST(ZARNRowDrawing, DrawingIsSkippedForAbsurdRects)
{
    const QRectF bounds(0, 0, 500, 400);
    struct Case
    {
        QRectF rect;
        bool drawn;
    };
    // The corner may be as low as -1000 but not -1001. The size limits fit the bounds plus 2000: a
    // width of 500 + 2000 = 2500 is drawn and 2501 is not, and 2401 is one more than 400 + 2000.
    const Case cases[] = {
        {{0, 0, 500, 400}, true},    {{-1000, -1000, 10, 10}, true}, {{-1001, 0, 10, 10}, false},
        {{0, -1001, 10, 10}, false}, {{0, 0, 2500, 10}, true},       {{0, 0, 2501, 10}, false},
        {{0, 0, 10, 2401}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZARNRowDrawing::canDrawRect(c.rect, bounds), c.drawn)
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
}

TEST(ZARNRowDrawing, OutlineIndentationAndDisclosureTriangles)
{
    // Each level adds the given width, and the result is cut to whole pixels: 12.7 gives 12. A
    // leaf, marked by false, gets 16 more, 2 × 20 + 16 = 56, but not at level 0, where the result
    // is 0.
    EXPECT_EQ(ZARNRowDrawing::highlightIndentation(2, 20, false), 56) << "a leaf at level 2";
    EXPECT_EQ(ZARNRowDrawing::highlightIndentation(2, 20, true), 40);
    EXPECT_EQ(ZARNRowDrawing::highlightIndentation(0, 20, false), 0);
    EXPECT_EQ(ZARNRowDrawing::highlightIndentation(1, 12.7, true), 12);
    // The triangle sits left of the given rect, at 40.5 - 13 = 27.5, and is centred in its height,
    // at 10 + (20 - 13) / 2 = 13.5; both are cut down, to 27 and 13.
    EXPECT_EQ(ZARNRowDrawing::disclosureIndicatorRect(QSizeF(13, 13), QRectF(40.5, 10, 100, 20)),
              QRectF(27, 13, 13, 13));
    EXPECT_FALSE(ZARNRowDrawing::disclosureImage(true).isEmpty());
    EXPECT_FALSE(ZARNRowDrawing::disclosureImage(false).isEmpty());
}
