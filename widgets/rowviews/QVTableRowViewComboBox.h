// The combo box of view-based table rows: its text turns white, bold and shadowed while its row is
// selected (or its background style is not the normal one), the end of its editing goes to the
// enclosing kit table as the row text field's does, and a press first selects its row alone; a
// press in the box outside its title rect is a press on its list button.
#pragma once

#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/rowviews/QVTableRowViewControl.h"

class QVTableRowViewComboBox : public QVTableRowViewControl<QVComboBox>
{
    Q_OBJECT
public:
    explicit QVTableRowViewComboBox(QWidget *parent = nullptr);

    bool isListShowing() const override { return QVComboBox::isListShowing(); }

protected:
    // For a row box whose behaviour is a subclass of the cell (QVComboBox's own constructor).
    QVTableRowViewComboBox(QWidget *parent, const std::function<QVComboBoxCell *(QVComboBox *)> &makeCell);
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
