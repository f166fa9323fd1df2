// The preview sheets as owner of the register's split table: completing cells, the payee fill-in
// of a line, double click and Tab adding lines, copy and paste while the table has the keyboard,
// the remove keys' guard, and the total with its badge tinted by the total's sign.
#include "importpreview/TLMImportEntrySheet.h"

#include "entries/TLMSplitTableServices.h"
#include "foundation/numbers/QVNumeric.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMImportEntry.h"
#include "interchange/TLMImportPreview.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>

using namespace TLMSplitLineDictionaryKeys;

namespace {

// Both images are loaded on the first call and kept for later ones. When no tinted image results,
// the answer is a null pixmap, which Split_UpdateTotal takes as a sign to leave the badge's
// picture alone.
QPixmap tintedScoop(const QColor &tint)
{
    static const QImage overlay = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay")).value(0);
    static const QImage tintMask =
        ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask")).value(0);
    const QImage tinted = TLMImageDrawnIntoNewImage(overlay, tintMask, tint);
    return tinted.isNull() ? QPixmap() : QPixmap::fromImage(tinted);
}

} // namespace

// Meant to run once for each new box, as every call adds another textEdited connection.
void TLMImportEntrySheet::splitTableSetUpCompletingCell(QVComboBox *box)
{
    QVComboBoxCell *cell = box->cell();
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    cell->setDataSource(this);
    cell->setDelegate(this);
    cell->setUsesDataSource(true);
    // The list pops up by itself only when both preferences are on; they are read here, while the
    // cell is being set up.
    cell->setAutomaticallyPopsUp(preferences.showMatchingItemsInEntryDetailMenus() &&
                                 preferences.automaticallyPopUpEntryDetailMenus());
    connect(box, &QLineEdit::textEdited, this, [this, cell] { completingTextDidChange(cell); });
    // Other tags get no editing delegate. Should a tagged box hold another class of cell, the cast
    // gives null, which attachCaseVariantDelegate ignores.
    if (const int tag = box->property("tag").toInt(); tag == 100 || tag == 101)
        attachCaseVariantDelegate(qobject_cast<TLMEntryDetailComboBoxCell *>(cell));
    // Reloading comes last because the cell fetches its items from the data source set above.
    cell->reloadData();
}

// The order matters: the shared handling first cleans the control's text, then a category is
// written to the model again, and a payee's fill runs last. Controls that are no combo box are
// ignored.
void TLMImportEntrySheet::splitTableCellDidEndEditing(QWidget *cell, int column, int movement)
{
    auto *box = qobject_cast<QVComboBox *>(cell);
    if (!box)
        return;
    completingTextDidEndEditing(box->cell(), movement);
    // The line took the text before its trailing colons were dropped.
    if (column == TLMSplitTableModel::categoryColumn)
        if (const int row = splitDelegate->cellOfControl(box).first; row >= 0 && row < lines.size())
            splitModel->setData(splitModel->index(row, column), box->text());
    // Passing true lets Return fill the category here, unlike in the sheet's payee box.
    if (column == TLMSplitTableModel::toFromColumn && toFromActionRuns(movement, true, autofillDisabled))
        Split_ToFrom_Field(box->text());
}

QList<TLMEntryDetailComboBoxCell *> TLMImportEntrySheet::splitEntryDetailCells() const
{
    QList<TLMEntryDetailComboBoxCell *> cells;
    for (int row = 0; row < splitModel->rowCount(); ++row)
        for (const int column :
             {int(TLMSplitTableModel::toFromColumn), int(TLMSplitTableModel::descriptionColumn)})
            if (auto *box =
                    qobject_cast<QVComboBox *>(splitTable->indexWidget(splitModel->index(row, column))))
                if (auto *cell = qobject_cast<TLMEntryDetailComboBoxCell *>(box->cell()))
                    cells << cell;
    return cells;
}

// Fills the category of the first selected line from the payee just typed. The other lines are
// asked first, then the sheet's own payee and category boxes, then suggestedCategoryForPayee; the
// first category found wins.
void TLMImportEntrySheet::Split_ToFrom_Field(const QString &typed)
{
    if (!TLMPreferences::sharedPreferences()->autofillCategories() || !editEntry)
        return;
    const QModelIndexList selected = splitTable->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    // A category the line already has is never overwritten.
    if (row < 0 || row >= lines.size() || !lines[row].value(categoryKey).toString().isEmpty() ||
        typed.isEmpty())
        return;
    QString category;
    for (int other = int(lines.size()) - 1; other >= 0 && category.isEmpty(); --other) {
        if (other == row)
            continue;
        const QString payee = lines[other].value(toFromKey).toString();
        const QString found = lines[other].value(categoryKey).toString();
        // A line with the same payee but no category does not end the search.
        if (!payee.isEmpty() && !found.isEmpty() && payee.compare(typed, Qt::CaseInsensitive) == 0)
            category = found;
    }
    if (category.isEmpty() && payeeBox->text().compare(typed, Qt::CaseInsensitive) == 0)
        category = categoryBox->text();
    if (category.isEmpty())
        category = suggestedCategoryForPayee(typed);
    if (category.isEmpty())
        return;
    // The value goes straight into lines and not through the model's setData, so the cell has to
    // be reloaded to show it.
    lines[row].insert(categoryKey, category);
    splitDelegate->reloadCell(row, TLMSplitTableModel::categoryColumn);
}

// Takes viewport coordinates. A double click on a cell edits it; one on the empty area adds a
// line, but only while an entry is being edited.
void TLMImportEntrySheet::Split_Table_DoubleClick(const QPoint &point)
{
    const QModelIndex index = splitTable->indexAt(point);
    if (index.isValid()) {
        std::ignore = splitTable->editColumn(splitTable->columns().position(index.column()), index.row(),
                                             true); // a cell that takes no edit stays as it is
        return;
    }
    if (editEntry)
        Split_AddLineItem();
}

bool TLMImportEntrySheet::splitTableHasKeyboard() const
{
    // While a cell's editor has the focus this is false, so copy and paste are left to the text
    // field instead of acting on whole rows.
    return splitTable->isActiveWindow() && splitTable->window()->focusWidget() == splitTable;
}

bool TLMImportEntrySheet::splitTableCanCopyRows() const
{
    return editEntry && splitTableHasKeyboard() && !selectedSplitRows().isEmpty();
}

bool TLMImportEntrySheet::splitTableCanPasteRows(const QMimeData &pasteboard) const
{
    if (!editEntry || !splitTableHasKeyboard())
        return false;
    const auto payload = TLMEntryPasteboard::splitLineItemPayload(pasteboard);
    // A payload that was read but holds no rows is refused too.
    return payload && !payload->rows.isEmpty();
}

// The remove keys belong to a field with text in it, where they delete characters. The button may
// take them only when the focus is elsewhere or the field is empty.
bool TLMImportEntrySheet::removeButtonShouldPerformKeyEquivalent() const
{
    const auto *edit = qobject_cast<const QLineEdit *>(focusWidget());
    return !edit || edit->text().isEmpty();
}

void TLMImportEntrySheet::Split_UpdateTotal()
{
    // Rounding comes before the sign is tested below: -0.1, -0.2 and 0.3 add up to a tiny negative
    // number in floating point, which would otherwise take the debit colour.
    const double total = QVRoundToCents(splitTotal());
    // A debit's lines are negative: its total shows positive.
    splitTotalField->setText(amountText(isDebit() ? -total : total));
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    if (!preferences.useColorsForAccountBalancesAndTotals())
        return;
    // The tint follows the signed total, not the number shown: lines of -12.50 and -7.50 in a
    // debit show 20.00 in the debit colour. A total of zero takes the deposit colour.
    QColor tint = ZARNNSColorAdditions::colorWithRGBAColor(total < 0 ? preferences.debitsColor()
                                                                     : preferences.depositsColor());
    tint.setAlphaF(0.95f);
    const QPixmap scoop = tintedScoop(tint);
    if (!scoop.isNull())
        splitTotalScoop->setPixmap(scoop);
    // Which colour the badge carries, for screen readers and tests.
    splitTotalScoop->setProperty("tint", tint);
}
