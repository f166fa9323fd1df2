// Rounded rectangles and squircles: the radius limits and which corners each style rounds.

#include "widgets/drawing/QVNSBezierPathAdditions.h"

#include <gtest/gtest.h>

using namespace QVNSBezierPathAdditions;

namespace {

// Wider than tall, so the height sets the limit: no radius can exceed 20 / 2 = 10.
const QRectF box(0, 0, 100, 20);

bool pointsNear(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

// Whether the path passes through the rectangle's sharp corner point.
bool hasSharpCorner(const QPainterPath &path, const QPointF &corner)
{
    // The elements of a path include the control points of its curves, so a corner counts as round
    // only if no end point or control point lies on it.
    for (int i = 0; i < path.elementCount(); ++i)
        if (pointsNear(path.elementAt(i), corner))
            return true;
    return false;
}

} // namespace

TEST(QVNSBezierPathAdditions, RadiusLimits)
{
    // The asked 15 is cut to 10, so the left side has no straight part left and the path starts at
    // its middle, (0, 10).
    const QPainterPath rounded = bezierPathWithRoundedRect(box, 15);
    EXPECT_TRUE(pointsNear(rounded.elementAt(0), QPointF(0, 10))) << "radius 10, half the height";
    EXPECT_EQ(rounded.boundingRect(), box);

    const QPainterPath squircle = bezierPathWithSquircle(box, 15);
    EXPECT_TRUE(pointsNear(squircle.elementAt(0), QPointF(10, 20)));
    // The quotient is just under 1, which puts the point at about 90.0000008; pointsNear takes
    // that for 90.
    EXPECT_TRUE(pointsNear(squircle.elementAt(1), QPointF(100 - 10 * 1.52866471 / 1.52866483, 20)));
    EXPECT_TRUE(squircle.contains(QPointF(50, 10)));
    EXPECT_FALSE(squircle.contains(QPointF(0.5, 0.5)));
}

TEST(QVNSBezierPathAdditions, RoundingStyles)
{
    // Named by x and then y. The y axis runs upwards here, so minMin is the bottom left corner.
    const QPointF minMin(0, 0), maxMin(100, 0), maxMax(100, 20), minMax(0, 20);
    const struct
    {
        const char *name;
        // A corner is rounded when both of its sides are set: the right side with both y sides
        // rounds maxMin and maxMax. QVRoundAllCorners rounds all four, whatever else is set.
        int32_t style;
        std::vector<QPointF> sharp, round;
    } cases[] = {
        {"none", 0, {minMin, maxMin, maxMax, minMax}, {}},
        {"bottom left", QVRoundMinXSide | QVRoundMinYSide, {maxMin, maxMax, minMax}, {minMin}},
        {"all wins", QVRoundAllCorners | QVRoundMaxXSide, {}, {minMin, maxMin, maxMax, minMax}},
        {"right side",
         QVRoundMaxXSide | QVRoundMinYSide | QVRoundMaxYSide,
         {minMin, minMax},
         {maxMin, maxMax}},
    };
    for (const auto &c : cases) {
        for (const auto &path :
             {bezierPathWithRoundedRect(box, 5, c.style), bezierPathWithSquircle(box, 5, c.style)}) {
            for (const QPointF &corner : c.sharp)
                EXPECT_TRUE(hasSharpCorner(path, corner)) << c.name << " " << corner.x() << "," << corner.y();
            for (const QPointF &corner : c.round)
                EXPECT_FALSE(hasSharpCorner(path, corner))
                    << c.name << " " << corner.x() << "," << corner.y();
            EXPECT_EQ(path.boundingRect(), box) << c.name;
        }
    }
    // Without rounding there are no curves: a start point and four lines make five elements.
    EXPECT_EQ(bezierPathWithRoundedRect(box, 5, 0).elementCount(), 5);
}

TEST(QVNSBezierPathAdditions, FlippedIntoAView)
{
    const QPainterPath bottomLeft = bezierPathWithRoundedRect(box, 5, QVRoundMinXSide | QVRoundMinYSide);
    // Mirrors y in a height of 20, so the rounded corner at (0, 0) goes to (0, 20) and the sharp
    // one at (0, 20) comes to (0, 0).
    const QPainterPath inView = flipped(bottomLeft, 20);
    EXPECT_TRUE(hasSharpCorner(inView, QPointF(0, 0))) << "the top left in the view";
    EXPECT_FALSE(hasSharpCorner(inView, QPointF(0, 20)));
}
