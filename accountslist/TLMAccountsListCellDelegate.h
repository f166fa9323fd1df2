// The cells of the accounts list: the kit's cells, with the All Accounts row's text shadowed while
// the row is not selected (one point lower, in the etched labels' active shadow colour), and the
// lock picture of a locked account at the right of its balance cell.
#pragma once

#include "widgets/tables/ZARNTableCellDelegate.h"

class TLMAccountsListCellDelegate : public ZARNTableCellDelegate
{
    Q_OBJECT
public:
    TLMAccountsListCellDelegate(const ZARNRowDrawingView &view, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Every row is this high; 0 keeps the kit's height.
    void setRowHeight(int height) { rowHeight = height; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int rowHeight = 0;
};
