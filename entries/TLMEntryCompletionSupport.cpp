#include "entries/TLMEntryCompletionSupport.h"

#include "model/preferences/TLMPreferences.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"

#include <QFocusEvent>

using TLMCompletionLists::stringByRemovingTrailingColons;
using Moves = ZARNTableEditingMoves::Movement;

namespace TLMEntryCompletionSupport {

bool showsMatchingItems()
{
    return TLMPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus();
}

QString prefixOf(const QLineEdit *field)
{
    const QString text = field->text();
    if (field->hasSelectedText() && field->selectionStart() + field->selectedText().size() == text.size())
        return text.left(field->selectionStart());
    return text;
}

void prepareCompletingCell(QVComboBoxCell *cell, QVComboBoxCellDataSource *dataSource,
                           QVComboBoxCellDelegate *delegate)
{
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    cell->setDataSource(dataSource);
    cell->setDelegate(delegate);
    cell->setUsesDataSource(true);
    cell->setAutomaticallyPopsUp(preferences.showMatchingItemsInEntryDetailMenus() &&
                                 preferences.automaticallyPopUpEntryDetailMenus());
}

std::optional<int> movementOfFocusOut(QVComboBox *box, const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // The box's own list taking the keyboard and another window turning active leave the edit
    // going, as the box itself does.
    const bool goesOn =
        (reason == Qt::PopupFocusReason && box->isListShowing()) || reason == Qt::ActiveWindowFocusReason;
    if (goesOn)
        return std::nullopt;
    return reason == Qt::TabFocusReason       ? Moves::tabMovement
           : reason == Qt::BacktabFocusReason ? Moves::backtabMovement
                                              : Moves::otherMovement;
}

void dropTrailingColons(QLineEdit *control)
{
    const QString stripped = stringByRemovingTrailingColons(control->text());
    if (stripped != control->text())
        control->setText(stripped);
}

} // namespace TLMEntryCompletionSupport
