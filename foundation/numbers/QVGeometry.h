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

// The size text of the platform: width and height in braces, separated by a comma and a blank
// ("{492, 242}"), each in its shortest form with a decimal point whatever the locale.
QString QVStringFromSize(const QSizeF &size);
// Reads that text (blanks around the numbers allowed); the zero size for text that does not have
// that form or holds a number that is not finite.
QSizeF QVSizeFromString(const QString &text);
