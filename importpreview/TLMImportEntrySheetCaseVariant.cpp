// The preview sheets as editing delegate of their payee and description fields: the offer to give
// a name one letter case everywhere, and the replace. The account's entries, schedules and
// preferred lists are written first, all or nothing and at once (they stay even when the import is
// cancelled); only when that succeeded do the preview entries, the sheet's lines and its boxes take
// the spelling, so that a refused write leaves every copy of the name as it was.
#include "importpreview/TLMImportEntrySheet.h"

#include "entries/TLMEntryCompletionServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/text/QVCaseVariantMatcher.h"
#include "interchange/TLMImportEntry.h"
#include "interchange/TLMImportPreview.h"
#include "model/accounts/TLMAccountCaseVariants.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMCaseVariantReplace.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QAbstractItemView>

namespace Variants = TLMAccountCaseVariants;

namespace {

QString splitLineKey(TLMCompletionDetail detail)
{
    return detail == TLMCompletionDetail::toFrom ? QStringLiteral("toFrom") : QStringLiteral("description");
}

} // namespace

void TLMImportEntrySheet::attachCaseVariantDelegate(TLMEntryDetailComboBoxCell *cell)
{
    if (cell)
        cell->setEditingDelegate(this);
}

void TLMImportEntrySheet::detachCaseVariants()
{
    for (TLMEntryDetailComboBoxCell *cell : findChildren<TLMEntryDetailComboBoxCell *>())
        if (cell->editingDelegate() == this)
            cell->setEditingDelegate(nullptr);
}

std::optional<TLMCompletionDetail>
TLMImportEntrySheet::fieldKindOfCell(TLMEntryDetailComboBoxCell *cell) const
{
    return TLMEntryCompletionSupport::respellableDetailOfSheetCell(cell, payeeBox, descriptionBox, categoryBox,
                                                                   isVisible());
}

std::optional<bool> TLMImportEntrySheet::shouldPresentReplaceOptionForString(const QString &string,
                                                                             TLMEntryDetailComboBoxCell *cell)
{
    // A list that closes after the sheet did asks nothing of the preview, which may be gone.
    const std::optional<TLMCompletionDetail> kind = fieldKindOfCell(cell);
    if (!kind || !editEntry || string.isEmpty())
        return false;
    if (Variants::hasCaseVariantsOfString(preview.account(), *kind, string))
        return true;
    const QVCaseVariantMatcher matcher(string);
    for (const auto &entry : preview.entries()) {
        if (matcher.isVariant(Variants::value(*entry, *kind)))
            return true;
        for (const auto &line : entry->splitLineItems())
            if (matcher.isVariant(Variants::value(*line, *kind)))
                return true;
    }
    return false;
}

std::optional<QString>
TLMImportEntrySheet::replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                              const QString &editingString)
{
    return TLMEntryDetailCaseVariants::replaceMessage(editingString);
}

std::optional<QString>
TLMImportEntrySheet::replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                    const QString &editingString)
{
    return TLMEntryDetailCaseVariants::replaceButtonToolTip(editingString);
}

void TLMImportEntrySheet::showCaseVariantSpelling(TLMCompletionDetail detail, const QString &spelling)
{
    const QVCaseVariantMatcher matcher(spelling);
    const QString key = splitLineKey(detail);
    for (QVariantMap &line : lines)
        if (matcher.matches(line.value(key).toString()))
            line.insert(key, spelling);
    const int column = TLMSplitTableModel::columnOfIdentifier(key);
    if (column >= 0 && splitModel->rowCount() > 0)
        Q_EMIT splitModel->dataChanged(splitModel->index(0, column),
                                       splitModel->index(splitModel->rowCount() - 1, column));
    // A preview entry changed here counts as changed by the user, for the completion lists.
    const double now = QVTimeIntervalSinceReferenceDate();
    for (const auto &entry : preview.entries()) {
        bool changed = false;
        if (matcher.isVariant(Variants::value(*entry, detail))) {
            Variants::setValue(*entry, detail, spelling);
            changed = true;
        }
        for (const auto &line : entry->splitLineItems())
            if (matcher.isVariant(Variants::value(*line, detail))) {
                Variants::setValue(*line, detail, spelling);
                changed = true;
            }
        if (changed)
            entry->setModifiedDate(now);
    }
    QVComboBox *box = detail == TLMCompletionDetail::toFrom ? static_cast<QVComboBox *>(payeeBox)
                                                            : static_cast<QVComboBox *>(descriptionBox);
    if (isVisible() && matcher.matches(box->text()))
        box->setText(spelling);
}

void TLMImportEntrySheet::entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                                      const QString &string)
{
    // Where the edit happens: a table's row and column, when the cell edits in one.
    QLineEdit *control = cell->controlView();
    QWidget *editingView = cell->editingView();
    auto *table = qobject_cast<QAbstractItemView *>(editingView);
    if (!table && control)
        table = ZARNNSViewAdditions::superviewOfClass<QAbstractItemView>(control);
    QModelIndex edited;
    if (table && control)
        edited = table->indexAt(control->mapTo(table->viewport(), control->rect().center()));
    cell->endEditing();

    const std::optional<TLMCompletionDetail> kind = fieldKindOfCell(cell);
    if (kind && editEntry && TLMEntryDetailCaseVariants::confirmReplace(*kind, string, caseVariantAlert)) {
        const QString agent =
            TLMLoggingLevel >= 2
                ? QStringLiteral(
                      "-[TLMImportPreviewController entryDetailComboBoxCell:didReplaceWithString:]")
                : QString();
        if (TLMReplaceCaseVariants(preview.document(), preview.account(), *kind, string, nullptr, agent)) {
            showCaseVariantSpelling(*kind, string);
            resetCompletion(*kind);
            if (didRespell)
                didRespell();
        }
    }

    // Editing goes on where it was.
    if (control && control->hasFocus()) {
        if (table && cell->isTableStyle())
            cell->selectWithFrame(QRect(control->mapTo(table, QPoint(0, 0)), control->size()), table);
        else
            cell->selectWithFrame(control->geometry(), control);
    } else if (table && edited.isValid()) {
        table->setCurrentIndex(edited);
        table->edit(edited);
    }
}
