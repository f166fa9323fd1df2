/*
 * Computes rectangles and paints nothing; the table style that isTableStyle works out is passed
 * back in to the two rect methods.
 */
#include "widgets/text/QVTextFieldCell.h"

#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QAbstractItemView>

#include <algorithm>
#include <cmath>

bool QVTextFieldCell::isTableStyle(const QWidget *controlView) const
{
    if (mode == 2)
        return true;
    return mode == 0 && controlView &&
           ZARNNSViewAdditions::superviewOfClass<QAbstractItemView>(controlView) != nullptr;
}

QRect QVTextFieldCell::titleRectForBounds(const QRect &bounds, const QRect &platformRect, int textHeight,
                                          bool tableStyle) const
{
    if (!tableStyle)
        return platformRect.translated(0, -int(adjustment));
    // The y axis points down here, as in the flipped control the rule speaks of.
    const int y = bounds.y() + int(std::ceil((bounds.height() - textHeight) / 2.0)) - int(adjustment);
    // With bounds 10 high at y 0, text 15 high and no adjustment, y is -2 and the height is cut to
    // 12, ending at the bottom edge.
    const int height = std::min(textHeight, bounds.y() + bounds.height() - y);
    return QRect(platformRect.x(), y, platformRect.width(), height);
}

QRect QVTextFieldCell::focusRingRect(const QRect &frame, bool tableStyle)
{
    return tableStyle ? frame.adjusted(-1, -2, 1, 1) : frame;
}
