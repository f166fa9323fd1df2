// The cells of kit tables and outlines: Qt's styled cells, prepared the kit's way for selected rows
// (text in the view's highlighted text colour, white, and with the bold-text bit bold with a
// shadow: a copy of the text one point lower in black at 0.8 alpha), each inset by the view's cell
// inset, and the text of the first and last column moved clear of a rounded selection's ends.
// Where the view draws the selection itself (ZARNRowDrawing), its item options leave out Qt's
// selection colour and the cells draw no focus frame.
#pragma once

#include "widgets/drawing/ZARNItemTextDrawing.h"

#include <QStyledItemDelegate>

#include <array>

class ZARNRowDrawingView;

class ZARNTableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ZARNTableCellDelegate(const ZARNRowDrawingView &view, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Qt's size with the cell inset on each side, of the text as selected rows show it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The rect the cell draws in: the cell's rect inset by the cell inset, and a text cell of the
    // first or last column narrowed at the rounded selection's end.
    QRect frameOfCell(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // Every cell drawn by Qt's style, which the quick drawing of text cells must match.
    void setDrawsThroughStyle(bool throughStyle) { drawsThroughStyle = throughStyle; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    // The cell as the style's CE_ItemViewItem draws it, a cell of text alone the quick way.
    void drawItem(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style) const;

private:
    // The palettes that the text colours of the model gave cells, kept to be shared by later cells.
    struct TextColorPalette
    {
        bool made = false;
        qint64 baseKey = 0;
        QBrush text;
        QPalette palette;
    };
    void shareTextColorPalette(QStyleOptionViewItem *option, const QModelIndex &index) const;

    const ZARNRowDrawingView &view;
    bool drawsThroughStyle = false;
    mutable std::array<TextColorPalette, 4> textColorPalettes;
    mutable size_t nextTextColorPalette = 0;
    mutable ZARNItemTextDrawing::LaidOutTexts laidOutTexts;
};
