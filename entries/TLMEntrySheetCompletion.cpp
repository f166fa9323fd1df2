// Completion in the entry sheets: the sheet gathers the candidates of each detail and answers the
// completing boxes (and the split table's completing cells) as their data source and delegate; the
// lists themselves are sorted, filtered and cached by TLMEntrySheetCompletionLists, and looked up
// by TLMCompletionListLookups. Every keystroke filters the list by the text typed so far, so the
// list a box reads without text is the one that matches what the user sees.
#include "entries/TLMEntrySheet.h"

#include "entries/TLMEntryCompletionSupport.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/completion/TLMCompletionListLookups.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace Lookups = TLMCompletionListLookups;
using namespace TLMEntryCompletionSupport;
using Moves = ZARNTableEditingMoves::Movement;

namespace {

// Indexed by int(TLMCompletionDetail), so the order here must follow that enum's. Each string
// serves both as the key in a split line's dictionary and as the identifier of the split table's
// column.
const char *const splitLineKeys[] = {"toFrom", "description", "category"};

} // namespace

// Ties the three boxes to the sheet. textEdited fires for typing but not for setText, so text that
// the program fills in does not refilter a list. Editing can end in two ways: Return arrives
// through returnPressed, a loss of focus through the event filter installed here.
void TLMEntrySheet::connectCompletion()
{
    for (QVComboBox *box : {payeeBox, descriptionBox, categoryBox}) {
        QVComboBoxCell *cell = box->cell();
        prepareCompletingCell(cell, this, this);
        connect(box, &QLineEdit::textEdited, this, [this, cell] { completingTextDidChange(cell); });
        // After the box's own end of editing on Return (connected first): the list closed and the
        // text spelt as in the list.
        connect(box, &QLineEdit::returnPressed, this,
                [this, cell] { completingTextDidEndEditing(cell, Moves::returnMovement); });
        box->installEventFilter(this);
    }
}

// Only the double click on the split table is consumed; the resize and the focus change are acted
// on and then passed to the base class, so the widgets still handle them themselves.
bool TLMEntrySheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == splitView && event->type() == QEvent::Resize)
        layOutSplitView();
    // An item view receives its mouse events on its viewport, so the filter compares with that and
    // the position passed on is in viewport coordinates.
    if (watched == splitTable->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Split_Table_DoubleClick(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    if (event->type() == QEvent::FocusOut &&
        (watched == payeeBox || watched == descriptionBox || watched == categoryBox)) {
        auto *box = static_cast<QVComboBox *>(watched);
        // No movement means that this loss of focus does not end the editing, and the text is left
        // as it is.
        if (const std::optional<int> movement = movementOfFocusOut(box, static_cast<QFocusEvent *>(event)))
            completingTextDidEndEditing(box->cell(), *movement);
    }
    return ZARNWindow::eventFilter(watched, event);
}

// Null also tells callers that the cell belongs to the split table, not to one of the three boxes.
QVComboBox *TLMEntrySheet::sheetBoxOfCell(const QVComboBoxCell *cell) const
{
    for (QVComboBox *box : {payeeBox, descriptionBox, categoryBox})
        if (cell && box->cell() == cell)
            return box;
    return nullptr;
}

std::optional<TLMCompletionDetail> TLMEntrySheet::completionDetailOfCell(QVComboBoxCell *cell) const
{
    return TLMEntryCompletionSupport::detailOfSheetCell(cell, payeeBox, descriptionBox, categoryBox);
}

// The pointer leads into the working dictionary itself, so what is written through it stays with
// the line. It must not be kept across a change of the list. Null when no single entry is edited
// or the cell's row is not a line.
QVariantMap *TLMEntrySheet::splitLineItemDictionaryForComboBoxCell(QVComboBoxCell *cell)
{
    if (!state.editEntry || !state.editEntryDictionary)
        return nullptr;
    const int row = TLMEntryCompletionSupport::splitRowOfCell(cell, splitTable);
    QList<QVariantMap> &lines = state.editEntryDictionary->splitLineItems;
    return row >= 0 && row < lines.size() ? &lines[row] : nullptr;
}

// focusWidget() is the sheet's own focus child, so the answer does not change when another window
// becomes active.
bool TLMEntrySheet::isBeingEdited(const QVComboBoxCell *cell) const
{
    const QLineEdit *control = cell ? cell->controlView() : nullptr;
    return control && control->isVisible() && focusWidget() == control;
}

// Candidates.

bool TLMEntrySheet::completionIsEditing()
{
    return (state.editEntry || !state.editEntries.isEmpty()) && state.editEntryDictionary.has_value();
}

// The candidates that do not depend on what is typed in the sheet: categories come from the whole
// document, the other details from the lists the account keeps separately for debits and deposits.
QStringList TLMEntrySheet::completionSharedCandidates(TLMCompletionDetail detail)
{
    if (detail == TLMCompletionDetail::category) {
        TLMAccountsDocument *document = services.entrySheetDocument();
        return document ? document->allCategoriesFullNames() : QStringList();
    }
    const bool toFrom = detail == TLMCompletionDetail::toFrom;
    const auto listOf = [toFrom](TLMAccount *account, bool debits) {
        if (!account)
            return QStringList();
        const std::optional<QStringList> list =
            toFrom
                ? (debits ? account->preferredTos() : account->preferredFroms())
                : (debits ? account->preferredDebitDescriptions() : account->preferredDepositDescriptions());
        return list.value_or(QStringList());
    };
    // The first entry's account stands for the whole selection. With both kinds present the debit
    // list comes first and duplicates stay: A, B and B, C give A, B, B, C.
    if (!state.editEntries.isEmpty()) {
        TLMAccount *account = state.editEntries.first()->account();
        QStringList candidates;
        if (state.editEntriesContainsDebits)
            candidates += listOf(account, true);
        if (state.editEntriesContainsDeposits)
            candidates += listOf(account, false);
        return candidates;
    }
    return state.editEntry ? listOf(state.editEntry->account(), state.editEntry->isDebit()) : QStringList();
}

// The candidates that exist only in the open sheet and are not stored yet: the box's text and the
// values of the split lines.
QStringList TLMEntrySheet::completionSheetCandidates(TLMCompletionDetail detail)
{
    // Several entries take nothing from a sheet of one entry.
    if (!state.editEntries.isEmpty() || !state.editEntryDictionary)
        return {};
    const bool category = detail == TLMCompletionDetail::category;
    const auto add = [category](QStringList &candidates, const QString &text) {
        if (text.isEmpty())
            return;
        // One category text can yield several full names, so it is expanded instead of being added
        // whole.
        if (category)
            candidates += TLMAccountsDocument::categoryFullNamesInString(text);
        else
            candidates.append(text);
    };
    QStringList candidates;
    // The box's own text counts only while the user is elsewhere (typing a split line, say).
    QVComboBox *box = detail == TLMCompletionDetail::toFrom        ? payeeBox
                      : detail == TLMCompletionDetail::description ? descriptionBox
                                                                   : categoryBox;
    // Without the focus test, half-typed text would become a candidate for its own completion.
    if (open && !isBeingEdited(box->cell()))
        add(candidates, box->text());
    const QString key = QLatin1String(splitLineKeys[int(detail)]);
    for (const QVariantMap &line : std::as_const(state.editEntryDictionary->splitLineItems))
        add(candidates, line.value(key).toString());
    return candidates;
}

QStringList TLMEntrySheet::completionList(QVComboBoxCell *cell, const std::optional<QString> &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return {};
    // A split cell passes its line's dictionary along, so each line has its own list apart from
    // the box's. A split cell whose row is no line falls through to the sheet's list;
    // numberOfItemsInComboBoxCell answers 0 before it gets that far.
    if (QVariantMap *line = sheetBoxOfCell(cell) ? nullptr : splitLineItemDictionaryForComboBoxCell(cell))
        return completionLists.entrySheetList(*detail, text, *line);
    return completionLists.entrySheetList(*detail, text);
}

// Resets.

void TLMEntrySheet::resetCompletion(TLMCompletionDetail detail)
{
    // The lines are handed over as well because their lists are kept per line. This runs even
    // without a single edited entry; only the reloading below needs one.
    completionLists.reset(detail,
                          state.editEntryDictionary ? &state.editEntryDictionary->splitLineItems : nullptr);
    if (!state.editEntry)
        return;
    QVComboBox *box = detail == TLMCompletionDetail::toFrom        ? payeeBox
                      : detail == TLMCompletionDetail::description ? descriptionBox
                                                                   : categoryBox;
    // Must come after the reset, since reloading asks this sheet for the list again.
    box->cell()->reloadData();
    // The split cells shown now read their lines' lists again.
    const int column = int(splitColumnIdentifiers().indexOf(QLatin1String(splitLineKeys[int(detail)])));
    // Rows whose cell holds no combo box at the moment give null and are passed over.
    for (int row = 0; row < splitModel->rowCount(); ++row)
        if (auto *cellBox =
                qobject_cast<QVComboBox *>(splitTable->indexWidget(splitModel->index(row, column))))
            cellBox->cell()->reloadData();
}

void TLMEntrySheet::resetEntrySheetToFroms()
{
    resetCompletion(TLMCompletionDetail::toFrom);
}

void TLMEntrySheet::resetEntrySheetDescriptions()
{
    resetCompletion(TLMCompletionDetail::description);
}

void TLMEntrySheet::resetEntrySheetCategories()
{
    resetCompletion(TLMCompletionDetail::category);
}

// Data source.

std::optional<qint64> TLMEntrySheet::numberOfItemsInComboBoxCell(QVComboBoxCell *cell)
{
    // A split cell whose row is no line has nothing to list.
    if (!sheetBoxOfCell(cell) && !splitLineItemDictionaryForComboBoxCell(cell))
        return 0;
    return completionList(cell, std::nullopt).size();
}

std::optional<QVariant> TLMEntrySheet::comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *cell,
                                                                             qint64 index)
{
    if (index < 0)
        return QVariant(QString());
    // With three items, index 2 gives the last one, while index 3 gives an empty text to a box and
    // no value to a split cell.
    const QStringList list = completionList(cell, std::nullopt);
    if (index < list.size())
        return QVariant(list[index]);
    // A box answers an empty text past its end; a cell nothing.
    return sheetBoxOfCell(cell) ? std::optional<QVariant>(QVariant(QString())) : std::nullopt;
}

std::optional<QString> TLMEntrySheet::comboBoxCellCompletedString(QVComboBoxCell *cell, const QString &typed)
{
    const bool isBox = sheetBoxOfCell(cell);
    // A cell with no known detail cannot be completed: a box gets a null string, a split cell gets
    // its typed text back.
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return isBox ? QString() : typed;
    return Lookups::completedString(*detail, completionList(cell, std::nullopt), typed,
                                    isBox ? Lookups::Asker::box : Lookups::Asker::cell);
}

// Category text loses its trailing colons however the editing ended. A payee may run the payee
// action, depending on the movement. A description needs nothing, and neither does a toFrom cell
// of the split table here.
void TLMEntrySheet::completingTextDidEndEditing(QVComboBoxCell *cell, int movement)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    QLineEdit *control = cell ? cell->controlView() : nullptr;
    if (!detail || !control)
        return;
    if (*detail == TLMCompletionDetail::category) {
        dropTrailingColons(control);
        return;
    }
    // The false marks this as the sheet's box, so Return, which connectCompletion reports as
    // returnMovement, does not run the payee action.
    if (*detail == TLMCompletionDetail::toFrom && sheetBoxOfCell(cell) == payeeBox &&
        toFromActionRuns(movement, false, state.autofillDisabled))
        Payee_Box_Action();
}

// Decides whether the end of editing in a toFrom field runs its action. Tab and Backtab do so even
// while autofill is disabled; Return does so only in the split table; the flag matters for
// otherMovement alone. OK sets the flag before it takes the focus, so an ending reported as
// otherMovement then fills nothing.
bool TLMEntrySheet::toFromActionRuns(int movement, bool inSplitTable, bool autofillDisabled)
{
    switch (movement) {
    case Moves::tabMovement:
    case Moves::backtabMovement:
        return true;
    case Moves::returnMovement:
        return inSplitTable;
    case Moves::otherMovement:
        return !autofillDisabled;
    default:
        return false;
    }
}
