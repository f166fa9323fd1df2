/*
 * Draws the cells of a register and sets their height, adding to the kit's delegate what the model
 * supplies through its roles. The elide mode is put into the style option, which the slanted
 * drawing then uses too. A cell with a slant is painted here in two passes, first everything but
 * the text and then the text under a shear; other cells go to the base class.
 */
#include "mainwindow/TLMAccountEntryCellDelegate.h"

#include "mainwindow/TLMRegisterCellRoles.h"

#include <QApplication>
#include <QPainter>
#include <QTransform>

using namespace TLMRegisterCellRoles;

TLMAccountEntryCellDelegate::TLMAccountEntryCellDelegate(const ZARNRowDrawingView &view, QObject *parent)
    : ZARNTableCellDelegate(view, parent)
{
}

void TLMAccountEntryCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                                  const QModelIndex &index) const
{
    // The base class fills the option first, so that the model's elide mode replaces its choice.
    ZARNTableCellDelegate::initStyleOption(option, index);
    const QVariant elide = index.data(ElideModeRole);
    if (elide.isValid())
        option->textElideMode = Qt::TextElideMode(elide.toInt());
}

void TLMAccountEntryCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QVariant obliqueness = index.data(ObliquenessRole);
    if (!obliqueness.isValid()) {
        ZARNTableCellDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text, then the text sheared about its own baseline so that its foot
    // stays in place and its top leans right.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Kept from the full option, since the first pass draws a copy whose text is cleared.
    const QString text = cell.text;
    const QRect frame = frameOfCell(cell, index);
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    cell.rect = frame;
    QStyleOptionViewItem rest = cell;
    rest.text.clear();
    rest.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &rest, painter, rest.widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
    // The style's own side margin for item text, so slanted text lines up with upright text in the
    // same column.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(cell.font);
    const QString shown = metrics.elidedText(text, cell.textElideMode, inner.width());
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    painter->save();
    // Intersecting keeps the clip already set on the painter, and the leaning text cannot run into
    // the next cell.
    painter->setClipRect(frame, Qt::IntersectClip);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect placed =
        QStyle::alignedRect(cell.direction, cell.displayAlignment,
                            QSize(metrics.horizontalAdvance(shown), metrics.height()), inner);
    const double baseline = placed.top() + metrics.ascent();
    QTransform shear;
    shear.translate(0, baseline);
    // With a slant of 0.2 and the baseline moved to zero, a point 10 pixels above it shifts 2
    // pixels right and the baseline itself stays put.
    shear.shear(-obliqueness.toDouble(), 0);
    shear.translate(0, -baseline);
    painter->setTransform(shear, true);
    painter->drawText(QPointF(placed.left(), baseline), shown);
    painter->restore();
}

QSize TLMAccountEntryCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QSize size = ZARNTableCellDelegate::sizeHint(option, index);
    if (rowHeight > 0)
        size.setHeight(rowHeight);
    return size;
}
