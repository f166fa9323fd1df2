// Completion in the preview sheets' payee, description and category boxes and in their split
// cells: the register's completing cells and lists over what the preview knows. The payees and
// descriptions come from the account's preferred lists with the changed preview entries, the
// categories from the preview's working copy; the sheet adds its own box (while another field is
// being typed in) and its lines. Every keystroke filters the list by the text typed so far.
#include "importpreview/TLMImportEntrySheet.h"

#include "entries/TLMEntryCompletionServices.h"
#include "interchange/TLMImportPreview.h"
#include "model/completion/TLMCompletionListLookups.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace Lookups = TLMCompletionListLookups;
using namespace TLMEntryCompletionSupport;
using Moves = ZARNTableEditingMoves::Movement;

namespace {

// Indexed by int(TLMCompletionDetail), and splitTableDetailDidChange casts an index back to the
// enum, so the order here must stay that of the enum. Swapping two keys would offer one field's
// texts in another field's list.
const char *const splitLineKeys[] = {"toFrom", "description", "category"};

} // namespace

// To be called once per sheet: the lambda connections are not unique, so a second call would
// handle every keystroke and every Return twice.
void TLMImportEntrySheet::connectCompletion()
{
    for (QVComboBox *box :
         {static_cast<QVComboBox *>(payeeBox), static_cast<QVComboBox *>(descriptionBox), categoryBox}) {
        QVComboBoxCell *cell = box->cell();
        prepareCompletingCell(cell, this, this);
        // textEdited reports typing only. Text put in with setText, such as a filled-in category,
        // does not come through here and starts no filtering.
        connect(box, &QLineEdit::textEdited, this, [this, cell] { completingTextDidChange(cell); });
        // Return ends the edit without the payee's category fill.
        connect(box, &QLineEdit::returnPressed, this,
                [this, cell] { completingTextDidEndEditing(cell, Moves::returnMovement); });
        // Leaving a box by Tab or by a click gives no returnPressed, so those endings are picked
        // up as FocusOut events in eventFilter.
        box->installEventFilter(this);
    }
    // Only payees and descriptions can be respelled, so the category box gets no editing delegate.
    for (TLMEntryDetailComboBox *box : {payeeBox, descriptionBox})
        attachCaseVariantDelegate(box->entryDetailCell());
}

bool TLMImportEntrySheet::eventFilter(QObject *watched, QEvent *event)
{
    // An item view gets its mouse events on the viewport, and indexAt expects viewport coordinates
    // too, so the event's position can be passed on unchanged. Returning true keeps the table from
    // also acting on the double click.
    if (watched == splitTable->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Split_Table_DoubleClick(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    if (event->type() == QEvent::FocusOut &&
        (watched == payeeBox || watched == descriptionBox || watched == categoryBox)) {
        // The end of the edit is handled before the box itself sees the focus loss, and the event
        // still goes on to it below. A focus loss for which movementOfFocusOut names no movement
        // does not count as the end of an edit.
        auto *box = static_cast<QVComboBox *>(watched);
        if (const std::optional<int> movement = movementOfFocusOut(box, static_cast<QFocusEvent *>(event)))
            completingTextDidEndEditing(box->cell(), *movement);
    }
    return ZARNWindow::eventFilter(watched, event);
}

// Callers also use the answer to tell the sheet's own boxes from split cells: null means a split
// cell, or no cell at all.
QVComboBox *TLMImportEntrySheet::sheetBoxOfCell(const QVComboBoxCell *cell) const
{
    for (QVComboBox *box :
         {static_cast<QVComboBox *>(payeeBox), static_cast<QVComboBox *>(descriptionBox), categoryBox})
        if (cell && box->cell() == cell)
            return box;
    return nullptr;
}

std::optional<TLMCompletionDetail> TLMImportEntrySheet::completionDetailOfCell(QVComboBoxCell *cell) const
{
    return TLMEntryCompletionSupport::detailOfSheetCell(cell, payeeBox, descriptionBox, categoryBox);
}

// The result points into lines itself, so it must not be kept across adding or removing a line. It
// is null without an entry being edited and for a row outside lines.
QVariantMap *TLMImportEntrySheet::splitLineOfCell(QVComboBoxCell *cell)
{
    const int row = editEntry ? TLMEntryCompletionSupport::splitRowOfCell(cell, splitTable) : -1;
    return row >= 0 && row < lines.size() ? &lines[row] : nullptr;
}

bool TLMImportEntrySheet::isBeingEdited(const QVComboBoxCell *cell) const
{
    const QLineEdit *control = cell ? cell->controlView() : nullptr;
    // focusWidget() is the sheet's own focus, which it keeps while another window is active, so a
    // half-typed field still counts as being edited then.
    return control && control->isVisible() && focusWidget() == control;
}

QStringList TLMImportEntrySheet::completionSharedCandidates(TLMCompletionDetail detail)
{
    if (detail == TLMCompletionDetail::category)
        return preview.allCategoriesFullNames();
    // A debit goes to a payee and a deposit comes from one, so the kind of entry picks which
    // preferred list is asked. A list the preview does not have counts as empty.
    const std::optional<QStringList> list =
        detail == TLMCompletionDetail::toFrom
            ? (isDebit() ? preview.preferredTos() : preview.preferredFroms())
            : (isDebit() ? preview.preferredDebitDescriptions() : preview.preferredDepositDescriptions());
    return list.value_or(QStringList());
}

QStringList TLMImportEntrySheet::completionSheetCandidates(TLMCompletionDetail detail)
{
    if (!editEntry)
        return {};
    const bool category = detail == TLMCompletionDetail::category;
    const auto add = [category](QStringList &candidates, const QString &text) {
        if (text.isEmpty())
            return;
        // A category typed in the sheet is offered with each of its parents.
        if (category)
            candidates += TLMAccountsDocument::categoryFullNamesInString(text);
        else
            candidates.append(text);
    };
    QStringList candidates;
    QVComboBox *box = detail == TLMCompletionDetail::toFrom        ? payeeBox
                      : detail == TLMCompletionDetail::description ? descriptionBox
                                                                   : categoryBox;
    // A box being typed in is left out, otherwise the unfinished text would be offered as its own
    // completion: typing "Gro" would list "Gro".
    if (isVisible() && !isBeingEdited(box->cell()))
        add(candidates, box->text());
    const QString key = QLatin1String(splitLineKeys[int(detail)]);
    for (const QVariantMap &line : std::as_const(lines))
        add(candidates, line.value(key).toString());
    return candidates;
}

// Boxes get the sheet's list and a split cell the list for its own line. A split cell whose row is
// no line falls back to the sheet's list, which is why numberOfItemsInComboBoxCell checks for that
// case first.
QStringList TLMImportEntrySheet::completionList(QVComboBoxCell *cell, const std::optional<QString> &text)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    if (!detail)
        return {};
    if (QVariantMap *line = sheetBoxOfCell(cell) ? nullptr : splitLineOfCell(cell))
        return completionLists.entrySheetList(*detail, text, *line);
    return completionLists.entrySheetList(*detail, text);
}

// The lists are reset before any cell reloads, since a cell reloading earlier would read the old
// list again. Without an entry being edited only the lists are reset, with no lines passed and no
// cell touched.
void TLMImportEntrySheet::resetCompletion(TLMCompletionDetail detail)
{
    completionLists.reset(detail, editEntry ? &lines : nullptr);
    if (!editEntry)
        return;
    QVComboBox *box = detail == TLMCompletionDetail::toFrom        ? payeeBox
                      : detail == TLMCompletionDetail::description ? descriptionBox
                                                                   : categoryBox;
    box->cell()->reloadData();
    // The cells shown now read their lines' lists again.
    const int column = TLMSplitTableModel::columnOfIdentifier(QLatin1String(splitLineKeys[int(detail)]));
    // Rows whose cell holds no combo box widget give null here and are skipped.
    for (int row = 0; row < splitModel->rowCount(); ++row)
        if (auto *cellBox =
                qobject_cast<QVComboBox *>(splitTable->indexWidget(splitModel->index(row, column))))
            cellBox->cell()->reloadData();
}

void TLMImportEntrySheet::resetAllCompletion()
{
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();
}

// A key that is not one of the three completing fields resets nothing.
void TLMImportEntrySheet::splitTableDetailDidChange(const QString &key)
{
    for (int detail = 0; detail < 3; ++detail)
        if (key == QLatin1String(splitLineKeys[detail]))
            resetCompletion(TLMCompletionDetail(detail));
}

std::optional<qint64> TLMImportEntrySheet::numberOfItemsInComboBoxCell(QVComboBoxCell *cell)
{
    // A split cell whose row is no line has nothing to list.
    if (!sheetBoxOfCell(cell) && !splitLineOfCell(cell))
        return 0;
    // The count and comboBoxCellObjectValueForItemAtIndex must ask for the same list, both without
    // a text, so that each index below the count finds its item.
    return completionList(cell, std::nullopt).size();
}

std::optional<QVariant> TLMImportEntrySheet::comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *cell,
                                                                                   qint64 index)
{
    // With three items, index -1 gives an empty text for box and cell alike, while index 3 gives
    // an empty text for a box and no value for a split cell.
    if (index < 0)
        return QVariant(QString());
    const QStringList list = completionList(cell, std::nullopt);
    if (index < list.size())
        return QVariant(list[index]);
    // A box answers an empty text past its end; a cell nothing.
    return sheetBoxOfCell(cell) ? std::optional<QVariant>(QVariant(QString())) : std::nullopt;
}

std::optional<QString> TLMImportEntrySheet::comboBoxCellCompletedString(QVComboBoxCell *cell,
                                                                        const QString &typed)
{
    const bool isBox = sheetBoxOfCell(cell);
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    // Without a known field there is no list to complete from: a box answers an empty text, a
    // split cell gives back what was typed.
    if (!detail)
        return isBox ? QString() : typed;
    return Lookups::completedString(*detail, completionList(cell, std::nullopt), typed,
                                    isBox ? Lookups::Asker::box : Lookups::Asker::cell);
}

// Split cells come through here too, from splitTableCellDidEndEditing, but only their category
// part acts; their payee fill runs there. Ending a description does nothing more.
void TLMImportEntrySheet::completingTextDidEndEditing(QVComboBoxCell *cell, int movement)
{
    const std::optional<TLMCompletionDetail> detail = completionDetailOfCell(cell);
    QLineEdit *control = cell ? cell->controlView() : nullptr;
    if (!detail || !control)
        return;
    if (*detail == TLMCompletionDetail::category) {
        dropTrailingColons(control);
        return;
    }
    // The comparison with payeeBox keeps a split line's payee out, since Tab in that cell would
    // otherwise run the sheet's own payee action as well.
    if (*detail == TLMCompletionDetail::toFrom && sheetBoxOfCell(cell) == payeeBox &&
        toFromActionRuns(movement, false, autofillDisabled))
        Payee_Box_Action();
}

bool TLMImportEntrySheet::toFromActionRuns(int movement, bool inSplitTable, bool autofillDisabled)
{
    // Tab and Backtab run the payee action even with autofillDisabled set. Return runs it only in
    // the split table, and an edit ended another way, only while autofill is not disabled.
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
