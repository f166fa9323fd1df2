// The cells of a register: the kit's cells, drawn with what the register's model carries for each
// one: its text, colour, font (underlined on an expanded entry's amounts), alignment, elide mode,
// and the slant of a transfer, a shear of the text alone.
#pragma once

#include "widgets/ZARNTableCellDelegate.h"

class TLMAccountEntryCellDelegate : public ZARNTableCellDelegate
{
    Q_OBJECT
public:
    TLMAccountEntryCellDelegate(const ZARNRowDrawingView &view, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Every row is this high; 0 keeps the kit's height.
    void setRowHeight(int height) { rowHeight = height; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int rowHeight = 0;
};
