/*
 * Answers a combo box cell's questions from the list that the sheet's completionList both filters
 * and hands back. A call with text filters that list anew, and a call without text returns it as
 * last filtered, so an index found here counts in the current list. Typing therefore filters
 * first, then reloads the cell, and only then looks up and selects a line. The same path runs when
 * the box asks whether to open or close its list; a list about to open takes a shorter one that
 * selects nothing.
 */
#include "entries/TLMEntryCompletingCells.h"

#include "entries/TLMEntryCompletionSupport.h"
#include "model/completion/TLMCompletionListLookups.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/comboboxes/QVComboBoxCell.h"

#include <QListView>

#include <functional>

namespace Lookups = TLMCompletionListLookups;
using TLMCompletionLists::stringByRemovingTrailingColons;
using namespace TLMEntryCompletionSupport;

namespace {

// A cell's list, filtered by the text given (no text: the list as last filtered).
using CellList = std::function<QStringList(const std::optional<QString> &text)>;

// The list about to show, filtered by what the user typed.
void filterBeforePopUp(QVComboBoxCell *cell, TLMCompletionDetail detail, const CellList &list)
{
    QLineEdit *control = cell->controlView();
    // Unlike prefixOf, this keeps the whole text when everything is selected, so a fully selected
    // name still filters by itself and not by an empty text.
    QString text = control->text();
    // Only what the user typed when completion added a selected tail.
    if (control->hasSelectedText() && control->selectionStart() > 0)
        text = text.left(control->selectionStart());
    if (detail == TLMCompletionDetail::category)
        text = stringByRemovingTrailingColons(text);
    // The call is made for its filtering, so the result is dropped. With matching items switched
    // off, no text is passed and the list stays as it was.
    std::ignore = list(showsMatchingItems() ? std::optional<QString>(text) : std::nullopt);
    cell->setSubstringToHighlight(text);
    cell->reloadData();
}

// The text a category cell proposes as a line of its list is chosen.
QString proposedCategoryString(QVComboBoxCell *cell, const QString &proposed, const QString &original)
{
    const QVComboBoxCurrentEvent &event = cell->currentEvent();
    // Characters are tested for emptiness first because front() needs at least one; a key event
    // without characters counts as neither a click nor Return.
    const bool clickedOrReturn =
        event.type == QVComboBoxCurrentEvent::Type::leftMouseDown ||
        (event.isKeyDown() && !event.characters.isEmpty() &&
         (event.characters.front() == QChar(13) || event.characters.front() == QChar(3)));
    return Lookups::proposedCategoryString(proposed, original, clickedOrReturn);
}

// A keystroke: the list filtered, a category completed at a colon, and the matching line selected.
void followTyping(QVComboBoxCell *cell, TLMCompletionDetail detail, const CellList &list)
{
    QLineEdit *control = cell->controlView();
    const bool matching = showsMatchingItems();
    // Does nothing while matching items are switched off, so the later steps then work on the list
    // as it stands.
    const auto refresh = [&](const QString &text) {
        if (matching)
            std::ignore = list(text);
    };
    // Payees and descriptions stop after filtering and highlighting; only categories get colon
    // completion and a selected line.
    if (detail != TLMCompletionDetail::category) {
        const QString filter = prefixOf(control);
        refresh(filter);
        cell->setSubstringToHighlight(filter);
        cell->reloadData();
        return;
    }
    // A colon after part of a name completes the name and keeps the colon, ready for the next level.
    if (control->text().endsWith(QLatin1Char(':'))) {
        // The colon is left out of the filter: "Fo:" filters by "Fo", and the completion then
        // looks through that narrowed list.
        refresh(stringByRemovingTrailingColons(control->text()));
        const QString completed =
            Lookups::completedString(detail, list(std::nullopt), control->text(), Lookups::Asker::cell);
        if (completed != control->text()) {
            control->setText(completed);
            control->setCursorPosition(int(completed.size()));
        }
    }
    // The control is read again here, since the completion above may have replaced its text.
    const QString filter = stringByRemovingTrailingColons(prefixOf(control));
    refresh(filter);
    cell->setSubstringToHighlight(filter);
    cell->reloadData();
    // The index counts in the list as just filtered, so this lookup must follow the refresh and
    // the reload.
    const qint64 index = Lookups::indexOfItemToSelectForStringValue(detail, list(std::nullopt), filter);
    if (index < 0)
        return;
    // The selected line follows the typing without changing what was typed.
    const QString typed = control->text();
    // Cursor and selection are noted before the selecting can disturb them. With "Groceries"
    // showing and all after "Gro" selected, start is 3 and length 6; without a selection, start is
    // the cursor and length 0.
    const int start = control->hasSelectedText() ? control->selectionStart() : control->cursorPosition();
    const int length = control->hasSelectedText() ? int(control->selectedText().size()) : 0;
    // The flag is up for this one selection only and is lowered at once, so that it does not carry
    // over to a later choice.
    cell->setPreserveStringValueAfterSelectingItem(true);
    cell->selectItemAtIndex(index);
    cell->setPreserveStringValueAfterSelectingItem(false);
    // setText moves the cursor to the end and drops the selection, so it is skipped when the text
    // is unchanged, and the noted position is put back after it.
    if (control->text() != typed)
        control->setText(typed);
    length > 0 ? control->setSelection(start, length) : control->setCursorPosition(start);
}

// The line at the index scrolled to the list's centre, so that the items around it show too.
void scrollItemToCentre(QVComboBoxCell *cell, qint64 index)
{
    QListView *view = cell->tableView();
    // Without a model the index stays invalid and nothing scrolls.
    const QModelIndex row = view->model() ? view->model()->index(int(index), 0) : QModelIndex();
    if (row.isValid())
        view->scrollTo(row, QAbstractItemView::PositionAtCenter);
}

} // namespace

void TLMEntryCompletingCells::completingTextDidChange(QVComboBoxCell *cell)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    // Both are needed: the detail decides how the text is treated, and the control holds the text.
    if (!detail || !cell->controlView())
        return;
    followTyping(cell, *detail,
                 [this, cell](const std::optional<QString> &text) { return completionList(cell, text); });
}

std::optional<qint64> TLMEntryCompletingCells::comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *cell,
                                                                                      const QString &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return -1;
    // No text is passed, so looking up an item never filters the list anew.
    return Lookups::indexOfItemWithStringValue(*detail, completionList(cell, std::nullopt), text);
}

std::optional<qint64> TLMEntryCompletingCells::comboBoxCellIndentationForItemAtIndex(QVComboBoxCell *cell,
                                                                                     qint64 index)
{
    if (!completionDetailOfCell(cell))
        return 0;
    return Lookups::indentationForItemAtIndex(completionList(cell, std::nullopt), index,
                                              showsMatchingItems());
}

std::optional<qint64>
TLMEntryCompletingCells::comboBoxCellIndexOfItemToSelectForStringValue(QVComboBoxCell *cell,
                                                                       const QString &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return -1;
    return Lookups::indexOfItemToSelectForStringValue(*detail, completionList(cell, std::nullopt), text);
}

std::optional<bool> TLMEntryCompletingCells::comboBoxCellScrollItemAtIndexToTop(QVComboBoxCell *cell,
                                                                                qint64 index)
{
    // The line goes to the centre despite the method's name, and the answer is true even when
    // there was nothing to scroll.
    scrollItemToCentre(cell, index);
    return true;
}

std::optional<bool> TLMEntryCompletingCells::comboBoxCellShouldAutomaticallyPopUp(QVComboBoxCell *cell)
{
    // The preference is read at each question, so a change takes effect here without preparing the
    // cell again. A cell without the keyboard is turned down before its list is touched.
    if (!TLMPreferences::sharedPreferences()->automaticallyPopUpEntryDetailMenus() || !isBeingEdited(cell))
        return false;
    // The box asks before the keystroke's own filtering has run: the list is made for the text now.
    completingTextDidChange(cell);
    cell->reloadData();
    return Lookups::shouldAutomaticallyPopUp(completionList(cell, std::nullopt));
}

std::optional<bool> TLMEntryCompletingCells::comboBoxCellShouldAutomaticallyDismiss(QVComboBoxCell *cell)
{
    // The negation of the pop-up answer, so asking it also filters the list and may complete a
    // category at a colon. It is true when the preference is off or the cell is not being edited.
    return !comboBoxCellShouldAutomaticallyPopUp(cell).value_or(true);
}

void TLMEntryCompletingCells::comboBoxCellWillPopUp(QVComboBoxCell *cell)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail || !cell->controlView())
        return;
    filterBeforePopUp(cell, *detail, [this, cell](const std::optional<QString> &text) {
        return completionList(cell, text);
    });
}

std::optional<QString> TLMEntryCompletingCells::comboBoxCellProposedStringValue(QVComboBoxCell *cell,
                                                                                const QString &proposed,
                                                                                const QString &original,
                                                                                qint64)
{
    // An empty detail also differs from category, so a cell that completes nothing gets the
    // proposed text back unchanged.
    if (completionDetailOfCell(cell) != TLMCompletionDetail::category)
        return proposed;
    return proposedCategoryString(cell, proposed, original);
}
