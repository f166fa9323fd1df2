// The contacts picker's name and picture cells: a name drawn as plain text with its bold part, and a
// picture drawn at its own size in the cell's top left corner.
#pragma once

#include "widgets/tables/ZARNTableCellDelegate.h"

class QVContactsCellDelegate : public ZARNTableCellDelegate
{
    Q_OBJECT
public:
    using ZARNTableCellDelegate::ZARNTableCellDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The bold system font that the bold part of a name is drawn in.
    static QFont boldNameFont();
};
