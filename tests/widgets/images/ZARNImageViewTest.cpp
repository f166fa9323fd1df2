// The kit's image view on the offscreen platform: where an image is drawn, when it is dimmed, the
// placeholder and its dashed border, repainting on window changes, and the image hidden from
// assistive technology.

#include "widgets/images/ZARNImageView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks an image view by asking for its geometry and by rendering it onto a transparent canvas,
// where a pixel with alpha 0 was not painted. Most tests place a 200 × 150 view in a shown, active
// window and then move activation to a second window, since dimming and repainting depend on the
// window's state. The probed coordinates and expected rectangles follow from that size, so
// changing it means working them out again. The last tests count paint events and read the
// accessibility state instead of pixels.
QList<QImage> filledViewImages(int width, int height, const QColor &color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return {image};
}

// Leaving out the window background flag matters: with it the widget's background could fill the
// canvas, and every check for alpha 0 would lose its meaning.
QImage renderedImageView(ZARNImageView &view)
{
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    return canvas;
}

// A shown window holding a 200 x 150 image view named "picture", and a second window to make it
// inactive with.
struct ImageWindow
{
    ZARNWindow window;
    QWidget other;
    ZARNImageView *view = new ZARNImageView(&window);

    ImageWindow(QSize size = {200, 150})
    {
        view->setObjectName(QStringLiteral("picture"));
        view->setGeometry(QRect(QPoint(10, 10), size));
        // The view sits at (10, 10), so 20 more each way leaves a margin of 10 on all sides.
        window.resize(size + QSize(20, 20));
        window.show();
        other.show();
        QApplication::setActiveWindow(&window);
    }
};

// Whether a row of the border image (y down) has a transparent gap among its opaque pixels
// between columns `from` and `to`.
bool hasGap(const QImage &border, int row, int from, int to)
{
    // Clear pixels before the first ink do not count, so the range may start inside a gap. The
    // first clear pixel after ink ends the search.
    bool seenInk = false;
    for (int x = from; x < to; ++x) {
        const int alpha = qAlpha(border.pixel(x, row));
        if (alpha > 0)
            seenInk = true;
        else if (seenInk)
            return true;
    }
    return false;
}

} // namespace

TEST(ZARNImageView, CornerRadiusIsAnEighthOfTheShorterSideAtMostSixteen)
{
    // The eighth is cut down to a whole number: 63 / 8 = 7.875 gives 7 and 10 / 8 = 1.25 gives 1.
    // For 200 x 150 it would be 18.75, which the limit brings to 16.
    const std::pair<QSizeF, int> cases[] = {
        {{200, 150}, 16}, {{40, 40}, 5}, {{100, 63}, 7}, {{10, 10}, 1}, {{1000, 1000}, 16}};
    for (const auto &[size, radius] : cases)
        EXPECT_EQ(ZARNImageView::cornerRadius(size), radius) << size.width() << "x" << size.height();
}

TEST(ZARNImageView, LargeImagesShrinkKeepingTheirShapeAndSmallOnesKeepTheirSize)
{
    struct Case
    {
        QSize image;
        ZARNImageScaling scaling;
        QRectF drawn;
    };
    // 400 x 100 shrinks by 0.5 to 200 x 50, with (150 - 50) / 2 = 50 above it. 333 x 100 becomes
    // about 60.06 high, and its offset of 44.97 is cut to 44. 51 x 31 would start at (74.5, 59.5):
    // the proportional modes round that down to (74, 59), while no scaling keeps the halves.
    // Scaling the axes independently fills the view and ignores the shape.
    const Case cases[] = {
        {{400, 100}, ZARNImageScaling::proportionallyDown, {0, 50, 200, 50}},
        {{100, 300}, ZARNImageScaling::proportionallyDown, {75, 0, 50, 150}},
        {{333, 100}, ZARNImageScaling::proportionallyDown, {0, 44, 200, 100.0f * (200.0f / 333.0f)}},
        {{51, 31}, ZARNImageScaling::proportionallyDown, {74, 59, 51, 31}},
        {{51, 31}, ZARNImageScaling::proportionallyUpOrDown, {74, 59, 51, 31}},
        {{50, 30}, ZARNImageScaling::axesIndependently, {0, 0, 200, 150}},
        {{51, 31}, ZARNImageScaling::none, {74.5, 59.5, 51, 31}},
    };
    ImageWindow w;
    for (const Case &c : cases) {
        w.view->setImageScaling(c.scaling);
        w.view->setImage(filledViewImages(c.image.width(), c.image.height()));
        const QRectF drawn = w.view->imageRect();
        // The rectangles are compared with a tolerance because the scaled sizes are not exact; the
        // expected height of the 333 x 100 case is itself computed in single precision.
        EXPECT_NEAR(drawn.x(), c.drawn.x(), 1e-4) << c.image.width() << "x" << c.image.height();
        EXPECT_NEAR(drawn.y(), c.drawn.y(), 1e-4) << c.image.width() << "x" << c.image.height();
        EXPECT_NEAR(drawn.width(), c.drawn.width(), 1e-3);
        EXPECT_NEAR(drawn.height(), c.drawn.height(), 1e-3);
    }

    // The loop ended with scaling switched off, so the mode has to be set again before rendering.
    w.view->setImageScaling(ZARNImageScaling::proportionallyDown);
    w.view->setImage(filledViewImages(400, 100));
    const QImage canvas = renderedImageView(*w.view);
    EXPECT_EQ(canvas.pixelColor(100, 75), QColor(Qt::red));
    // The image covers rows 50 to 99, so rows 49 and 100 are the nearest ones that must stay
    // clear.
    EXPECT_EQ(canvas.pixelColor(100, 50), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(100, 49).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(100, 100).alpha(), 0);
}

TEST(ZARNImageView, DimsInTheBackgroundButNotInTheToolbarAndNeverThePlaceholder)
{
    ImageWindow w;
    w.view->setImage(filledViewImages(20, 20));
    // A 20 x 20 image in the 200 x 150 view covers x 90 to 109 and y 65 to 84, so this point is
    // always inside it. Each call renders again and so sees the current window state.
    const auto alphaAtCentre = [&w] { return renderedImageView(*w.view).pixelColor(100, 75).alpha(); };
    EXPECT_FALSE(w.view->isDimmed());
    EXPECT_EQ(alphaAtCentre(), 255);

    QApplication::setActiveWindow(&w.other);
    EXPECT_TRUE(w.view->isDimmed());
    // 0.7 * 255 is 178.5, and the tolerance accepts whole alphas from 177 to 180.
    EXPECT_NEAR(alphaAtCentre(), 0.7 * 255, 1.5);
    QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(w.view->isDimmed()) << "an inactive program";

    // The window is made active again first, so that only the attached sheet can be the reason for
    // dimming.
    QApplication::setActiveWindow(&w.window);
    ZARNWindow sheet;
    sheet.prepareForSheetness();
    w.window.QVsetAttachedSheet(&sheet);
    EXPECT_TRUE(w.view->isDimmed()) << "a window with a sheet is in the background";
    w.window.QVsetAttachedSheet(nullptr);

    QMainWindow main;
    main.setCentralWidget(new QWidget);
    // Both views belong to the same inactive main window. They differ only in place, one under the
    // central widget and one in the status bar, so the different results come from that alone.
    auto *inside = new ZARNImageView(main.centralWidget());
    auto *bar = new ZARNImageView;
    main.statusBar()->addWidget(bar);
    main.show();
    QApplication::setActiveWindow(&w.window);
    EXPECT_TRUE(inside->isDimmed());
    EXPECT_FALSE(bar->isDimmed()) << "outside the window's content";

    // The placeholder takes effect only without an image, so the red one set above has to go
    // first.
    w.view->setImage({});
    w.view->setDrawsDefaultImage(true);
    w.view->setDefaultImage(filledViewImages(10, 10, Qt::blue));
    // This is the state that dimmed the image to 0.7 above; the fully opaque blue below shows that
    // the placeholder is exempt.
    QApplication::setActiveWindow(&w.other);
    const QImage placeholder = renderedImageView(*w.view);
    EXPECT_EQ(placeholder.pixelColor(0, 0), QColor(Qt::blue)) << "stretched over the view, at full strength";
    EXPECT_EQ(placeholder.pixelColor(199, 149), QColor(Qt::blue));
}

TEST(ZARNImageView, WithoutAnImageItDrawsNothingOrThePlaceholder)
{
    ImageWindow w;
    EXPECT_EQ(renderedImageView(*w.view), [] {
        QImage empty(200, 150, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }()) << "no placeholder asked for";

    w.view->setDrawsDefaultImage(true);
    const QImage border = w.view->defaultImageBorder();
    ASSERT_FALSE(border.isNull());
    const QImage bare = renderedImageView(*w.view);
    // Row 3 runs through the border. On a side of 200 the middle gap starts at 94.5 and is 11
    // wide, so it contains x = 100, while x = 30 falls on the dash between the gaps starting at
    // 13.5 and 40.5.
    EXPECT_GT(bare.pixelColor(30, 3).alpha(), 0) << "a dash on the top side";
    EXPECT_EQ(bare.pixelColor(100, 3).alpha(), 0) << "the gap in the middle of the top side";
    EXPECT_EQ(bare.pixelColor(3, 75).alpha(), 0) << "the gap in the middle of the left side";
    EXPECT_TRUE(hasGap(bare, 3, 20, 180));
    EXPECT_EQ(bare.pixelColor(100, 75).alpha(), 0) << "no hint, nothing inside";

    w.view->setDefaultImageString(QStringLiteral("Drop a picture here"));
    const QImage hinted = renderedImageView(*w.view);
    // The limits start the wrong way round, so if no ink is found the bottom stays at -1, below
    // the top of 150, and the assertion after the loop fails before any centre is computed.
    int inkTop = 150, inkBottom = -1, inkLeft = 200, inkRight = -1;
    // A margin of 10 pixels is left out on each side so that the dashes of the border are not
    // taken for the hint's ink.
    for (int y = 10; y < 140; ++y)
        for (int x = 10; x < 190; ++x)
            if (hinted.pixelColor(x, y).alpha() > 0) {
                inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkBottom, inkTop) << "the hint is drawn";
    EXPECT_NEAR((inkTop + inkBottom) / 2.0, 75, 6) << "in the vertical middle";
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, 100, 6) << "centred";
    EXPECT_GE(inkLeft, 10);
}

TEST(ZARNImageView, ASmallViewDrawsItsBorderWithoutGaps)
{
    // A side too short for one whole dash and gap gets no strips (its share of the rest would be
    // divided over no periods); longer sides keep theirs.
    struct Case
    {
        double length;
        int radius;
        // The order counts in the comparison: the middle gap comes first, then pairs going
        // outwards, left before right. For 200 the first is (200 - 11) / 2 = 94.5 and the next
        // ones lie 27 apart, at 67.5 and 121.5. For 150 the first is (150 - 12) / 2 = 69 and the
        // step is 28.
        QList<double> starts;
        double width;
    };
    const Case cases[] = {
        {10, 1, {}, 0},
        {8, 1, {}, 0}, // no rest either: nothing over nothing
        {16, 2, {}, 0},
        {200, 16, {94.5, 67.5, 121.5, 40.5, 148.5, 13.5, 175.5}, 11},
        {150, 16, {69, 41, 97, 13, 125}, 12},
    };
    for (const Case &c : cases) {
        const ZARNImageView::DashGaps gaps = ZARNImageView::dashGaps(c.length, c.radius);
        EXPECT_EQ(gaps.starts, c.starts) << c.length;
        EXPECT_DOUBLE_EQ(gaps.width, c.width) << c.length;
    }

    for (const QSize size : {QSize(10, 10), QSize(8, 8), QSize(16, 12)}) {
        ImageWindow w(size);
        const QImage border = w.view->defaultImageBorder();
        ASSERT_FALSE(border.isNull());
        const int width = size.width(), height = size.height();
        // These are the middles of the four sides, where a longer side has its central gap. Ink
        // there shows that the small border is unbroken.
        for (const QPoint &onSide : {QPoint(width / 2, 2), QPoint(width / 2, height - 3),
                                     QPoint(2, height / 2), QPoint(width - 3, height / 2)})
            EXPECT_GT(qAlpha(border.pixel(onSide)), 0) << width << "x" << height;
    }
}

TEST(ZARNImageView, RepaintsOnActivationSheetsAndScreenChanges)
{
    // Counts the paint events and passes each on to the real view, so painting itself is
    // unchanged.
    struct CountingView : ZARNImageView
    {
        using ZARNImageView::ZARNImageView;
        int paints = 0;
        void paintEvent(QPaintEvent *event) override
        {
            ++paints;
            ZARNImageView::paintEvent(event);
        }
    };
    ZARNWindow window;
    QWidget other;
    auto *view = new CountingView(&window);
    view->setGeometry(0, 0, 50, 50);
    window.show();
    other.show();
    QApplication::setActiveWindow(&window);
    // The paints caused by showing the windows are handled here, before counting begins; otherwise
    // they could be taken for the effect of the first change.
    QApplication::processEvents();

    // A requested update is delivered through the event loop, so the events have to be processed
    // between the change and reading the count. The count restarts at 0 each time, and one paint
    // or several give the same answer.
    const auto repaintsAfter = [view](const std::function<void()> &change) {
        view->paints = 0;
        change();
        QApplication::processEvents();
        return view->paints > 0;
    };
    EXPECT_TRUE(repaintsAfter([&] { QApplication::setActiveWindow(&other); }));
    EXPECT_TRUE(repaintsAfter([&] { QApplication::setActiveWindow(&window); }));
    ZARNWindow sheet;
    sheet.prepareForSheetness();
    EXPECT_TRUE(repaintsAfter([&] { window.QVsetAttachedSheet(&sheet); }));
    EXPECT_TRUE(repaintsAfter([&] { window.QVsetAttachedSheet(nullptr); }));
    // The signal is emitted by hand with the screen the window is already on, so the repaint must
    // come from the signal and not from a real move. The window handle exists because the window
    // has been shown.
    EXPECT_TRUE(repaintsAfter([&] { Q_EMIT window.windowHandle()->screenChanged(window.screen()); }));
    EXPECT_FALSE(repaintsAfter([] {})) << "nothing changed, nothing painted";
}

TEST(ZARNImageView, TheNoAccessibilityImageIsInvisibleToAssistiveTechnology)
{
    QWidget window;
    auto *hidden = new ZARNImageViewNoAccessibility(&window);
    auto *plain = new QLabel(&window);
    // A widget that is not shown also reports itself as invisible, so both have to be on screen
    // for the difference to mean anything. The plain label is the comparison.
    window.show();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(hidden)->state().invisible);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(plain)->state().invisible);
}
