// Draws a row of the recent-documents table: the document icon at 48 × 48 on the left, then the
// name in bold 13 points, the folder and the last-opened line in dark grey 11 points; the folder
// loses its head when too long, the other lines their tail. A selected row's text is white.
#pragma once

#include "widgets/tables/ZARNTableCellDelegate.h"

class TLMRecentDocumentCellDelegate : public ZARNTableCellDelegate
{
    Q_OBJECT
public:
    static constexpr int iconSize = 48;
    static constexpr int rowHeight = 58;

    TLMRecentDocumentCellDelegate(const ZARNRowDrawingView &view, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
