// The cells of a register: the kit's cells, drawn with what the register's model carries for each
// one: its text, colour, font (underlined on an expanded entry's amounts), alignment, elide mode,
// and the slant of a transfer, a shear of the text alone. A cell with a check state shows a check
// box centred in it, greyed when the model disables it; a left click on the box sets the opposite
// state in the model, which takes it as the user's click.
#pragma once

#include "widgets/images/ZARNCheckBoxImages.h"
#include "widgets/tables/ZARNTableCellDelegate.h"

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
    // Where the check box of a cell lies, centred in the cell's frame.
    QRect checkBoxRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       bool enabled) const;

    int rowHeight = 0;
    // The column's few looks of a box, drawn once each.
    mutable ZARNCheckBoxImages checkBoxImages;
};
