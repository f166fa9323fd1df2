// The text field of view-based table rows: its text turns white, bold and shadowed while its row
// is selected (or its background style is not the normal one), and the end of its editing goes to
// the enclosing kit table (QVTableRowViewControl).
#pragma once

#include "widgets/rowviews/QVTableRowViewControl.h"
#include "widgets/text/QVTextField.h"

class QVTableRowViewTextField : public QVTableRowViewControl<QVTextField>
{
    Q_OBJECT
public:
    explicit QVTableRowViewTextField(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
