// What the owner of a completing combo box may decide about its list (the window controllers of the
// entry sheets and the import preview). Every call is optional: nothing means not answered, and the
// box does what it does by itself.
#pragma once

#include <QString>

#include <optional>

class QVComboBoxCell;

class QVComboBoxCellDelegate
{
public:
    virtual ~QVComboBoxCellDelegate() = default;

    // Scrolls the list itself (true) in place of the box's own scrolling.
    virtual std::optional<bool> comboBoxCellScrollItemAtIndexToTop(QVComboBoxCell *, qint64)
    {
        return std::nullopt;
    }
    // Asked when typing would open the closed list; false keeps it closed.
    virtual std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QVComboBoxCell *)
    {
        return std::nullopt;
    }
    // Told as the list opens: the place to rebuild the list, set the text to highlight and reload.
    virtual void comboBoxCellWillPopUp(QVComboBoxCell *) {}
    // Asked when typing goes on while the list is open; true closes it.
    virtual std::optional<bool> comboBoxCellShouldAutomaticallyDismiss(QVComboBoxCell *)
    {
        return std::nullopt;
    }
    // The text the box shows after an item was chosen.
    virtual std::optional<QString> comboBoxCellProposedStringValue(QVComboBoxCell *, const QString &proposed,
                                                                   const QString &original, qint64 index)
    {
        Q_UNUSED(proposed);
        Q_UNUSED(original);
        Q_UNUSED(index);
        return std::nullopt;
    }
};
