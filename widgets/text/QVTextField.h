// The kit's text field: while it has the focus its editing formatter stands in for its formatter,
// Escape puts back the value and text it had when it took the focus (inside a table the focus then
// returns to the table), and while disabled it lets clicks through to what lies underneath. Its
// cell (QVTextFieldCell) moves the text by the baseline adjustment and gives the table style.
#pragma once

#include "widgets/text/QVFocusedEditing.h"
#include "widgets/text/QVTextFieldCell.h"

#include <QLineEdit>
#include <QVariant>

class QVTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit QVTextField(QWidget *parent = nullptr);

    // Formatters are not owned. Setting one leaves the text as it is.
    QVTextFieldFormatter *formatter() const { return currentFormatter; }
    void setFormatter(QVTextFieldFormatter *formatter) { currentFormatter = formatter; }
    QVTextFieldFormatter *editingFormatter() const { return focused.editingFormatter(); }
    void setEditingFormatter(QVTextFieldFormatter *formatter) { focused.setEditingFormatter(formatter); }
    QVTextFieldFormatter *savedFormatter() const { return focused.savedFormatter(); }
    QVariant savedObjectValue() const { return focused.savedObjectValue(); }
    QString savedStringValue() const { return focused.savedStringValue(); }

    // The value: the number the formatter in effect reads from the text (invalid when none), or the
    // text itself without a formatter. Setting one shows it through the formatter in effect.
    QVariant objectValue() const;
    void setObjectValue(const QVariant &value);

    // Puts back the value and text of the moment of focus, keeping the formatter in effect.
    void restoreSavedValue();
    // Escape: restoreSavedValue, then inside a table the focus goes back to the table.
    void cancelOperation();

    QVTextFieldCell &cell() { return fieldCell; }
    const QVTextFieldCell &cell() const { return fieldCell; }
    // Moves the text by the cell's baseline adjustment; call after changing it.
    void updateTextPosition();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool isEditing() const { return editing; }
    // The end of editing, once after each focus: the formatter back, the value shown through it.
    // `movement` says how editing ended (ZARNTableEditingMoves); the field itself does not use it.
    virtual void textDidEndEditing(int movement);

private:
    QVTextFieldFormatter *currentFormatter = nullptr;
    QVFocusedEditing focused;
    QVTextFieldCell fieldCell;
    bool editing = false;
};
