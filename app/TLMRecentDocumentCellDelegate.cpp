/*
 * Paints a row by asking the model for its icon and for each text line by role, then placing the
 * lines as one block, centred in the height of the cell beside the icon. A small table holds what
 * differs between the lines, so one loop can measure the block and a second can draw it. Both
 * loops have to advance by the same amount per line, or the block is no longer centred.
 */
#include "app/TLMRecentDocumentCellDelegate.h"

#include "app/TLMRecentDocumentsModel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

namespace {

// Starts from the application's font, so the family follows it and only size and weight are set
// here.
QFont systemFontOfSize(double points, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

TLMRecentDocumentCellDelegate::TLMRecentDocumentCellDelegate(const ZARNRowDrawingView &view, QObject *parent)
    : ZARNTableCellDelegate(view, parent)
{
}

void TLMRecentDocumentCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QRect frame = frameOfCell(cell, index);
    const bool selected = cell.state.testFlag(QStyle::State_Selected);

    painter->save();
    // In a frame 58 high with its top at 0, the centre is row 28, so the icon starts at 28 - 24 =
    // 4 and leaves 4 rows above it and 6 below.
    const QRect iconRect(frame.left() + 4, frame.center().y() - iconSize / 2, iconSize, iconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);

    const QFont nameFont = systemFontOfSize(13, true);
    const QFont smallFont = systemFontOfSize(11, false);
    const QColor dark = selected ? QColor(Qt::white) : QColor::fromRgbF(0.333, 0.333, 0.333);
    const struct
    {
        int role;
        QFont font;
        QColor colour;
        Qt::TextElideMode elide;
        // Moves the baseline of this line alone. It is not part of the measured height, so the
        // lines below stay where they are.
        double lowered;
    } lines[] = {
        {TLMRecentDocumentsModel::nameRole, nameFont, selected ? QColor(Qt::white) : QColor(Qt::black),
         Qt::ElideRight, 2},
        {TLMRecentDocumentsModel::folderRole, smallFont, dark, Qt::ElideLeft, 0},
        {TLMRecentDocumentsModel::lastOpenedRole, smallFont, dark, Qt::ElideRight, 0},
    };
    double height = 0;
    for (const auto &line : lines)
        height += QFontMetricsF(line.font).lineSpacing() + 1;
    // QRect::right() is the last column inside the rectangle: with the frame at 0 the icon covers
    // 4 to 51 and the text starts at 59.
    const double left = iconRect.right() + 8;
    // A column narrower than the icon and its margins would give a negative width, so it stops at
    // zero.
    const double width = std::max(0.0, double(frame.right()) - left - 2);
    double y = frame.top() + (frame.height() - height) / 2;
    for (const auto &line : lines) {
        const QFontMetricsF metrics(line.font);
        const QString text = metrics.elidedText(index.data(line.role).toString(), line.elide, width);
        painter->setFont(line.font);
        painter->setPen(line.colour);
        // Drawing at a point sets the baseline, not the top, hence the added ascent.
        painter->drawText(QPointF(left, y + metrics.ascent() + line.lowered), text);
        y += metrics.lineSpacing() + 1;
    }
    painter->restore();
}

QSize TLMRecentDocumentCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    return {ZARNTableCellDelegate::sizeHint(option, index).width(), rowHeight};
}
