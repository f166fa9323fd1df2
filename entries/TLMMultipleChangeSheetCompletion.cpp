// Completion in the multiple-change sheet's to/from, description and category boxes: the to/froms
// and descriptions of the first selected entry's account for the kinds selected (payees for debits,
// payers for deposits), and the document's categories. The sheet gathers them; the lists sort,
// filter and cache them (TLMEntrySheetCompletionLists) and are looked up as the entry sheets' are.
#include "entries/TLMMultipleChangeSheet.h"

#include "entries/TLMEntrySheet.h"
#include "model/accounts/TLMAccount.h"
#include "model/completion/TLMCompletionListLookups.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/QVComboBox.h"
#include "widgets/QVComboBoxCell.h"
#include "widgets/ZARNTableEditingMoves.h"

#include <QFocusEvent>
#include <QListView>

using TLMCompletionLists::stringByRemovingTrailingColons;
namespace Lookups = TLMCompletionListLookups;
using Moves = ZARNTableEditingMoves::Movement;

namespace {

bool showsMatchingItems()
{
    return TLMPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus();
}

// The text a list is filtered by: the part before the selection when completion added a selected
// tail, else the whole text.
QString prefixOf(const QLineEdit *field)
{
    const QString text = field->text();
    if (field->hasSelectedText() && field->selectionStart() + field->selectedText().size() == text.size())
        return text.left(field->selectionStart());
    return text;
}

} // namespace

void TLMMultipleChangeSheet::connectCompletion()
{
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    for (QVComboBox *box : {toFromBox, descriptionBox, categoryBox}) {
        QVComboBoxCell *cell = box->cell();
        cell->setDataSource(this);
        cell->setDelegate(this);
        cell->setUsesDataSource(true);
        cell->setAutomaticallyPopsUp(preferences.showMatchingItemsInEntryDetailMenus() &&
                                     preferences.automaticallyPopUpEntryDetailMenus());
        connect(box, &QLineEdit::textEdited, this, [this, cell] { completingTextDidChange(cell); });
        connect(box, &QLineEdit::returnPressed, this,
                [this, cell] { completingTextDidEndEditing(cell, Moves::returnMovement); });
        box->installEventFilter(this);
    }
}

bool TLMMultipleChangeSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut &&
        (watched == toFromBox || watched == descriptionBox || watched == categoryBox)) {
        auto *box = static_cast<QVComboBox *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The box's own list taking the keyboard and another window turning active leave the
        // edit going.
        const bool goesOn =
            (reason == Qt::PopupFocusReason && box->isListShowing()) || reason == Qt::ActiveWindowFocusReason;
        if (!goesOn)
            completingTextDidEndEditing(box->cell(), reason == Qt::TabFocusReason ? Moves::tabMovement
                                                     : reason == Qt::BacktabFocusReason
                                                         ? Moves::backtabMovement
                                                         : Moves::otherMovement);
    }
    return ZARNWindow::eventFilter(watched, event);
}

QVComboBox *TLMMultipleChangeSheet::boxOfCell(const QVComboBoxCell *cell) const
{
    for (QVComboBox *box : {toFromBox, descriptionBox, categoryBox})
        if (cell && box->cell() == cell)
            return box;
    return nullptr;
}

std::optional<TLMCompletionDetail> TLMMultipleChangeSheet::completionDetailOfCell(QVComboBoxCell *cell) const
{
    if (!boxOfCell(cell))
        return std::nullopt;
    const int tag = cell->controlView()->property("tag").toInt();
    if (tag < 100 || tag > 102)
        return std::nullopt;
    return TLMCompletionDetail(tag - 100);
}

bool TLMMultipleChangeSheet::isBeingEdited(const QVComboBoxCell *cell) const
{
    const QLineEdit *control = cell ? cell->controlView() : nullptr;
    return control && control->isVisible() && focusWidget() == control;
}

bool TLMMultipleChangeSheet::completionIsEditing()
{
    return !state.editEntries.isEmpty() && state.editEntryDictionary.has_value();
}

QStringList TLMMultipleChangeSheet::completionSharedCandidates(TLMCompletionDetail detail)
{
    if (detail == TLMCompletionDetail::category) {
        TLMAccountsDocument *document = services.multipleChangeSheetDocument();
        return document ? document->allCategoriesFullNames() : QStringList();
    }
    TLMAccount *first = state.editEntries.isEmpty() ? nullptr : state.editEntries.first()->account();
    if (!first)
        return {};
    const bool toFrom = detail == TLMCompletionDetail::toFrom;
    QStringList candidates;
    if (state.editEntriesContainsDebits)
        candidates +=
            (toFrom ? first->preferredTos() : first->preferredDebitDescriptions()).value_or(QStringList());
    if (state.editEntriesContainsDeposits)
        candidates += (toFrom ? first->preferredFroms() : first->preferredDepositDescriptions())
                          .value_or(QStringList());
    return candidates;
}

QStringList TLMMultipleChangeSheet::completionSheetCandidates(TLMCompletionDetail)
{
    // Several entries take nothing from the sheet's own boxes.
    return {};
}

QStringList TLMMultipleChangeSheet::completionList(QVComboBoxCell *cell, const std::optional<QString> &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    return detail ? completionLists.entrySheetList(*detail, text) : QStringList();
}

void TLMMultipleChangeSheet::resetCompletion(TLMCompletionDetail detail)
{
    completionLists.reset(detail, nullptr);
    QVComboBox *box = detail == TLMCompletionDetail::toFrom        ? toFromBox
                      : detail == TLMCompletionDetail::description ? descriptionBox
                                                                   : categoryBox;
    box->cell()->reloadData();
}

void TLMMultipleChangeSheet::resetEntrySheetToFroms()
{
    resetCompletion(TLMCompletionDetail::toFrom);
}

void TLMMultipleChangeSheet::resetEntrySheetDescriptions()
{
    resetCompletion(TLMCompletionDetail::description);
}

void TLMMultipleChangeSheet::resetEntrySheetCategories()
{
    resetCompletion(TLMCompletionDetail::category);
}

std::optional<qint64> TLMMultipleChangeSheet::numberOfItemsInComboBoxCell(QVComboBoxCell *cell)
{
    return completionList(cell, std::nullopt).size();
}

std::optional<QVariant> TLMMultipleChangeSheet::comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *cell,
                                                                                      qint64 index)
{
    const QStringList list = completionList(cell, std::nullopt);
    // A box answers an empty text past its end.
    return QVariant(index >= 0 && index < list.size() ? list[index] : QString());
}

std::optional<QString> TLMMultipleChangeSheet::comboBoxCellCompletedString(QVComboBoxCell *cell,
                                                                           const QString &typed)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return QString();
    return Lookups::completedString(*detail, completionList(cell, std::nullopt), typed, Lookups::Asker::box);
}

std::optional<qint64> TLMMultipleChangeSheet::comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *cell,
                                                                                     const QString &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    return detail ? Lookups::indexOfItemWithStringValue(*detail, completionList(cell, std::nullopt), text)
                  : -1;
}

std::optional<qint64> TLMMultipleChangeSheet::comboBoxCellIndentationForItemAtIndex(QVComboBoxCell *cell,
                                                                                    qint64 index)
{
    if (!completionDetailOfCell(cell))
        return 0;
    return Lookups::indentationForItemAtIndex(completionList(cell, std::nullopt), index,
                                              showsMatchingItems());
}

std::optional<qint64>
TLMMultipleChangeSheet::comboBoxCellIndexOfItemToSelectForStringValue(QVComboBoxCell *cell,
                                                                      const QString &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    return detail
               ? Lookups::indexOfItemToSelectForStringValue(*detail, completionList(cell, std::nullopt), text)
               : -1;
}

std::optional<bool> TLMMultipleChangeSheet::comboBoxCellScrollItemAtIndexToTop(QVComboBoxCell *cell,
                                                                               qint64 index)
{
    // The match is centred, so that the items around it show too.
    QListView *view = cell->tableView();
    const QModelIndex row = view->model() ? view->model()->index(int(index), 0) : QModelIndex();
    if (row.isValid())
        view->scrollTo(row, QAbstractItemView::PositionAtCenter);
    return true;
}

std::optional<bool> TLMMultipleChangeSheet::comboBoxCellShouldAutomaticallyPopUp(QVComboBoxCell *cell)
{
    if (!TLMPreferences::sharedPreferences()->automaticallyPopUpEntryDetailMenus() || !isBeingEdited(cell))
        return false;
    completingTextDidChange(cell);
    cell->reloadData();
    return Lookups::shouldAutomaticallyPopUp(completionList(cell, std::nullopt));
}

std::optional<bool> TLMMultipleChangeSheet::comboBoxCellShouldAutomaticallyDismiss(QVComboBoxCell *cell)
{
    return !comboBoxCellShouldAutomaticallyPopUp(cell).value_or(true);
}

void TLMMultipleChangeSheet::comboBoxCellWillPopUp(QVComboBoxCell *cell)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    QLineEdit *control = cell->controlView();
    if (!detail || !control)
        return;
    QString text = control->text();
    if (control->hasSelectedText() && control->selectionStart() > 0)
        text = text.left(control->selectionStart());
    if (*detail == TLMCompletionDetail::category)
        text = stringByRemovingTrailingColons(text);
    std::ignore = completionList(cell, showsMatchingItems() ? std::optional<QString>(text) : std::nullopt);
    cell->setSubstringToHighlight(text);
    cell->reloadData();
}

std::optional<QString> TLMMultipleChangeSheet::comboBoxCellProposedStringValue(QVComboBoxCell *cell,
                                                                               const QString &proposed,
                                                                               const QString &original,
                                                                               qint64)
{
    if (completionDetailOfCell(cell) != TLMCompletionDetail::category)
        return proposed;
    const QVComboBoxCurrentEvent &event = cell->currentEvent();
    const bool clickedOrReturn =
        event.type == QVComboBoxCurrentEvent::Type::leftMouseDown ||
        (event.isKeyDown() && !event.characters.isEmpty() &&
         (event.characters.front() == QChar(13) || event.characters.front() == QChar(3)));
    return Lookups::proposedCategoryString(proposed, original, clickedOrReturn);
}

void TLMMultipleChangeSheet::completingTextDidChange(QVComboBoxCell *cell)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    QLineEdit *control = cell ? cell->controlView() : nullptr;
    if (!detail || !control)
        return;
    const bool matching = showsMatchingItems();
    const auto refresh = [&](const QString &text) {
        if (matching)
            std::ignore = completionList(cell, text);
    };
    if (*detail != TLMCompletionDetail::category) {
        const QString filter = prefixOf(control);
        refresh(filter);
        cell->setSubstringToHighlight(filter);
        cell->reloadData();
        return;
    }
    // A colon after part of a name completes the name and keeps the colon.
    if (control->text().endsWith(QLatin1Char(':'))) {
        refresh(stringByRemovingTrailingColons(control->text()));
        const QString completed = Lookups::completedString(*detail, completionList(cell, std::nullopt),
                                                           control->text(), Lookups::Asker::cell);
        if (completed != control->text()) {
            control->setText(completed);
            control->setCursorPosition(int(completed.size()));
        }
    }
    const QString filter = stringByRemovingTrailingColons(prefixOf(control));
    refresh(filter);
    cell->setSubstringToHighlight(filter);
    cell->reloadData();
    const qint64 index =
        Lookups::indexOfItemToSelectForStringValue(*detail, completionList(cell, std::nullopt), filter);
    if (index < 0)
        return;
    // The selected line follows the typing without changing what was typed.
    const QString typed = control->text();
    const int start = control->hasSelectedText() ? control->selectionStart() : control->cursorPosition();
    const int length = control->hasSelectedText() ? int(control->selectedText().size()) : 0;
    cell->setPreserveStringValueAfterSelectingItem(true);
    cell->selectItemAtIndex(index);
    cell->setPreserveStringValueAfterSelectingItem(false);
    if (control->text() != typed)
        control->setText(typed);
    length > 0 ? control->setSelection(start, length) : control->setCursorPosition(start);
}

void TLMMultipleChangeSheet::completingTextDidEndEditing(QVComboBoxCell *cell, int movement)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    QLineEdit *control = cell ? cell->controlView() : nullptr;
    if (!detail || !control)
        return;
    if (*detail == TLMCompletionDetail::category) {
        const QString stripped = stringByRemovingTrailingColons(control->text());
        if (stripped != control->text())
            control->setText(stripped);
        return;
    }
    if (*detail == TLMCompletionDetail::toFrom &&
        TLMEntrySheet::toFromActionRuns(movement, false, state.autofillDisabled))
        ToFrom_Box();
}
