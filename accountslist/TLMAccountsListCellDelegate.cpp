/*
 * Paints a list cell in up to three layers: a text shadow, the base class's cell over it, and a
 * lock picture on top. The model's ShadowRole and LockImageRole decide which extras an index gets,
 * and sizeHint reserves width for the same lock.
 */
#include "accountslist/TLMAccountsListCellDelegate.h"

#include "accountslist/TLMAccountsListModel.h"
#include "widgets/text/ZARNChiseledTextField.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

TLMAccountsListCellDelegate::TLMAccountsListCellDelegate(const ZARNRowDrawingView &view, QObject *parent)
    : ZARNTableCellDelegate(view, parent)
{
}

void TLMAccountsListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    if (!selected && index.data(TLMAccountsListModel::ShadowRole).toBool() && !cell.text.isEmpty()) {
        // The copy loses icon, background and focus state so that just the text is drawn a second
        // time, one unit lower. It has to come before the base paint, which puts the real text
        // over it.
        QStyleOptionViewItem shadow = cell;
        shadow.rect = frameOfCell(cell, index);
        shadow.features &= ~QStyleOptionViewItem::HasDecoration;
        shadow.icon = QIcon();
        shadow.backgroundBrush = Qt::NoBrush;
        shadow.state &= ~QStyle::State_HasFocus;
        const QColor color = ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor::shadowActive);
        shadow.palette.setColor(QPalette::Text, color);
        shadow.palette.setColor(QPalette::WindowText, color);
        // The text stays where the cell with its icon puts it.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
        shadow.rect = textRect;
        painter->save();
        painter->translate(0, 1);
        drawItem(painter, shadow, style);
        painter->restore();
    }
    ZARNTableCellDelegate::paint(painter, option, index);

    const QImage lock = index.data(TLMAccountsListModel::LockImageRole).value<QImage>();
    if (lock.isNull())
        return;
    const QRect frame = frameOfCell(cell, index);
    // The size in logical units: a 20 by 26 pixel image with ratio 2 takes 10 by 13.
    const QSizeF size = lock.deviceIndependentSize();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    // QRect::right() is the last column inside, hence the + 1. In a 100 by 20 frame at the origin,
    // with margin 3 and a 10 by 13 lock, x is 99 + 1 - 3 - 10 = 87 and y is 3.5 cut to 3.
    const QRectF place(frame.right() + 1 - margin - size.width(),
                       frame.top() + std::trunc((frame.height() - size.height()) * 0.5), size.width(),
                       size.height());
    painter->drawImage(place, lock);
}

QSize TLMAccountsListCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QSize size = ZARNTableCellDelegate::sizeHint(option, index);
    const QImage lock = index.data(TLMAccountsListModel::LockImageRole).value<QImage>();
    // The lock sets a minimum and isn't added to the text's width: a lock 10 wide asks for at
    // least 18.
    if (!lock.isNull())
        size.setWidth(std::max(size.width(), int(std::ceil(lock.deviceIndependentSize().width())) + 8));
    if (rowHeight > 0)
        size.setHeight(rowHeight);
    return size;
}
