// Rectangle, size and point arithmetic of the kit. A rect is an origin and a size; the functions
// only add, scale and round outward, so they hold whichever way the y axis points.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// `a` moved so that its centre is `b`'s centre; its size is unchanged.
QRectF QVCenterRectInRect(const QRectF &a, const QRectF &b);
QRectF QVZeroOriginRect(const QSizeF &size);
QRectF QVZeroOriginRectTwin(double width, double height);
// `a` moved into `b` axis by axis; a rect larger than `b` ends flush with `b`'s far edge.
QRectF QVConstrainRectToRect(const QRectF &a, const QRectF &b);
// `a` scaled by the smaller of the ratios of `b`'s width and height to its own.
QSizeF QVAspectFitSizeTwin(const QSizeF &a, const QSizeF &b);
QSizeF QVAspectFitSize(const QSizeF &a, const QSizeF &b);
// The rect's origin kept, its size fitted into `size` as QVAspectFitSize does.
QRectF QVAspectFitRect(const QRectF &rect, const QSizeF &size);
QSizeF QVMaxSize(const QSizeF &a, const QSizeF &b);
QSizeF QVMinSize(const QSizeF &a, const QSizeF &b);
QPointF QVOffsetPoint(const QPointF &point, double dx, double dy);
// The smallest rect of whole points that holds `rect`: its near edges rounded down, its far edges
// up. An empty rect gives the zero rect.
QRectF QVIntegralRect(const QRectF &rect);

// The second kit's placing functions. They compute exactly what their names say with the y axis
// pointing up, as the design draws: "top" is the far y edge (maxY), which is the bottom edge on
// Qt's y-down screen. Nothing is rounded unless the name says so.
//
// (0, 0, width, height).
QRectF ZARNRectFromSize(const QSizeF &size);
// x, y, width and height each rounded to the nearest whole number, halves to even.
QRectF ZARNIntegralRect(const QRectF &rect);
QPointF ZARNIntegralPoint(const QPointF &point);
// The rect's origin with its size scaled by the smaller of the frame's ratios of width and height
// to its own, up as well as down. A rect of zero width or height divides by zero.
QRectF ZARNScaleRectToFit(const QRectF &rect, const QRectF &frame);
// The rect's size placed with origin frame.origin + (frame.size - rect.size) / 2.
QRectF ZARNCenterRectInRect(const QRectF &rect, const QRectF &frame);
// The nine placing codes of ZARNAlignRectInRect, rows from the far y edge down.
enum ZARNRectAlignment : unsigned {
    ZARNAlignTopLeft = 0,
    ZARNAlignTopCenter,
    ZARNAlignTopRight,
    ZARNAlignMiddleLeft,
    ZARNAlignCenter,
    ZARNAlignMiddleRight,
    ZARNAlignBottomLeft,
    ZARNAlignBottomCenter,
    ZARNAlignBottomRight,
};
// The rect's size placed in the frame by `alignment`; a code above 8 answers the rect unchanged.
// A rect larger than the frame gets negative offsets: nothing is clamped.
QRectF ZARNAlignRectInRect(const QRectF &rect, unsigned alignment, const QRectF &frame);
// The point moved onto the rect's edges where it lies outside them, axis by axis.
QPointF ZARNClampPointToRect(const QPointF &point, const QRectF &rect);

// The size text of the platform: width and height in braces, separated by a comma and a blank
// ("{492, 242}"), each in its shortest form with a decimal point whatever the locale.
QString QVStringFromSize(const QSizeF &size);
// Reads that text (blanks around the numbers allowed); the zero size for text that does not have
// that form or holds a number that is not finite.
QSizeF QVSizeFromString(const QString &text);
