// Editing an etched label of the third scheme: the cell's own field editor, laid over the label,
// tells the label to stop drawing its etched text while the editor has the focus and to draw again
// when the editor loses it, so that only the editor's text shows. The editor draws its text without
// sub-pixel antialiasing, as the etched text is drawn.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

class TLMChiseledTextField_3;

class TLMChiseledTextFieldCellFieldEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLMChiseledTextFieldCellFieldEditor(QWidget *parent = nullptr);

    // The label being edited (not owned).
    TLMChiseledTextField_3 *delegate() const { return editedField; }
    void setDelegate(TLMChiseledTextField_3 *field) { editedField = field; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointer<TLMChiseledTextField_3> editedField;
};

class TLMChiseledTextFieldCell : public QObject
{
    Q_OBJECT
public:
    explicit TLMChiseledTextFieldCell(QObject *parent = nullptr);
    ~TLMChiseledTextFieldCell() override;

    // The cell's one editor, made on first use, placed over `view` with the view as its delegate.
    TLMChiseledTextFieldCellFieldEditor *fieldEditorForView(TLMChiseledTextField_3 *view);
    static bool allowsEditingTextAttributes() { return true; }

private:
    QPointer<TLMChiseledTextFieldCellFieldEditor> fieldEditor;
};
