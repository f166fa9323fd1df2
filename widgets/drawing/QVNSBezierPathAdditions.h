// Rounded rectangles and squircles (rectangles whose corners curve continuously into the edges),
// each with a rounding style that chooses which corners are rounded. Paths are built with y pointing
// up, the rectangle's origin at its bottom left, so that "minimum y" is the bottom; `flipped` turns
// one into Qt's coordinates of a view of a given height, the one place where the two meet.
#pragma once

#include <QPainterPath>
#include <QRectF>

#include <cstdint>

// Bits of the rounding style: all corners (the other bits then do not count), or sides; a corner is
// rounded when both of its sides are set.
enum QVRoundingStyle : int32_t {
    QVRoundAllCorners = 1,
    QVRoundMinXSide = 2,
    QVRoundMaxXSide = 4,
    QVRoundMaxYSide = 8,
    QVRoundMinYSide = 16,
};

namespace QVNSBezierPathAdditions {

// Radius at most half the shorter side.
QPainterPath bezierPathWithRoundedRect(const QRectF &rect, float cornerRadius);
QPainterPath bezierPathWithRoundedRect(const QRectF &rect, float cornerRadius, int32_t roundingStyle);
// Radius at most half the shorter side divided by 1.52866483, so that a corner takes at most half of it.
QPainterPath bezierPathWithSquircle(const QRectF &rect, double cornerRadius);
QPainterPath bezierPathWithSquircle(const QRectF &rect, double cornerRadius, int32_t roundingStyle);

// `path` (y up) mirrored into a view `height` points high whose y points down.
QPainterPath flipped(const QPainterPath &path, double height);

} // namespace QVNSBezierPathAdditions
