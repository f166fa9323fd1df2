// Title frames of the kit's headers.

#include "widgets/tables/ZARNTableHeaderCell.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace ZARNTableHeaderCell {

// A negative `overlap` is how far the frame reaches into the strip. With a header 200 wide, a
// corner of 15 and a frame from 100 to 200, it is 185 - 200 + 1 = -14, so the width becomes 86. A
// frame ending at 186.5 gives -0.5, truncated to 0, and stays whole.
QRectF interiorFrame(const QRectF &cellFrame, double headerWidth, double cornerWidth)
{
    const double overlap =
        std::trunc((headerWidth - cornerWidth) - (cellFrame.x() + cellFrame.width()) + 1.0);
    if (overlap >= 0)
        return cellFrame;
    return QRectF(cellFrame.x(), cellFrame.y(), cellFrame.width() + overlap, cellFrame.height());
}

double coveredCornerWidth(const QHeaderView &header)
{
    const auto *view = qobject_cast<const QAbstractScrollArea *>(header.parentWidget());
    if (!view || header.orientation() != Qt::Horizontal)
        return 0;
    const QScrollBar *bar = view->verticalScrollBar();
    if (!bar || !bar->isVisible() || !bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        return 0;
    return bar->width();
}

} // namespace ZARNTableHeaderCell
