// The kit's completing combo box: a line edit with a list of its own (QVComboBoxCell has the
// behaviour). While it has the focus it shows its value through the editing formatter; Escape puts
// back the value it had when it got the focus, and inside a table row gives the focus back to the
// table. It tells an enclosing kit table that it edits a cell, so that Return with the list open
// chooses the item and editing stays in the row. A click on the disabled box reaches the control
// underneath (QVNSComboBoxAdditions).
#pragma once

#include "widgets/QVComboBoxCell.h"
#include "widgets/ZARNTableEditedCell.h"

#include <QLineEdit>
#include <QVariant>

#include <optional>

// Turns a value into text and back, for the box's formatter and editing formatter.
class QVComboBoxFormatter
{
public:
    virtual ~QVComboBoxFormatter() = default;
    virtual QString stringForObjectValue(const QVariant &value) const = 0;
    // Nothing when the text is no value.
    virtual std::optional<QVariant> objectValueForString(const QString &text) const = 0;
};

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
    QVComboBoxFormatter *formatter() const { return currentFormatter; }
    void setFormatter(QVComboBoxFormatter *formatter);
    QVComboBoxFormatter *editingFormatter() const { return formatterWhileEditing; }
    void setEditingFormatter(QVComboBoxFormatter *formatter) { formatterWhileEditing = formatter; }
    QVComboBoxFormatter *savedFormatter() const { return formatterBeforeEditing; }
    QVariant objectValue() const;
    void setObjectValue(const QVariant &value);

    // The values when the box got the focus; they stay until the next focus.
    QVariant savedObjectValue() const { return objectValueAtFocus; }
    QString savedStringValue() const { return stringValueAtFocus; }
    void restoreSavedValue();
    // Escape: the saved value back, and inside a table row the focus back to the table.
    void cancelOperation();
    // The field's cut, which completes nothing.
    void cut();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void becomeFirstResponder();
    void textDidEndEditing();
    void textEdited(const QString &text);
    // Puts the text where the cell's title rect is (the table look has no frame).
    void syncFieldEditorFrame();

    QVComboBoxCell *comboBoxCell;
    QVComboBoxFormatter *currentFormatter = nullptr;
    QVComboBoxFormatter *formatterWhileEditing = nullptr;
    QVComboBoxFormatter *formatterBeforeEditing = nullptr;
    QVariant objectValueAtFocus;
    QString stringValueAtFocus;
    bool editing = false;
};
