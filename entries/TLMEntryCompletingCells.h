// The answers the entry sheets and the multiple-change sheet give alike as data source and delegate
// of their completing boxes (and the split table's completing cells). Each sheet says which detail
// a cell completes, what its list is and whether it has the keyboard, and itself answers how many
// items a cell lists, which item stands at an index and what a typed text completes to.
#pragma once

#include "model/completion/TLMCompletionLists.h"
#include "widgets/comboboxes/QVComboBoxCellDataSource.h"
#include "widgets/comboboxes/QVComboBoxCellDelegate.h"

#include <QStringList>

#include <optional>

class QVComboBoxCell;

class TLMEntryCompletingCells : public QVComboBoxCellDataSource, public QVComboBoxCellDelegate
{
public:
    // The list a cell shows for `text` (none: the list as last filtered).
    virtual QStringList completionList(QVComboBoxCell *cell, const std::optional<QString> &text) = 0;
    // The detail a cell completes; none for a cell that is no completing one.
    virtual std::optional<TLMCompletionDetail> completionDetailOfCell(QVComboBoxCell *cell) const = 0;
    // The typed text changed in a completing cell: the list follows the text.
    void completingTextDidChange(QVComboBoxCell *cell);

    std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *cell,
                                                                 const QString &text) override;
    std::optional<qint64> comboBoxCellIndentationForItemAtIndex(QVComboBoxCell *cell, qint64 index) override;
    std::optional<qint64> comboBoxCellIndexOfItemToSelectForStringValue(QVComboBoxCell *cell,
                                                                        const QString &text) override;
    std::optional<bool> comboBoxCellScrollItemAtIndexToTop(QVComboBoxCell *cell, qint64 index) override;
    std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QVComboBoxCell *cell) override;
    void comboBoxCellWillPopUp(QVComboBoxCell *cell) override;
    std::optional<bool> comboBoxCellShouldAutomaticallyDismiss(QVComboBoxCell *cell) override;
    std::optional<QString> comboBoxCellProposedStringValue(QVComboBoxCell *cell, const QString &proposed,
                                                           const QString &original, qint64 index) override;

protected:
    ~TLMEntryCompletingCells() override = default;
    // Whether the cell's control has the keyboard.
    virtual bool isBeingEdited(const QVComboBoxCell *cell) const = 0;
};
