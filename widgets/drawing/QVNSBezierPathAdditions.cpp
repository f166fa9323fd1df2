// The two rounded shapes. The squircle's constants differ slightly from corner to corner; each one is
// kept exactly as the shape was first drawn, so that every corner comes out as it always has.

#include "widgets/drawing/QVNSBezierPathAdditions.h"

#include <QTransform>

#include <algorithm>

namespace {

// Appends a counterclockwise arc (y up) from `startAngle` to `endAngle` degrees; a line joins the
// path's current point to the arc's start, or the arc starts the path.
void appendArc(QPainterPath &path, float cx, float cy, float r, double startAngle, double endAngle)
{
    double sweep = endAngle - startAngle;
    // An end angle at or below the start is taken a turn further: 270 to 0 gives -270, then a
    // sweep of 90.
    while (sweep <= 0)
        sweep += 360;
    // Qt measures angles with y pointing down: mirrored angles give the same arc with y up.
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    // On an empty path arcTo would first draw a line from (0, 0), so the arc's own start is made
    // the first point.
    if (path.elementCount() == 0)
        path.arcMoveTo(box, -startAngle);
    path.arcTo(box, -startAngle, -sweep);
}

// A style of 18 (min x and min y) rounds only the bottom left corner; 26 adds max y and so rounds
// both left corners. One side alone rounds nothing.
bool cornerRounded(int32_t style, int32_t sideA, int32_t sideB)
{
    return (style & sideA) && (style & sideB);
}

// A squircle point measured inward from one corner in units of the radius.
struct SquircleCorner
{
    QPointF corner;
    // The signs point from the corner into the rectangle: for a top right corner at (100, 50),
    // signs -1 and -1 and r 10, (1.5, 0) gives (85, 50).
    double xSign, ySign;
    double r;
    QPointF operator()(double a, double b) const
    {
        return {corner.x() + xSign * a * r, corner.y() + ySign * b * r};
    }
};

// One step of the squircle: a line to `end`, or a curve to `end` through two control points.
struct Step
{
    bool curve;
    // The end point comes first here, while cubicTo takes it last; appendSteps reorders them. A
    // line leaves the control points at 0 and they are not read.
    double ex, ey, c1x = 0, c1y = 0, c2x = 0, c2y = 0;
};

void appendSteps(QPainterPath &path, const SquircleCorner &at, std::initializer_list<Step> steps)
{
    for (const Step &step : steps) {
        if (step.curve)
            path.cubicTo(at(step.c1x, step.c1y), at(step.c2x, step.c2y), at(step.ex, step.ey));
        else
            path.lineTo(at(step.ex, step.ey));
    }
}

// The path must already be on the edge before the corner, going clockwise with y up. The first
// step runs along the top edge to 1.52866471 radii before the corner; the last curve ends on the
// right edge, 1.52866483 radii below it.
void appendTopRight(QPainterPath &path, const SquircleCorner &tr)
{
    appendSteps(path, tr,
                {{false, 1.52866471, 0},
                 {true, 0.66993427, 0.065496, 1.08849323, 0, 0.86840689, 0},
                 {false, 0.63149399, 0.074911},
                 {true, 0.07491176, 0.63149399, 0.37282392, 0.16905899, 0.16906013, 0.37282401},
                 {true, 0, 1.52866483, 0, 0.86840701, 0, 1.08849299}});
}

void appendBottomRight(QPainterPath &path, const SquircleCorner &br)
{
    appendSteps(path, br,
                {{false, 0, 1.52866471},
                 {true, 0.06549569, 0.66993493, 0, 1.08849323, 0, 0.86840689},
                 {false, 0.07491111, 0.63149399},
                 {true, 0.63149399, 0.07491111, 0.16905883, 0.37282392, 0.37282392, 0.16905883},
                 {true, 1.52866471, 0, 0.86840689, 0, 1.08849323, 0}});
}

void appendBottomLeft(QPainterPath &path, const SquircleCorner &bl)
{
    appendSteps(path, bl,
                {{false, 1.52866483, 0},
                 {true, 0.66993397, 0.06549569, 1.08849299, 0, 0.86840701, 0},
                 {false, 0.63149399, 0.07491111},
                 {true, 0.074911, 0.63149399, 0.37282401, 0.16905883, 0.16906001, 0.37282392},
                 {true, 0, 1.52866471, 0, 0.86840689, 0, 1.08849323}});
}

// The last curve ends at (1.52866483, 0), where bezierPathWithSquircle starts the path when this
// corner is rounded. The two must stay equal for the outline to close without an extra line.
void appendTopLeft(QPainterPath &path, const SquircleCorner &tl)
{
    appendSteps(path, tl,
                {{false, 0, 1.52866483},
                 {true, 0.065496, 0.66993397, 0, 1.08849299, 0, 0.86840701},
                 {false, 0.074911, 0.63149399},
                 {true, 0.63149399, 0.074911, 0.16906001, 0.37282401, 0.37282401, 0.16906001},
                 {true, 1.52866483, 0, 0.86840701, 0, 1.08849299, 0}});
}

// The longest stretch of an edge, in radii, that a corner's steps take up.
constexpr double squircleReach = 1.52866483;

} // namespace

namespace QVNSBezierPathAdditions {

QPainterPath bezierPathWithRoundedRect(const QRectF &rect, float cornerRadius)
{
    return bezierPathWithRoundedRect(rect, cornerRadius, QVRoundAllCorners);
}

QPainterPath bezierPathWithRoundedRect(const QRectF &rect, float cornerRadius, int32_t roundingStyle)
{
    const auto x = float(rect.x()), y = float(rect.y()), w = float(rect.width()), h = float(rect.height());
    // A 100 by 40 rectangle asked for a radius of 30 gets 20, so the two arcs at each short end
    // meet halfway.
    const float r = std::min(cornerRadius, std::min(w, h) / 2);
    const bool all = roundingStyle & QVRoundAllCorners;
    QPainterPath path;
    // The outline runs counterclockwise from the bottom left, and each straight edge is the line
    // that joins one corner to the next. This corner must come first: its square form starts the
    // path with moveTo, the others continue it with lineTo.
    if (all || cornerRounded(roundingStyle, QVRoundMinXSide, QVRoundMinYSide))
        appendArc(path, x + r, y + r, r, 180, 270);
    else
        path.moveTo(x, y);
    if (all || cornerRounded(roundingStyle, QVRoundMaxXSide, QVRoundMinYSide))
        appendArc(path, x + w - r, y + r, r, 270, 0);
    else
        path.lineTo(x + w, y);
    if (all || cornerRounded(roundingStyle, QVRoundMaxXSide, QVRoundMaxYSide))
        appendArc(path, x + w - r, y + h - r, r, 0, 90);
    else
        path.lineTo(x + w, y + h);
    if (all || cornerRounded(roundingStyle, QVRoundMinXSide, QVRoundMaxYSide))
        appendArc(path, x + r, y + h - r, r, 90, 180);
    else
        path.lineTo(x, y + h);
    path.closeSubpath();
    return path;
}

QPainterPath bezierPathWithSquircle(const QRectF &rect, double cornerRadius)
{
    return bezierPathWithSquircle(rect, cornerRadius, QVRoundAllCorners);
}

QPainterPath bezierPathWithSquircle(const QRectF &rect, double cornerRadius, int32_t roundingStyle)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // For a 100 by 40 rectangle the limit is 20 / 1.52866483, about 13.08; beyond it the curves of
    // neighbouring corners would overlap on the short sides.
    const double r = std::min(cornerRadius, std::min(w, h) * 0.5 / squircleReach);
    const SquircleCorner tl{{x, y + h}, 1, -1, r}, tr{{x + w, y + h}, -1, -1, r};
    const SquircleCorner br{{x + w, y}, -1, 1, r}, bl{{x, y}, 1, 1, r};
    const bool all = roundingStyle & QVRoundAllCorners;
    // Needed before any drawing, because the path both starts and ends at this corner.
    const bool topLeft = all || cornerRounded(roundingStyle, QVRoundMinXSide, QVRoundMaxYSide);
    QPainterPath path;
    path.moveTo(topLeft ? tl(squircleReach, 0) : QPointF(x, y + h));
    if (all || cornerRounded(roundingStyle, QVRoundMaxXSide, QVRoundMaxYSide))
        appendTopRight(path, tr);
    else
        path.lineTo(x + w, y + h);
    if (all || cornerRounded(roundingStyle, QVRoundMaxXSide, QVRoundMinYSide))
        appendBottomRight(path, br);
    else
        path.lineTo(x + w, y);
    if (all || cornerRounded(roundingStyle, QVRoundMinXSide, QVRoundMinYSide))
        appendBottomLeft(path, bl);
    else
        path.lineTo(x, y);
    if (topLeft)
        appendTopLeft(path, tl);
    else
        path.lineTo(x, y + h);
    path.closeSubpath();
    return path;
}

QPainterPath flipped(const QPainterPath &path, double height)
{
    // Maps y to height - y and keeps x: at a height of 100, 30 becomes 70. Flipping again with the
    // same height restores the path.
    return QTransform(1, 0, 0, -1, 0, height).map(path);
}

} // namespace QVNSBezierPathAdditions
