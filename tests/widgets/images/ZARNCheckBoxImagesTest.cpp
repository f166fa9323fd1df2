// Check boxes copied from their kept looks, rendered beside the style's own drawing of the same box
// over a register's grounds.

#include "widgets/images/ZARNCheckBoxImages.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Renders the same check box twice, once through the style's drawPrimitive and once through
// ZARNCheckBoxImages::draw, and compares the two pictures pixel by pixel. Boxes holds what both
// paths share: the view with its style and palette, and one ZARNCheckBoxImages that lives across
// renders, so a second copied render meets what the first one left. box takes its palette and
// sizes from the view as it is at that moment, so the order is to change the view, make the box,
// then render it.
struct Boxes
{
    // Declared before the view, so it is destroyed after it: setStyle does not take ownership.
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))};
    QTableView view;
    ZARNCheckBoxImages images;

    Boxes() { view.setStyle(fusion.get()); }

    QStyleOptionButton box(QStyle::State state) const
    {
        QStyleOptionButton option;
        option.initFrom(&view);
        const QStyle *style = view.style();
        option.rect = QRect(QPoint(9, 7), QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, &view),
                                                style->pixelMetric(QStyle::PM_IndicatorHeight, &option, &view)));
        // Replaces the state initFrom read from the view, so a box can be disabled in an enabled
        // view and the reverse.
        option.state = state;
        return option;
    }

    // The box over `ground`, drawn by the style or copied.
    QImage render(const QStyleOptionButton &option, const QColor &ground, qreal ratio, bool copied)
    {
        // 32 × 28 points, so ratio 2 gives 64 × 56 pixels; with the ratio set on the image,
        // painting stays in points.
        QImage image((QSizeF(32, 28) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(ground);
        QPainter painter(&image);
        if (copied)
            images.draw(&painter, option, view.style(), &view);
        else
            view.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &view);
        return image;
    }
};

// The copy is the style's drawing but for a few pixels (the four corners of a box) one colour level off.
::testing::AssertionResult nearlySame(const QImage &copied, const QImage &styled, int mostDiffering)
{
    if (copied.size() != styled.size())
        return ::testing::AssertionFailure() << "the sizes differ";
    int differing = 0;
    for (int y = 0; y < copied.height(); ++y)
        for (int x = 0; x < copied.width(); ++x) {
            const QRgb a = copied.pixel(x, y);
            const QRgb b = styled.pixel(x, y);
            if (a == b)
                continue;
            ++differing;
            // The largest difference over the four channels: one level is counted as a differing
            // pixel, two or more fail at once however few the pixels.
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (most > 1)
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << ") is " << most << " levels off";
        }
    if (differing > mostDiffering)
        return ::testing::AssertionFailure() << differing << " pixels differ";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ZARNCheckBoxImages, CopiesLookAsTheStyleDrawsThemOverEachGround)
{
    // One Boxes serves the whole run, so a look kept for one state, ratio or view setting must not
    // come back for another.
    Boxes boxes;
    const QPalette palette = boxes.view.palette();
    // draw is not told the ground, so a kept look has to blend with whichever one lies under it.
    const struct
    {
        const char *name;
        QColor ground;
    } grounds[] = {{"row", palette.color(QPalette::Base)},
                   {"other row", palette.color(QPalette::AlternateBase)},
                   {"selection", palette.color(QPalette::Highlight)},
                   {"dark", QColor(30, 30, 40)}};
    const struct
    {
        const char *name;
        QStyle::State state;
    } states[] = {{"unchecked", QStyle::State_Enabled | QStyle::State_Off},
                  {"checked", QStyle::State_Enabled | QStyle::State_On},
                  {"partly", QStyle::State_Enabled | QStyle::State_NoChange},
                  {"disabled unchecked", QStyle::State_Off},
                  {"disabled checked", QStyle::State_On}};
    for (const bool viewEnabled : {true, false}) {
        boxes.view.setEnabled(viewEnabled);
        for (const qreal ratio : {1.0, 2.0})
            for (const auto &ground : grounds)
                for (const auto &state : states) {
                    SCOPED_TRACE(::testing::Message() << state.name << " on " << ground.name << " at " << ratio
                                                      << (viewEnabled ? "" : " in a disabled view"));
                    const QStyleOptionButton box = boxes.box(state.state);
                    // The style's drawing is the yardstick for both rounds. Four pixels may differ
                    // at ratio 1 and 4 × 2 × 2 = 16 at ratio 2, where a point covers four pixels.
                    const QImage styled = boxes.render(box, ground.ground, ratio, false);
                    // Drawn and kept, then copied from the kept look.
                    for (int time = 0; time < 2; ++time)
                        EXPECT_TRUE(nearlySame(boxes.render(box, ground.ground, ratio, true), styled,
                                               int(4 * ratio * ratio)));
                }
    }
}

TEST(ZARNCheckBoxImages, DrawsAgainForAnotherPaletteOrStyle)
{
    Boxes boxes;
    const QColor ground(240, 240, 240);
    const QStyleOptionButton before = boxes.box(QStyle::State_Enabled | QStyle::State_On);
    // Has the box drawn once with the first palette; without this, a stale copy could not show up
    // below.
    boxes.render(before, ground, 1, true);

    QPalette palette = boxes.view.palette();
    palette.setColor(QPalette::Base, QColor(255, 230, 120));
    palette.setColor(QPalette::Text, QColor(200, 0, 0));
    palette.setColor(QPalette::Window, QColor(0, 90, 0));
    boxes.view.setPalette(palette);
    const QStyleOptionButton recoloured = boxes.box(QStyle::State_Enabled | QStyle::State_On);
    EXPECT_TRUE(nearlySame(boxes.render(recoloured, ground, 1, true), boxes.render(recoloured, ground, 1, false), 4));

    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    boxes.view.setStyle(windows.get());
    const QStyleOptionButton restyled = boxes.box(QStyle::State_Enabled | QStyle::State_On);
    EXPECT_TRUE(nearlySame(boxes.render(restyled, ground, 1, true), boxes.render(restyled, ground, 1, false), 4));

    // A scaled painter is left to the style, which draws the box in its own way at that scale.
    QImage scaled(64, 56, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(ground);
    QImage styledScaled = scaled;
    {
        // The block ends the painter, so the pixels are complete before the comparison.
        QPainter painter(&scaled);
        painter.scale(1.5, 1.5);
        boxes.images.draw(&painter, restyled, boxes.view.style(), &boxes.view);
    }
    {
        QPainter painter(&styledScaled);
        painter.scale(1.5, 1.5);
        boxes.view.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &restyled, &painter, &boxes.view);
    }
    // Exact, with no allowance, because the style is to draw both.
    EXPECT_EQ(scaled, styledScaled);
}
