// Completion in the multiple-change sheet's to/from, description and category boxes: the to/froms
// and descriptions of the first selected entry's account for the kinds selected (payees for debits,
// payers for deposits), and the document's categories. The sheet gathers them; the lists sort,
// filter and cache them (TLMEntrySheetCompletionLists) and are looked up as the entry sheets' are.
#include "entries/TLMMultipleChangeSheet.h"

#include "entries/TLMEntryCompletionSupport.h"
#include "entries/TLMEntrySheet.h"
#include "model/accounts/TLMAccount.h"
#include "model/completion/TLMCompletionListLookups.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"

#include <QFocusEvent>

namespace Lookups = TLMCompletionListLookups;
using namespace TLMEntryCompletionSupport;
using Moves = ZARNTableEditingMoves::Movement;

// Wires the three boxes alike. Return and loss of focus are separate ways out of a box, and both
// lead to completingTextDidEndEditing with the movement that ended the edit.
void TLMMultipleChangeSheet::connectCompletion()
{
    for (QVComboBox *box : {toFromBox, descriptionBox, categoryBox}) {
        QVComboBoxCell *cell = box->cell();
        prepareCompletingCell(cell, this, this);
        // textEdited fires for the user's typing only, not for setText, so filling a box from code
        // starts no completion.
        connect(box, &QLineEdit::textEdited, this, [this, cell] { completingTextDidChange(cell); });
        connect(box, &QLineEdit::returnPressed, this,
                [this, cell] { completingTextDidEndEditing(cell, Moves::returnMovement); });
        box->installEventFilter(this);
    }
}

// Only watches: the event is always passed on to the base class, so the box still handles its own
// loss of focus.
bool TLMMultipleChangeSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut &&
        (watched == toFromBox || watched == descriptionBox || watched == categoryBox)) {
        auto *box = static_cast<QVComboBox *>(watched);
        // No movement means that this loss of focus does not count as the end of an edit, and
        // nothing is run for it.
        if (const std::optional<int> movement = movementOfFocusOut(box, static_cast<QFocusEvent *>(event)))
            completingTextDidEndEditing(box->cell(), *movement);
    }
    return ZARNWindow::eventFilter(watched, event);
}

// Maps a cell back to its box by identity; null and foreign cells give null, which
// completionDetailOfCell relies on to turn them away.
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
    // The layout's tags 100 to 102 stand for the enum's values 0 to 2, so 101 becomes
    // TLMCompletionDetail(1). A control without the property reads as 0 and is rejected, so tags
    // and enum order must change together.
    const int tag = cell->controlView()->property("tag").toInt();
    if (tag < 100 || tag > 102)
        return std::nullopt;
    return TLMCompletionDetail(tag - 100);
}

bool TLMMultipleChangeSheet::isBeingEdited(const QVComboBoxCell *cell) const
{
    const QLineEdit *control = cell ? cell->controlView() : nullptr;
    // focusWidget() is the window's own record of its focused child, so the answer does not depend
    // on the window being the active one.
    return control && control->isVisible() && focusWidget() == control;
}

bool TLMMultipleChangeSheet::completionIsEditing()
{
    return !state.editEntries.isEmpty() && state.editEntryDictionary.has_value();
}

// Categories come from the document and need no selected entry; the other two kinds come from the
// first entry's account and are empty without one.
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
    // The two kinds are added independently: a selection of debits and deposits gets the debit
    // words followed by the deposit words, and a word known to both appears twice here. With
    // neither flag set the result is empty.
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

// An empty optional as text asks for the whole list, as the item count and item lookups do; a cell
// without a completion detail gets an empty list.
QStringList TLMMultipleChangeSheet::completionList(QVComboBoxCell *cell, const std::optional<QString> &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    return detail ? completionLists.entrySheetList(*detail, text) : QStringList();
}

// The cached list is dropped before the box reloads; the other way round the box could fill itself
// from the old words.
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

// Must use the same unfiltered list as comboBoxCellObjectValueForItemAtIndex, or the count and the
// indexes would not fit together.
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

// Completes against the whole list and leaves the matching to the shared lookup. A foreign cell
// gets an empty string, which is still an answer, not an empty optional.
std::optional<QString> TLMMultipleChangeSheet::comboBoxCellCompletedString(QVComboBoxCell *cell,
                                                                           const QString &typed)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return QString();
    return Lookups::completedString(*detail, completionList(cell, std::nullopt), typed, Lookups::Asker::box);
}

// What follows an edit depends on the field: a category loses its trailing colons, a to/from may
// fill in the category through ToFrom_Box, and a description needs nothing more.
void TLMMultipleChangeSheet::completingTextDidEndEditing(QVComboBoxCell *cell, int movement)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    QLineEdit *control = cell ? cell->controlView() : nullptr;
    if (!detail || !control)
        return;
    if (*detail == TLMCompletionDetail::category) {
        dropTrailingColons(control);
        return;
    }
    // The movement decides whether the to/from action runs, together with the edit state's
    // autofill switch, so leaving the box does not by itself mean that the category is filled.
    if (*detail == TLMCompletionDetail::toFrom &&
        TLMEntrySheet::toFromActionRuns(movement, false, state.autofillDisabled))
        ToFrom_Box();
}
