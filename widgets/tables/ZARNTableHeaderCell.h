// How a kit header draws a column title: clear of the strip that an overlaying vertical scroll bar
// covers at the header's right end. The program's style has no overlaying scroll bars, so there
// the frame stays whole.
#pragma once

#include <QRectF>

class QHeaderView;

namespace ZARNTableHeaderCell {

// The frame of a title in a header `headerWidth` wide whose right `cornerWidth` points are covered:
// a frame that reaches into that strip shrinks by the amount it reaches in, less one point (whole
// points, truncated toward zero).
QRectF interiorFrame(const QRectF &cellFrame, double headerWidth, double cornerWidth);

// The covered strip of `header`: the width of its view's vertical scroll bar while that bar is shown
// and overlays the content; 0 otherwise.
double coveredCornerWidth(const QHeaderView &header);

} // namespace ZARNTableHeaderCell
