/*
 * Ties a combo box's keys, presses and painting to the table row it sits in. A key that ends
 * editing goes through keyPressEvent to textDidEndEditing, which only reports to the enclosing
 * table; the box's own ending runs when tellSuperTextDidEndEditing is called. Keys keep their
 * inherited handling when nothing is being edited or no table encloses the box.
 */
#include "widgets/QVTableRowViewComboBox.h"

#include "widgets/QVTableRowViewKeys.h"
#include "widgets/ZARNTableView.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFrame>

QVTableRowViewComboBox::QVTableRowViewComboBox(QWidget *parent) : QVComboBox(parent)
{
    QVTableRowViewLineEdit::showRowThrough(this);
}

void QVTableRowViewComboBox::tellSuperTextDidEndEditing(int movement)
{
    // The qualified call bypasses the override below, which would report to the table again.
    QVComboBox::textDidEndEditing(movement);
}

void QVTableRowViewComboBox::textDidEndEditing(int movement)
{
    if (!isEditing())
        return;
    if (ZARNTableView *table = QVTableRowViewLineEdit::enclosingTable(this))
        table->textControlDidEndEditing(this, movement);
}

bool QVTableRowViewComboBox::event(QEvent *event)
{
    // Tab and Backtab end editing here rather than move the focus along the window's chain.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isEditing() &&
            QVTableRowViewLineEdit::enclosingTable(this)) {
            // QWidget's own event() would use these keys for focus traversal before keyPressEvent
            // saw them.
            keyPressEvent(key);
            return true;
        }
    }
    return QVComboBox::event(event);
}

void QVTableRowViewComboBox::keyPressEvent(QKeyEvent *event)
{
    const std::optional<int> movement = QVTableRowViewKeys::endingMovement(event);
    if (movement && isEditing() && QVTableRowViewLineEdit::enclosingTable(this)) {
        event->accept();
        textDidEndEditing(*movement);
        return;
    }
    QVComboBox::keyPressEvent(event);
}

void QVTableRowViewComboBox::mousePressEvent(QMouseEvent *event)
{
    if (ZARNTableView *table = QVTableRowViewLineEdit::enclosingTable(this)) {
        const int row = table->rowAt(mapTo(table->viewport(), rect().center()).y());
        // A row that is already selected is left alone, so a press does not collapse a selection
        // of several rows.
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
    // The moved press carries matching local, window and global positions. In a box 120 by 22 it
    // lands at (110, 11).
    QMouseEvent onArrow(event->type(), arrow, mapTo(window(), arrow.toPoint()), mapToGlobal(arrow),
                        event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    onArrow.setTimestamp(event->timestamp());
    QVComboBox::mousePressEvent(&onArrow);
    // Qt reads acceptance from the original event when it decides whether the parent gets the
    // press too.
    event->setAccepted(onArrow.isAccepted());
}

void QVTableRowViewComboBox::paintEvent(QPaintEvent *event)
{
    // While it is edited the box shows its text as it is typed, with its cursor.
    if (hasFocus()) {
        QVComboBox::paintEvent(event);
        return;
    }
    drawDecoratedIfNeeded(this, *this, [&] {
        if (!lineEdit.showsOtherText()) {
            QVComboBox::paintEvent(event);
            return;
        }
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        lineEdit.paint(this, panel);
        // The inherited painting is skipped on this path, so the arrow is drawn separately.
        drawListButtonArrow();
    });
}
