/*
 * Steps the number on the arrow keys and passes other keys on to QLineEdit.
 */
#include "checks/TLMCheckTemplateEditorNumberTextField.h"

#include <QKeyEvent>
#include <QLocale>

#include <cmath>

TLMCheckTemplateEditorNumberTextField::TLMCheckTemplateEditorNumberTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

void TLMCheckTemplateEditorNumberTextField::keyPressEvent(QKeyEvent *event)
{
    const bool up = event->key() == Qt::Key_Up;
    if ((!up && event->key() != Qt::Key_Down) || !hasFocus()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Text that does not read steps from zero, as an empty field would.
    bool read = false;
    const double current = QLocale().toDouble(text().trimmed(), &read);
    // The fraction is cut toward zero before the step: 2.7 goes up to 3 or down to 1, and -2.7
    // goes up to -1.
    const double whole = read && std::isfinite(current) ? std::trunc(current) : 0;
    setText(m_format.text(whole + (up ? 1 : -1)));
    selectAll();
    event->accept();
    Q_EMIT stepped();
}
