// The combo box of view-based table rows: its text turns white, bold and shadowed while its row is
// selected (or its background style is not the normal one), the end of its editing goes to the
// enclosing kit table as the row text field's does, and a press first selects its row alone; a
// press in the box outside its title rect is a press on its list button.
#pragma once

#include "widgets/QVComboBox.h"
#include "widgets/QVTableRowViewCell.h"
#include "widgets/QVTableRowViewLineEdit.h"
#include "widgets/ZARNTableRowTextControl.h"

class QVTableRowViewComboBox : public QVComboBox, public QVTableRowViewCell, public ZARNTableRowTextControl
{
    Q_OBJECT
public:
    explicit QVTableRowViewComboBox(QWidget *parent = nullptr);

    int backgroundStyle() const override { return cellBackgroundStyle; }
    void setBackgroundStyle(int style) override { cellBackgroundStyle = style; }
    QVTableRowViewCellText cellText() const override { return lineEdit.shownText(this); }
    void setCellText(const QVTableRowViewCellText &text) override { lineEdit.setShownText(this, text); }
    QFont cellFont() const override { return font(); }

    bool isListShowing() const override { return QVComboBox::isListShowing(); }
    // The box's inherited end of editing, run by the table once it has decided the move.
    void tellSuperTextDidEndEditing(int movement) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void textDidEndEditing(int movement) override;

private:
    int cellBackgroundStyle = 0;
    QVTableRowViewLineEdit lineEdit;
};
