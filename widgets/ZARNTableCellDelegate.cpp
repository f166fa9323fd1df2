/*
 * Draws table cells so that they fit a highlight painted by the table itself. ZARNRowDrawingView
 * supplies the highlight style, the cell inset and the column positions, and is held by reference,
 * so it must outlive the delegate. For each cell, paint fills in the option, narrows its
 * rectangle, removes Qt's own selection where the kit draws it, and lets the widget's style draw
 * the rest, with a text shadow first if the style asks for one. sizeHint adds the same inset, so
 * that a cell's content still fits after the narrowing.
 */
#include "widgets/ZARNTableCellDelegate.h"

#include "widgets/ZARNRowDrawing.h"
#include "widgets/ZARNRowDrawingView.h"
#include "widgets/ZARNTableDefaultHighlight.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

using namespace ZARNTableDefaultHighlight;

namespace {

const QColor shadowColor = QColor::fromRgbF(0, 0, 0, 0.8f);

// An option without a widget falls back to the application's style.
QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// Styles use HighlightedText for selected cells and Text for others, so both roles are set and the
// colour holds in either state.
void setTextColor(QStyleOptionViewItem &option, const QColor &color)
{
    option.palette.setColor(QPalette::Text, color);
    option.palette.setColor(QPalette::HighlightedText, color);
}

} // namespace

ZARNTableCellDelegate::ZARNTableCellDelegate(const ZARNRowDrawingView &view, QObject *parent)
    : QStyledItemDelegate(parent), view(view)
{
}

void ZARNTableCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!view.highlightsCellContents(index, option->state.testFlag(QStyle::State_Selected)))
        return;
    setTextColor(*option, Qt::white);
    if (view.highlightStyle() & boldWhiteShadowedText)
        option->font.setBold(true);
}

// Expects an option already filled by initStyleOption, since HasDisplay is what marks a text cell.
// With a 100 by 20 cell at the origin, an inset of 2 by 1 and a text inset of 5, the first
// column's text runs from x 7 to 98, and a middle column's from 2 to 98.
QRect ZARNTableCellDelegate::frameOfCell(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSizeF inset = view.cellInset();
    QRectF frame =
        QRectF(option.rect).adjusted(inset.width(), inset.height(), -inset.width(), -inset.height());
    const bool textCell = option.features.testFlag(QStyleOptionViewItem::HasDisplay);
    const int textInset = ZARNRowDrawing::roundedEndTextInset(view.highlightStyle(), frame.height());
    if (textCell && textInset > 0) {
        const int position = view.shownColumnPosition(index.column());
        // A sole shown column is both first and last and is narrowed at both ends.
        if (position == 0)
            frame.adjust(textInset, 0, 0, 0);
        // The check for a negative position matters when no column is shown, since -1 would then
        // equal the count less one.
        if (position >= 0 && position == view.numberOfShownColumns() - 1)
            frame.adjust(0, 0, -textInset, 0);
    }
    return frame.toRect();
}

void ZARNTableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.rect = frameOfCell(cell, index);
    const quint32 style = view.highlightStyle();
    // Otherwise the style would paint its own selection and focus over the kit's. The text colour
    // was settled by initStyleOption while the state was still there.
    if (style & selectionDrawnByKit)
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyle *qtStyle = styleOf(cell);
    // This asks with the caller's option, because the selected flag may just have been removed
    // from cell.
    const bool shadowed = (style & boldWhiteShadowedText) && !cell.text.isEmpty() &&
                          view.highlightsCellContents(index, option.state.testFlag(QStyle::State_Selected));
    if (shadowed) {
        // The text alone, one point lower, in the shadow's colour.
        QStyleOptionViewItem shadow = cell;
        shadow.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        shadow.backgroundBrush = Qt::NoBrush;
        setTextColor(shadow, shadowColor);
        const QRect textRect = qtStyle->subElementRect(QStyle::SE_ItemViewItemText, &shadow, shadow.widget);
        painter->save();
        // The clip is set after the shift, so it moves down with the text. It keeps the icon and
        // check box from being drawn twice, and intersecting respects the clip already on the
        // painter.
        painter->translate(0, 1);
        painter->setClipRect(textRect, Qt::IntersectClip);
        qtStyle->drawControl(QStyle::CE_ItemViewItem, &shadow, painter, shadow.widget);
        painter->restore();
    }
    // Drawn after the shadow, so the text lies on top of it.
    qtStyle->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}

QSize ZARNTableCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSizeF inset = view.cellInset();
    // Both sides are summed before rounding up: an inset of 1.25 adds 3, not 4.
    return QStyledItemDelegate::sizeHint(option, index) +
           QSize(int(std::ceil(2 * inset.width())), int(std::ceil(2 * inset.height())));
}
