/*
 * Keeps one line edit as the editor for etched labels, made at the first request and then moved
 * from view to view. While it has the focus, the label it edits stops drawing; losing the focus
 * turns the drawing on again.
 */
#include "widgets/text/TLMChiseledTextFieldCell.h"

#include "widgets/text/TLMChiseledTextField.h"

TLMChiseledTextFieldCellFieldEditor::TLMChiseledTextFieldCellFieldEditor(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("chiseledTextFieldEditor"));
    setAccessibleName(tr("Text"));
    QFont plain = font();
    plain.setStyleStrategy(QFont::NoSubpixelAntialias);
    setFont(plain);
}

void TLMChiseledTextFieldCellFieldEditor::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (editedField)
        editedField->setSuspendDrawing(true);
}

void TLMChiseledTextFieldCellFieldEditor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (editedField)
        editedField->setSuspendDrawing(false);
}

TLMChiseledTextFieldCell::TLMChiseledTextFieldCell(QObject *parent) : QObject(parent) {}

TLMChiseledTextFieldCell::~TLMChiseledTextFieldCell()
{
    delete fieldEditor;
}

TLMChiseledTextFieldCellFieldEditor *
TLMChiseledTextFieldCell::fieldEditorForView(TLMChiseledTextField_3 *view)
{
    // Made without a parent; the view asked for becomes its parent below.
    if (!fieldEditor)
        fieldEditor = new TLMChiseledTextFieldCellFieldEditor;
    fieldEditor->setDelegate(view);
    // Without a view the editor keeps its former parent, geometry and text.
    if (view) {
        fieldEditor->setParent(view);
        fieldEditor->setGeometry(view->rect());
        fieldEditor->setText(view->stringValue());
        // Changing the parent hides a widget, so it must be shown after every move.
        fieldEditor->show();
    }
    return fieldEditor;
}
