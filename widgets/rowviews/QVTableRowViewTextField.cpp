/*
 * Sends the text field's painting through paintRow, with nothing drawn over it.
 */
#include "widgets/rowviews/QVTableRowViewTextField.h"

QVTableRowViewTextField::QVTableRowViewTextField(QWidget *parent) : QVTableRowViewControl(parent) {}

void QVTableRowViewTextField::paintEvent(QPaintEvent *event)
{
    paintRow(event);
}
