/*
 * Holds the stateless helpers the sheets call around a completing edit: wiring a cell beforehand,
 * reading the typed part during it, and judging the loss of focus and tidying the text at its end.
 * Cells are recognised by identity with a sheet's three boxes first, and otherwise by the tag on
 * their control. The helpers keep nothing between calls; they read the preferences, the controls
 * and the table afresh.
 */
#include "entries/TLMEntryCompletionSupport.h"

#include "model/preferences/TLMPreferences.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"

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
    // Only a selection reaching the end counts as a completed tail. In "Groceries", a selection of
    // 6 from 3 ends at 9, the full length, and leaves "Gro"; a selection of 3 from 2 ends at 5 and
    // leaves the whole text. With everything selected the result is empty.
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
    // Both preferences must be on. They are read once here, so a later change reaches this setting
    // only when the cell is prepared again.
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
    // Every remaining reason, a mouse click included, ends the edit without a direction. So does a
    // popup taking the focus while the box's own list is not showing.
    return reason == Qt::TabFocusReason       ? Moves::tabMovement
           : reason == Qt::BacktabFocusReason ? Moves::backtabMovement
                                              : Moves::otherMovement;
}

void dropTrailingColons(QLineEdit *control)
{
    const QString stripped = stringByRemovingTrailingColons(control->text());
    // Text without trailing colons is left alone, because setText would move the cursor and clear
    // the undo history.
    if (stripped != control->text())
        control->setText(stripped);
}

std::optional<TLMCompletionDetail> detailOfSheetCell(const QVComboBoxCell *cell, const QVComboBox *payee,
                                                     const QVComboBox *description, const QVComboBox *category)
{
    if (!cell)
        return std::nullopt;
    // The three boxes are dereferenced without a check, so callers must pass existing ones.
    if (cell == payee->cell())
        return TLMCompletionDetail::toFrom;
    if (cell == description->cell())
        return TLMCompletionDetail::description;
    if (cell == category->cell())
        return TLMCompletionDetail::category;
    // A missing control or an unset tag gives 0, which the range check below turns away.
    const int tag = cell->controlView() ? cell->controlView()->property("tag").toInt() : 0;
    if (tag < 100 || tag > 102)
        return std::nullopt;
    // Tags 100, 101 and 102 become the detail values 0, 1 and 2, so the tags given to split cells
    // must keep to the order of the enumeration.
    return TLMCompletionDetail(tag - 100);
}

std::optional<TLMCompletionDetail> respellableDetailOfSheetCell(const QVComboBoxCell *cell, const QVComboBox *payee,
                                                                const QVComboBox *description,
                                                                const QVComboBox *category, bool sheetIsUp)
{
    const std::optional<TLMCompletionDetail> detail = detailOfSheetCell(cell, payee, description, category);
    if (!detail || *detail == TLMCompletionDetail::category)
        return std::nullopt;
    const bool inABox = cell == payee->cell() || cell == description->cell();
    // The condition groups as (inABox || sheetIsUp): a cell of the payee or description box
    // qualifies at any time, a split cell only with the sheet up.
    return inABox || sheetIsUp ? detail : std::nullopt;
}

int splitRowOfCell(const QVComboBoxCell *cell, const ZARNTableView *splitTable)
{
    QLineEdit *control = cell ? cell->controlView() : nullptr;
    // A control inside some other table is turned away here, before its position could be mistaken
    // for a row of this one.
    if (!control || ZARNNSViewAdditions::superviewOfClass<ZARNTableView>(control) != splitTable)
        return -1;
    // indexAt expects viewport coordinates, hence the mapping. The control's centre is used to
    // stay clear of the row borders, and a point over no row gives an invalid index, whose row is
    // -1.
    return splitTable->indexAt(control->mapTo(splitTable->viewport(), control->rect().center())).row();
}

} // namespace TLMEntryCompletionSupport
