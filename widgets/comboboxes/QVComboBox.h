// The kit's completing combo box: a line edit with a list of its own (QVComboBoxCell has the
// behaviour). While it has the focus it shows its value through the editing formatter; Escape puts
// back the value it had when it got the focus, and inside a table row gives the focus back to the
// table. It tells an enclosing kit table that it edits a cell, so that Return with the list open
// chooses the item and editing stays in the row. A click on the disabled box reaches the control
// underneath (QVNSComboBoxAdditions).
#pragma once

#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/text/QVFocusedEditing.h"
#include "widgets/tables/ZARNTableEditedCell.h"

#include <QLineEdit>
#include <QVariant>

#include <functional>
#include <optional>

class QVComboBox : public QLineEdit, public ZARNTableEditedCell
{
    Q_OBJECT
public:
    explicit QVComboBox(QWidget *parent = nullptr);

    QVComboBoxCell *cell() const { return comboBoxCell; }
    bool isListShowing() const override { return comboBoxCell->isListShowing(); }
    bool reloadOnNextPopUp() const { return comboBoxCell->reloadOnNextPopUp(); }
    void setReloadOnNextPopUp(bool reload) { comboBoxCell->setReloadOnNextPopUp(reload); }

    // Values through the formatter in effect (none: the text itself). Formatters are not owned.
    QVTextFieldFormatter *formatter() const { return currentFormatter; }
    void setFormatter(QVTextFieldFormatter *formatter);
    QVTextFieldFormatter *editingFormatter() const { return focused.editingFormatter(); }
    void setEditingFormatter(QVTextFieldFormatter *formatter) { focused.setEditingFormatter(formatter); }
    QVTextFieldFormatter *savedFormatter() const { return focused.savedFormatter(); }
    QVariant objectValue() const;
    void setObjectValue(const QVariant &value);

    // The values when the box got the focus; they stay until the next focus.
    QVariant savedObjectValue() const { return focused.savedObjectValue(); }
    QString savedStringValue() const { return focused.savedStringValue(); }
    void restoreSavedValue();
    // Escape: the saved value back, and inside a table row the focus back to the table.
    void cancelOperation();
    // The field's cut, which completes nothing.
    void cut();

protected:
    // For a box whose behaviour is a subclass of the cell: `makeCell` makes it for the box.
    QVComboBox(QWidget *parent, const std::function<QVComboBoxCell *(QVComboBox *)> &makeCell);
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool isEditing() const { return editing; }
    // The end of editing, once after each focus: the cell's end (the list closed, the text
    // completed) and the formatter back. `movement` (ZARNTableEditingMoves) is not used here.
    virtual void textDidEndEditing(int movement);
    // The list button's arrow, in the strip right of the text (not in the table look).
    void drawListButtonArrow();

private:
    void becomeFirstResponder();
    void textEdited(const QString &text);
    // The cell told where editing begins: the table whose row the box edits in the table look,
    // else the box itself.
    void tellCellEditingBegan();
    // Puts the text where the cell's title rect is (the table look has no frame).
    void syncFieldEditorFrame();

    QVComboBoxCell *comboBoxCell;
    QVTextFieldFormatter *currentFormatter = nullptr;
    // Shared with the kit's text field: the formatter, value and text of the moment of focus.
    QVFocusedEditing focused;
    bool editing = false;
};
