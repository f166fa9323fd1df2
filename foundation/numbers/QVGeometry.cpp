// Rectangle, size and point arithmetic.

#include "foundation/numbers/QVGeometry.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

// Keeps the size of a. When a is larger than b it overhangs equally on both sides, because the
// halved difference turns negative.
QRectF QVCenterRectInRect(const QRectF &a, const QRectF &b)
{
    return QRectF(b.x() + (b.width() - a.width()) / 2, b.y() + (b.height() - a.height()) / 2, a.width(),
                  a.height());
}

QRectF QVZeroOriginRect(const QSizeF &size)
{
    return QRectF(0, 0, size.width(), size.height());
}

QRectF QVZeroOriginRectTwin(double width, double height)
{
    return QRectF(0, 0, width, height);
}

namespace {

// Moves one axis of a rectangle inside the bounds without changing its length. The far edge is
// corrected last, so a length greater than the bound ends flush with the far edge and sticks out
// at the near one: origin 5, length 30 in bounds 0 to 20 gives an excess of 15 and an origin of
// -10.
double constrainAxis(double origin, double length, double boundOrigin, double boundLength)
{
    if (origin < boundOrigin)
        origin = boundOrigin;
    const double excess = origin + length - (boundOrigin + boundLength);
    if (excess > 0)
        origin -= excess;
    return origin;
}

} // namespace

QRectF QVConstrainRectToRect(const QRectF &a, const QRectF &b)
{
    return QRectF(constrainAxis(a.x(), a.width(), b.x(), b.width()),
                  constrainAxis(a.y(), a.height(), b.y(), b.height()), a.width(), a.height());
}

QSizeF QVAspectFitSizeTwin(const QSizeF &a, const QSizeF &b)
{
    // The smaller ratio wins, so neither side exceeds b: 200 x 100 into 50 x 50 compares 0.25 with
    // 0.5 and gives 50 x 25. A ratio above 1 enlarges a smaller size.
    const double scale = std::min(b.width() / a.width(), b.height() / a.height());
    return QSizeF(a.width() * scale, a.height() * scale);
}

QSizeF QVAspectFitSize(const QSizeF &a, const QSizeF &b)
{
    return QVAspectFitSizeTwin(a, b);
}

// The top-left corner stays where it was; the fitted result is not centred.
QRectF QVAspectFitRect(const QRectF &rect, const QSizeF &size)
{
    return QRectF(rect.topLeft(), QVAspectFitSizeTwin(rect.size(), size));
}

// Each axis is compared separately, so the result may equal neither argument: 10 x 50 and 30 x 20
// give 30 x 50.
QSizeF QVMaxSize(const QSizeF &a, const QSizeF &b)
{
    return QSizeF(std::max(a.width(), b.width()), std::max(a.height(), b.height()));
}

QSizeF QVMinSize(const QSizeF &a, const QSizeF &b)
{
    return QSizeF(std::min(a.width(), b.width()), std::min(a.height(), b.height()));
}

QPointF QVOffsetPoint(const QPointF &point, double dx, double dy)
{
    return QPointF(point.x() + dx, point.y() + dy);
}

// Grows the rectangle outward to whole edges, so it still covers the original: x 1.5 with width 2
// spans 1.5 to 3.5 and becomes 1 to 4, width 3.
QRectF QVIntegralRect(const QRectF &rect)
{
    // A width or height of zero or less gives a null rectangle at the origin, so the position is
    // lost too.
    if (rect.isEmpty())
        return {};
    const double left = std::floor(rect.left()), top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

QRectF ZARNRectFromSize(const QSizeF &size)
{
    return QRectF(0, 0, size.width(), size.height());
}

namespace {

// Rounds to the nearest whole number, halves to the even neighbour, whatever the rounding mode.
double roundHalfToEven(double value)
{
    const double floor = std::floor(value);
    // Because floor goes downward, the fraction is not negative even for negative values: -2.5
    // gives floor -3 and fraction 0.5.
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1;
    if (fraction < 0.5)
        return floor;
    // On an exact half the even neighbour is chosen: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2
    // since -3 is odd.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

} // namespace

// Position and size are rounded independently, so unlike QVIntegralRect the result may not cover
// the original: x 1.4 with width 1.4 becomes 1 and 1, ending at 2 instead of 2.8.
QRectF ZARNIntegralRect(const QRectF &rect)
{
    return QRectF(roundHalfToEven(rect.x()), roundHalfToEven(rect.y()), roundHalfToEven(rect.width()),
                  roundHalfToEven(rect.height()));
}

QPointF ZARNIntegralPoint(const QPointF &point)
{
    return QPointF(roundHalfToEven(point.x()), roundHalfToEven(point.y()));
}

// Only the frame's size matters here; the result keeps the origin of rect, and placing it in the
// frame is a separate step.
QRectF ZARNScaleRectToFit(const QRectF &rect, const QRectF &frame)
{
    const double scale = std::min(frame.width() / rect.width(), frame.height() / rect.height());
    return QRectF(rect.x(), rect.y(), rect.width() * scale, rect.height() * scale);
}

QRectF ZARNCenterRectInRect(const QRectF &rect, const QRectF &frame)
{
    return QRectF(frame.x() + (frame.width() - rect.width()) / 2,
                  frame.y() + (frame.height() - rect.height()) / 2, rect.width(), rect.height());
}

QRectF ZARNAlignRectInRect(const QRectF &rect, unsigned alignment, const QRectF &frame)
{
    // Larger values would index past the three-entry tables below, so the rectangle is returned
    // unmoved.
    if (alignment > ZARNAlignBottomRight)
        return rect;
    const double left = frame.x(), centre = frame.x() + (frame.width() - rect.width()) * 0.5,
                 right = frame.x() + frame.width() - rect.width();
    // Top is the largest y and bottom the smallest, so this works in coordinates where y grows
    // upward, the opposite of QRectF's own top and bottom.
    const double top = frame.y() + frame.height() - rect.height(),
                 middle = frame.y() + (frame.height() - rect.height()) * 0.5, bottom = frame.y();
    const double xs[3] = {left, centre, right};
    const double ys[3] = {top, middle, bottom};
    // The alignment counts row by row, three columns to a row: 5 gives column 2 (right) and row 1
    // (middle), so a 20 x 10 rectangle in a 100 x 100 frame at the origin lands at 80, 45.
    return QRectF(xs[alignment % 3], ys[alignment / 3], rect.width(), rect.height());
}

// The far edges count as inside, so a point beyond them lands exactly on x + width or y + height.
QPointF ZARNClampPointToRect(const QPointF &point, const QRectF &rect)
{
    const double x = point.x() < rect.x() ? rect.x() : std::min(point.x(), rect.x() + rect.width());
    const double y = point.y() < rect.y() ? rect.y() : std::min(point.y(), rect.y() + rect.height());
    return QPointF(x, y);
}

QString QVStringFromSize(const QSizeF &size)
{
    const auto number = [](double value) {
        // Writes the fewest digits that read back as the same double, so QVSizeFromString recovers
        // finite sizes exactly.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    };
    return QLatin1Char('{') + number(size.width()) + QStringLiteral(", ") + number(size.height()) +
           QLatin1Char('}');
}

// Unreadable text gives 0 x 0, which a caller cannot tell from a stored "{0, 0}".
QSizeF QVSizeFromString(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')))
        return QSizeF(0, 0);
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 2)
        return QSizeF(0, 0);
    // QString::toDouble reads with a decimal point whatever the locale.
    bool widthOK = false, heightOK = false;
    const double width = parts[0].trimmed().toDouble(&widthOK);
    const double height = parts[1].trimmed().toDouble(&heightOK);
    if (!widthOK || !heightOK || !std::isfinite(width) || !std::isfinite(height))
        return QSizeF(0, 0);
    return QSizeF(width, height);
}
