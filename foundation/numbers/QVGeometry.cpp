// Rectangle, size and point arithmetic.

#include "foundation/numbers/QVGeometry.h"

#include <algorithm>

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
    const double scale = std::min(b.width() / a.width(), b.height() / a.height());
    return QSizeF(a.width() * scale, a.height() * scale);
}

QSizeF QVAspectFitSize(const QSizeF &a, const QSizeF &b)
{
    return QVAspectFitSizeTwin(a, b);
}

QRectF QVAspectFitRect(const QRectF &rect, const QSizeF &size)
{
    return QRectF(rect.topLeft(), QVAspectFitSizeTwin(rect.size(), size));
}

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
