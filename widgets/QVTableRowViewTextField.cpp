#include "widgets/QVTableRowViewTextField.h"

#include "widgets/QVTableRowViewKeys.h"
#include "widgets/ZARNTableView.h"

#include <QKeyEvent>
#include <QStyleOptionFrame>

QVTableRowViewTextField::QVTableRowViewTextField(QWidget *parent) : QVTextField(parent)
{
    QVTableRowViewLineEdit::showRowThrough(this);
}

void QVTableRowViewTextField::tellSuperTextDidEndEditing(int movement)
{
    QVTextField::textDidEndEditing(movement);
}

void QVTableRowViewTextField::textDidEndEditing(int movement)
{
    if (!isEditing())
        return;
    // The table ends the field's editing through tellSuperTextDidEndEditing once it has moved on.
    if (ZARNTableView *table = QVTableRowViewLineEdit::enclosingTable(this))
        table->textControlDidEndEditing(this, movement);
}

bool QVTableRowViewTextField::event(QEvent *event)
{
    // Tab and Backtab end editing here rather than move the focus along the window's chain.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isEditing() &&
            QVTableRowViewLineEdit::enclosingTable(this)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QVTextField::event(event);
}

void QVTableRowViewTextField::keyPressEvent(QKeyEvent *event)
{
    const std::optional<int> movement = QVTableRowViewKeys::endingMovement(event);
    if (movement && isEditing() && QVTableRowViewLineEdit::enclosingTable(this)) {
        event->accept();
        textDidEndEditing(*movement);
        return;
    }
    QVTextField::keyPressEvent(event);
}

void QVTableRowViewTextField::paintEvent(QPaintEvent *event)
{
    // While it is edited the field shows its text as it is typed, with its cursor.
    if (hasFocus()) {
        QVTextField::paintEvent(event);
        return;
    }
    drawDecoratedIfNeeded(this, *this, [&] {
        if (!lineEdit.showsOtherText()) {
            QVTextField::paintEvent(event);
            return;
        }
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        lineEdit.paint(this, panel);
    });
}
