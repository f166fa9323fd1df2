/*
 * Routes presses and painting of a combo box that sits in a table row. A press first settles the
 * row selection, then reaches QVComboBox either as it came or moved onto the list button. Painting
 * goes through paintRow, which chooses between the box's own painting and the decorated one.
 */
#include "widgets/rowviews/QVTableRowViewComboBox.h"

#include "widgets/tables/ZARNTableView.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFrame>

QVTableRowViewComboBox::QVTableRowViewComboBox(QWidget *parent) : QVTableRowViewControl(parent) {}

QVTableRowViewComboBox::QVTableRowViewComboBox(QWidget *parent,
                                               const std::function<QVComboBoxCell *(QVComboBox *)> &makeCell)
    : QVTableRowViewControl(parent, makeCell)
{
}

void QVTableRowViewComboBox::mousePressEvent(QMouseEvent *event)
{
    if (ZARNTableView *table = QVTableRowViewLineEdit::enclosingTable(this)) {
        const int row = table->rowAt(mapTo(table->viewport(), rect().center()).y());
        // A row already selected is left as it is, so a press does not break up a selection of
        // several rows.
        if (row >= 0 && !table->selectionModel()->isRowSelected(row, table->rootIndex()))
            table->selectRowAlone(row);
    }
    const QPoint point = event->position().toPoint();
    if (!rect().contains(point) || cell()->titleRectForBounds(rect()).contains(point)) {
        QVComboBox::mousePressEvent(event);
        return;
    }
    // Outside the text: the press is taken where the list button's centre is.
    const QPointF arrow(width() - 10, height() * 0.5);
    // In a box 120 wide and 22 high the press lands at (110, 11).
    QMouseEvent onArrow(event->type(), arrow, mapTo(window(), arrow.toPoint()), mapToGlobal(arrow),
                        event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    onArrow.setTimestamp(event->timestamp());
    QVComboBox::mousePressEvent(&onArrow);
    event->setAccepted(onArrow.isAccepted());
}

void QVTableRowViewComboBox::paintEvent(QPaintEvent *event)
{
    // The decorated painting covers just panel and text, so the arrow is handed in to be drawn
    // over them.
    paintRow(event, [this] { drawListButtonArrow(); });
}
