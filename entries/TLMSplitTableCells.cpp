/*
 * Ends the editing of a split table's cells and reports it. textDidEndEditing records the
 * movement, and tellSuperTextDidEndEditing later passes the recorded one to editingDidEnd, but
 * only if an edit was really going on. The amount field first checks its text, and while that
 * cannot be read the end goes no further.
 */
#include "entries/TLMSplitTableCells.h"

#include "entries/TLMSplitTableModel.h"
#include "model/formatters/TLMAmountFormatter.h"

#include <QPointer>
#include <QTimer>

TLMSplitTableComboBox::TLMSplitTableComboBox(QWidget *parent) : TLMEntryDetailTableRowViewComboBox(parent) {}

void TLMSplitTableComboBox::textDidEndEditing(int movement)
{
    // The table ends the box's editing with no movement once it has moved on: the user's is kept.
    endingMovement = movement;
    TLMEntryDetailTableRowViewComboBox::textDidEndEditing(movement);
}

void TLMSplitTableComboBox::tellSuperTextDidEndEditing(int movement)
{
    // Asked before the base call, since the end of editing may clear it; a second call with no
    // edit going on then reports nothing.
    const bool wasEditing = isEditing();
    TLMEntryDetailTableRowViewComboBox::tellSuperTextDidEndEditing(movement);
    if (wasEditing && editingDidEnd)
        editingDidEnd(endingMovement);
}

TLMSplitTableAmountField::TLMSplitTableAmountField(QWidget *parent) : QVTableRowViewTextField(parent) {}

bool TLMSplitTableAmountField::textReads() const
{
    return TLMSplitTableModel::readAmount(text(), reading.get()).has_value();
}

void TLMSplitTableAmountField::textDidEndEditing(int movement)
{
    if (!isEditing())
        return;
    refused = !textReads();
    if (refused) {
        restoreSavedValue();
        selectAll();
        // A click elsewhere took the keyboard: it comes back once that click is handled.
        if (!hasFocus()) {
            const QPointer<TLMSplitTableAmountField> field(this);
            QTimer::singleShot(0, this, [field] {
                if (field && field->isVisible() && field->isEnabled())
                    field->setFocus(Qt::OtherFocusReason);
            });
        }
        // Neither the movement nor the base class hears of a refused end, so no value is stored
        // from here.
        return;
    }
    endingMovement = movement;
    QVTableRowViewTextField::textDidEndEditing(movement);
}

void TLMSplitTableAmountField::tellSuperTextDidEndEditing(int movement)
{
    const bool wasEditing = isEditing();
    QVTableRowViewTextField::tellSuperTextDidEndEditing(movement);
    if (wasEditing && editingDidEnd)
        editingDidEnd(endingMovement);
}
