// The controls of a split table's cells. The text columns are completing row combo boxes built on
// the entry-detail cell (the to/from and description cells also offer the case-variant replace);
// the amount columns are row text fields. Each hands the end of its editing, with the movement
// that ended it, to the table's delegate, which stores the cell's value in the line.
//
// An amount field whose text its currency cannot read refuses to end its editing: it shows the
// value it had when editing began again, selected, and keeps the keyboard, so that a typing
// mistake never stores 0 in the line.
#pragma once

#include "widgets/rowviews/QVTableRowViewTextField.h"
#include "widgets/rowviews/TLMEntryDetailTableRowViewComboBox.h"

#include <functional>
#include <memory>

class TLMAmountFormatter;

class TLMSplitTableComboBox : public TLMEntryDetailTableRowViewComboBox
{
public:
    explicit TLMSplitTableComboBox(QWidget *parent = nullptr);
    // Run after the box's own end of editing, with the movement that ended it.
    std::function<void(int movement)> editingDidEnd;

    void tellSuperTextDidEndEditing(int movement) override;

protected:
    void textDidEndEditing(int movement) override;

private:
    int endingMovement = 0;
};

class TLMSplitTableAmountField : public QVTableRowViewTextField
{
public:
    explicit TLMSplitTableAmountField(QWidget *parent = nullptr);
    std::function<void(int movement)> editingDidEnd;
    // The formatter that must read the typed text (null: plain numbers).
    void setReadingFormatter(std::shared_ptr<TLMAmountFormatter> formatter)
    {
        reading = std::move(formatter);
    }
    // Whether the last attempt to end the editing was refused.
    bool refusedEndOfEditing() const { return refused; }
    // Whether the text reads as an amount now.
    bool textReads() const;

    void tellSuperTextDidEndEditing(int movement) override;

protected:
    void textDidEndEditing(int movement) override;

private:
    std::shared_ptr<TLMAmountFormatter> reading;
    int endingMovement = 0;
    bool refused = false;
};
