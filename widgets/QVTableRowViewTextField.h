// The text field of view-based table rows: its text turns white, bold and shadowed while its row
// is selected (or its background style is not the normal one), and the end of its editing goes to
// the enclosing kit table, which decides where editing goes next and then ends the field's own
// editing (tellSuperTextDidEndEditing). Outside a kit table the end of editing is ignored.
#pragma once

#include "widgets/QVTableRowViewCell.h"
#include "widgets/QVTableRowViewLineEdit.h"
#include "widgets/QVTextField.h"
#include "widgets/ZARNTableRowTextControl.h"

class QVTableRowViewTextField : public QVTextField, public QVTableRowViewCell, public ZARNTableRowTextControl
{
    Q_OBJECT
public:
    explicit QVTableRowViewTextField(QWidget *parent = nullptr);

    int backgroundStyle() const override { return cellBackgroundStyle; }
    void setBackgroundStyle(int style) override { cellBackgroundStyle = style; }
    QVTableRowViewCellText cellText() const override { return lineEdit.shownText(this); }
    void setCellText(const QVTableRowViewCellText &text) override { lineEdit.setShownText(this, text); }
    QFont cellFont() const override { return font(); }

    // The field's inherited end of editing, run by the table once it has decided the move.
    void tellSuperTextDidEndEditing(int movement) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void textDidEndEditing(int movement) override;

private:
    int cellBackgroundStyle = 0;
    QVTableRowViewLineEdit lineEdit;
};
