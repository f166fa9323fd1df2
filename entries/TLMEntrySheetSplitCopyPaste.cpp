// Copy and paste of the split table's rows, which Edit › Copy and Paste reach through the kit
// table while the table has the keyboard. Copy puts the selected rows on the clipboard with the
// table's text; Paste takes rows that another sheet (of any document) copied and inserts them after
// the last selected row, or at the end, leaving them selected with the total following. Whatever the
// clipboard holds passes its whole check before a row goes in, and a reconciled entry or one side
// of a transfer takes no rows.
#include "entries/TLMEntrySheet.h"

#include "foundation/numbers/QVNumeric.h"
#include "interchange/TLMEntryPasteboard.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QItemSelectionModel>
#include <QMimeData>

#include <algorithm>

namespace {

using namespace TLMSplitLineDictionaryKeys;

} // namespace

QList<int> TLMEntrySheet::selectedSplitRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : splitTable->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TLMEntrySheet::splitTableHasKeyboard() const
{
    return splitTable->isActiveWindow() && splitTable->window()->focusWidget() == splitTable;
}

bool TLMEntrySheet::splitTableCanCopyRows() const
{
    return state.editEntryDictionary && splitTableHasKeyboard() && !selectedSplitRows().isEmpty();
}

bool TLMEntrySheet::splitTableCopyRows(QMimeData &pasteboard)
{
    if (!state.editEntryDictionary)
        return false;
    const QList<QVariantMap> &lines = state.editEntryDictionary->splitLineItems;
    QVariantList rows;
    for (const int row : selectedSplitRows())
        if (row < lines.size())
            rows << lines.at(row);
    if (rows.isEmpty())
        return false;
    const TLMAccountsDocument *document = services.entrySheetDocument();
    TLMEntryPasteboard::addSplitLineItems(rows, splitTable->stringFromSelection(),
                                          document ? document->documentID() : QString(),
                                          TLMApplicationShellServices::processIdentifier(), pasteboard);
    return true;
}

bool TLMEntrySheet::splitTableCanPasteRows(const QMimeData &pasteboard) const
{
    // The cheap refusals first: menus ask this whenever the table's rows change.
    if (!state.editEntryDictionary || !state.editEntry || state.editEntry->reconciled() ||
        state.editEntry->isLinked() || !splitTableHasKeyboard())
        return false;
    const auto payload = TLMEntryPasteboard::splitLineItemPayload(pasteboard);
    return payload && !payload->rows.isEmpty();
}

bool TLMEntrySheet::splitTablePasteRows(const QMimeData &pasteboard)
{
    const auto payload = TLMEntryPasteboard::splitLineItemPayload(pasteboard);
    if (!payload || !state.editEntryDictionary || !state.editEntry || state.editEntry->reconciled() ||
        state.editEntry->isLinked())
        return false;
    if (payload->rows.isEmpty())
        return true;
    QList<QVariantMap> added;
    added.reserve(payload->rows.size());
    for (const QVariant &row : payload->rows)
        added << TLMSplitTableModel::workingLineOfRow(row.toMap());
    const QList<int> selected = selectedSplitRows();
    const int at =
        selected.isEmpty() ? int(state.editEntryDictionary->splitLineItems.size()) : selected.last() + 1;
    splitModel->insertLines(at, added);
    Split_UpdateTotal();
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();

    // The pasted rows are selected before they have cell controls: a current row that has them
    // would take the keyboard from the table into its first cell.
    QItemSelectionModel &selection = *splitTable->selectionModel();
    const int last = at + int(added.size()) - 1;
    selection.setCurrentIndex(splitModel->index(at, 0), QItemSelectionModel::NoUpdate);
    selection.select(QItemSelection(splitModel->index(at, 0), splitModel->index(last, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    splitTable->reloadCellViews();
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*splitTable);
    Split_SyncUI();
    return true;
}

QVariantMap TLMSplitTableModel::workingLineOfRow(const QVariantMap &row)
{
    QVariantMap line = TLMAccountEntrySplitLineItem().asDictionary();
    const double amount = QVRoundToCents(row.value(amountKey).toDouble());
    line.insert(categoryKey, row.value(categoryKey, QString("")).toString());
    line.insert(toFromKey, row.value(toFromKey, QString("")).toString());
    line.insert(descriptionKey, row.value(descriptionKey, QString("")).toString());
    line.insert(amountKey, amount);
    line.insert(exchangedAmountKey, row.contains(exchangedAmountKey)
                                        ? QVRoundToCents(row.value(exchangedAmountKey).toDouble())
                                        : amount);
    return line;
}
