// The two-colour gradient: the mixed colour halfway along the axis, and nothing painted before the
// start point or past the end point, for a level, an upright and a slanted axis.

#include "widgets/drawing/ZARNShading.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints a gradient from opaque red to opaque blue on its own canvas and returns it for the tests
// to read pixels from.
QImage shaded(const QPointF &from, const QPointF &to)
{
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    // On a transparent canvas, a pixel with alpha 0 is one the gradient did not touch.
    canvas.fill(Qt::transparent);
    ZARNShading shading;
    shading.setStartColorComponents({1, 0, 0, 1});
    shading.setEndColorComponents({0, 0, 1, 1});
    shading.setStartPoint(from);
    shading.setEndPoint(to);
    QPainter painter(&canvas);
    shading.drawShading(painter);
    EXPECT_EQ(shading.numColorComponents(), 4u);
    return canvas;
}

} // namespace

TEST(ZARNShading, RedToBlueMixesHalfwayAndPaintsNothingBeyondThePoints)
{
    struct Case
    {
        QPointF from, to;
        QPoint middle;
        QList<QPoint> outside, inside;
    };
    // A point is painted when its projection on the axis falls between the two ends, however far
    // to the side it lies. For the level axis only x counts, so (21, 0) is inside and (19, 10) is
    // not. For the slanted one x + y must lie between 40 and 160: (75, 70) gives 145 and is
    // inside, (99, 70) gives 169 and is outside.
    const Case cases[] = {
        {{20, 50}, {80, 50}, {50, 50}, {{10, 50}, {19, 10}, {81, 50}, {95, 90}}, {{21, 0}, {78, 99}}},
        {{50, 80}, {50, 20}, {50, 50}, {{50, 10}, {5, 19}, {50, 81}, {90, 95}}, {{0, 22}, {99, 78}}},
        {{20, 20}, {80, 80}, {50, 50}, {{10, 10}, {0, 30}, {90, 90}, {99, 70}}, {{30, 30}, {75, 70}}},
    };
    for (const Case &c : cases) {
        const QImage canvas = shaded(c.from, c.to);
        const QColor middle = canvas.pixelColor(c.middle);
        // The centre of pixel 50 lies at 50.5, which is 30.5/60 of the level axis, so red is near
        // 125 and blue near 130. The slack of 3 covers this half pixel.
        EXPECT_NEAR(middle.red(), 128, 3) << c.from.x() << "," << c.from.y();
        EXPECT_NEAR(middle.blue(), 128, 3);
        EXPECT_EQ(middle.green(), 0);
        EXPECT_EQ(middle.alpha(), 255);
        for (const QPoint &point : c.outside)
            EXPECT_EQ(canvas.pixelColor(point).alpha(), 0) << point.x() << "," << point.y();
        for (const QPoint &point : c.inside)
            EXPECT_EQ(canvas.pixelColor(point).alpha(), 255) << point.x() << "," << point.y();
    }
    EXPECT_EQ(shaded({40, 40}, {40, 40}).pixelColor(40, 40).alpha(), 0) << "no axis, nothing drawn";
}

TEST(ZARNShading, ComponentsRunLinearlyAlphaIncluded)
{
    ZARNShading shading;
    shading.setStartColorComponents({0, 1, 0, 0});
    shading.setEndColorComponents({1, 0, 0, 1});
    // A quarter of the way, red has risen to 0.25 and green has fallen to 0.75. The colour is not
    // multiplied by the alpha, also 0.25 here.
    EXPECT_NEAR(shading.colorAt(0.25).redF(), 0.25, 0.01);
    EXPECT_NEAR(shading.colorAt(0.25).greenF(), 0.75, 0.01);
    EXPECT_NEAR(shading.colorAt(0.25).alphaF(), 0.25, 0.01);
    // Positions outside 0 to 1 give the colour of the nearer end.
    EXPECT_NEAR(shading.colorAt(-1).alphaF(), 0, 0.01);
    EXPECT_NEAR(shading.colorAt(2).redF(), 1, 0.01);
}
