/*
 * Paints one table row from state it looks up afresh: the row number comes from the frame's
 * position, and the selection, colours and style from the table. The caller sets the table and the
 * frame first, then calls viewWillDraw before drawing. The background has to be painted before the
 * selection, since it fills the whole dirty rect and would cover it.
 */
#include "widgets/rowviews/QVTableRowView.h"

#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/tables/ZARNRowDrawing.h"
#include "widgets/tables/ZARNTableView.h"

#include <QLinearGradient>
#include <QPainter>

using namespace ZARNNSTableViewSelectionColorAdditions;

void QVTableRowView::setTableView(ZARNTableView *tableView)
{
    table = tableView;
}

int QVTableRowView::row() const
{
    // The centre lies clear of the borders to the neighbouring rows. The number isn't stored, so
    // it follows the frame when that moves.
    return table ? table->rowAt(int(rowFrame.center().y())) : -1;
}

bool QVTableRowView::isSelected() const
{
    const int shown = row();
    // A row of -1 ends the test before the table, possibly null, is used.
    return shown >= 0 && table->isRowSelected(shown);
}

bool QVTableRowView::selectionShouldDrawActive() const
{
    return table && table->isActiveWindow();
}

QColor QVTableRowView::backgroundColor() const
{
    if (ownBackground.isValid())
        return ownBackground;
    return table ? table->palette().color(QPalette::Base) : QColor(Qt::white);
}

QList<QWidget *> QVTableRowView::rowWidgets() const
{
    QList<QWidget *> widgets;
    const int shown = row();
    if (shown < 0 || !table->model())
        return widgets;
    // Only cells with a widget set on their index count; cells painted by a delegate give null and
    // are passed over.
    for (int column = 0; column < table->model()->columnCount(table->rootIndex()); ++column)
        if (QWidget *cell = table->indexWidget(table->model()->index(shown, column, table->rootIndex()))) {
            widgets << cell;
            widgets << ZARNNSViewAdditions::allSubviews(cell);
        }
    return widgets;
}

// Compares with the selection seen at the last call. That starts as false, so a row already
// selected at its first draw marks its widgets too.
void QVTableRowView::viewWillDraw()
{
    const bool selected = isSelected();
    if (selected != wasSelected)
        for (QWidget *widget : rowWidgets())
            widget->update();
    wasSelected = selected;
}

QPainterPath QVTableRowView::selectionPath(const QRectF &rect, quint32 highlightStyle)
{
    return ZARNRowDrawing::selectionShape(rect, highlightStyle);
}

void QVTableRowView::drawOutline(QPainter &painter, const QRectF &rect, quint32 highlightStyle,
                                 const QColor &color)
{
    painter.save();
    // The rectangular flag wins over the round ones, and a style with none of the three flags is
    // also drawn as a rectangle.
    const bool rectangular = (highlightStyle & ZARNTableDefaultHighlight::rectangularSelection) ||
                             !(highlightStyle & (ZARNTableDefaultHighlight::roundEndedSelection |
                                                 ZARNTableDefaultHighlight::roundedCornerSelection));
    if (rectangular) {
        // A one-point frame inside the rect.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), color);
        painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), color);
        // The side bars leave out the corners the top and bottom bars have painted, so a
        // translucent colour isn't laid on twice: in a rect 20 high they are 18 high.
        painter.fillRect(QRectF(rect.left(), rect.top() + 1, 1, rect.height() - 2), color);
        painter.fillRect(QRectF(rect.right() - 1, rect.top() + 1, 1, rect.height() - 2), color);
    } else {
        // With a height of 21 the radius is 10 for round ends and 4 for rounded corners; round
        // ends win when both flags are set.
        const double factor = (highlightStyle & ZARNTableDefaultHighlight::roundEndedSelection) ? 0.5 : 0.2;
        const float radius = float((rect.height() - 1) * factor);
        QPainterPath outline;
        // A pen one wide lies half on each side of its path, so the inset of 0.5 keeps the line
        // within the rect.
        outline.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(color, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    painter.restore();
}

void QVTableRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    if (!table)
        return;
    // Leaves the spacing below the row free, so that selections of neighbouring rows stay apart.
    const QRectF rect = bounds().adjusted(0, 0, 0, -table->intercellSpacingHeight());
    const quint32 style = table->highlightStyle();
    const QPainterPath path = selectionPath(rect, style);
    const bool active = selectionShouldDrawActive();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (active) {
        // The shared pointer keeps the gradient alive while both its colours are read.
        const std::shared_ptr<const ZARNSelectionGradient> gradient = selectionGradient();
        QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
        fill.setColorAt(0, gradient->start);
        fill.setColorAt(1, gradient->end);
        painter.fillPath(path, fill);
    } else {
        painter.fillPath(path, selectionInactiveColor());
    }
    painter.restore();
    // Drawn after the fill, on the same rect and style, so that the line lies on top of the fill's
    // edge.
    drawOutline(painter, rect, style,
                active ? selectionOutlineActiveColor() : selectionOutlineInactiveColor());
}

void QVTableRowView::drawBackgroundInRect(QPainter &painter, const QRectF &dirtyRect)
{
    QColor fill = backgroundColor();
    if (table && table->usesAlternatingRowBackgroundColors()) {
        // The table's own two colours (its palette's when it names none); any other number of
        // colours leaves the row in its background colour.
        const QList<QColor> colors = table->alternatingRowBackgroundColors();
        // Without a row, -1 is treated as row 0, which keeps the index into the colours valid. Row
        // 3 gives 3 % 2 = 1, the second colour.
        const int shown = qMax(0, row());
        if (colors.isEmpty())
            fill = table->alternatingRowBackgroundColor(shown % 2 == 1);
        else if (colors.size() == 2)
            fill = colors.at(shown % 2);
    }
    painter.fillRect(dirtyRect, fill);
}
