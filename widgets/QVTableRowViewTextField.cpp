/*
 * Hands each paint event to paintRow, with no drawing of its own.
 */
#include "widgets/QVTableRowViewTextField.h"

QVTableRowViewTextField::QVTableRowViewTextField(QWidget *parent) : QVTableRowViewControl(parent) {}

void QVTableRowViewTextField::paintEvent(QPaintEvent *event)
{
    paintRow(event);
}
