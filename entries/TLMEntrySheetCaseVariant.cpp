// The entry sheet as the editing delegate of its payee and description cells: the case-variant
// offer, its words and the replace (declared in TLMEntrySheet.h).
#include "entries/TLMEntrySheet.h"
#include "entries/TLMSplitTableModel.h"

#include "entries/TLMEntryCompletionSupport.h"
#include "entries/TLMEntryDetailCaseVariants.h"
#include "entries/TLMEntrySheetServices.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/text/QVCaseVariantMatcher.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountCaseVariants.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/rows/TLMCaseVariantReplace.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QAbstractItemView>

// Respells a payee or description throughout the edited entry's account when the account holds it
// in another letter case. A completing cell first asks whether to make the offer, then for its
// words, and reports the user's choice to entryDetailComboBoxCellDidReplaceWithString. That ends
// the edit, asks for confirmation and changes the store, and only after a successful store do the
// working split lines, the box, the completion lists and the register follow. The cells reach the
// sheet through their editing delegate, set when they are connected or attached and taken back
// when they are detached.
const QString TLMEntrySheet::dontShowEntryDetailReplaceWarningKey =
    TLMEntryDetailCaseVariants::dontShowEntryDetailReplaceWarningKey();

namespace {

// Any detail other than toFrom gives the description key, so callers must pass only a payee or a
// description.
QString splitLineKey(TLMCompletionDetail detail)
{
    return detail == TLMCompletionDetail::toFrom ? QStringLiteral("toFrom") : QStringLiteral("description");
}

} // namespace

void TLMEntrySheet::setCaseVariantAlertRunner(CaseVariantAlertRunner runner)
{
    TLMEntryDetailCaseVariants::setAlertRunner(std::move(runner));
}

std::optional<TLMCompletionDetail> TLMEntrySheet::fieldKindOfCell(TLMEntryDetailComboBoxCell *cell) const
{
    return TLMEntryCompletionSupport::respellableDetailOfSheetCell(cell, payeeBox, descriptionBox, categoryBox,
                                                                   isVisible());
}

std::optional<bool> TLMEntrySheet::shouldPresentReplaceOptionForString(const QString &string,
                                                                       TLMEntryDetailComboBoxCell *cell)
{
    // With the list closed the offer is a floating button, which the user has to ask for.
    if (!cell->menuIsVisible() && !TLMPreferences::sharedPreferences()->askToChangeCaseInEntryDetails())
        return false;
    // A cell that edits no respellable detail, or a sheet without an entry or account, gets a
    // plain false rather than an empty optional.
    const std::optional<TLMCompletionDetail> kind = fieldKindOfCell(cell);
    TLMAccount *account = state.editEntry ? state.editEntry->account() : nullptr;
    if (!kind || !account)
        return false;
    return TLMAccountCaseVariants::hasCaseVariantsOfString(*account, *kind, string);
}

std::optional<QString> TLMEntrySheet::replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                               const QString &editingString)
{
    return TLMEntryDetailCaseVariants::replaceMessage(editingString);
}

std::optional<QString>
TLMEntrySheet::replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                              const QString &editingString)
{
    return TLMEntryDetailCaseVariants::replaceButtonToolTip(editingString);
}

bool TLMEntrySheet::confirmCaseVariantReplace(TLMCompletionDetail detail, const QString &spelling)
{
    // caseVariantAlert is handed over so that runningCaseVariantAlert can show the confirmation
    // while it runs.
    return TLMEntryDetailCaseVariants::confirmReplace(detail, spelling, caseVariantAlert);
}

void TLMEntrySheet::showCaseVariantSpelling(TLMCompletionDetail detail, const QString &spelling)
{
    // With the spelling "Corner Shop", a line holding "CORNER SHOP" is rewritten, while "Corner
    // Shops" differs in more than case and stays.
    const QVCaseVariantMatcher matcher(spelling);
    const QString key = splitLineKey(detail);
    // Working lines take the spelling even when they hold it already: only letter case is compared.
    if (state.editEntryDictionary) {
        // This must stay a reference: on a copy the new spelling would never reach the working
        // dictionary that OK later stores.
        QList<QVariantMap> &lines = state.editEntryDictionary->splitLineItems;
        for (QVariantMap &line : lines)
            if (matcher.matches(line.value(key).toString()))
                line.insert(key, spelling);
        // The split table's column shows the working lines: its cells are drawn again from them.
        const int column = TLMSplitTableModel::columnOfIdentifier(key);
        // Without rows the last index would be row -1, so nothing is announced; with three lines
        // the signal covers rows 0 to 2.
        if (splitModel && column >= 0 && splitModel->rowCount() > 0)
            Q_EMIT splitModel->dataChanged(splitModel->index(0, column),
                                           splitModel->index(splitModel->rowCount() - 1, column));
    }
    QVComboBox *box = detail == TLMCompletionDetail::toFrom ? payeeBox : descriptionBox;
    // A box whose text is something else keeps what the user typed.
    if (isVisible() && matcher.matches(box->text()))
        box->setText(spelling);
}

void TLMEntrySheet::entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                                const QString &string)
{
    // Where the edit happens: a table's row and column, when the cell edits in one.
    QLineEdit *control = cell->controlView();
    QWidget *editingView = cell->editingView();
    auto *table = qobject_cast<QAbstractItemView *>(editingView);
    if (!table && control)
        table = ZARNNSViewAdditions::superviewOfClass<QAbstractItemView>(control);
    // The cell's place is found from the centre of its control, in viewport coordinates as indexAt
    // expects, and before endEditing, which can take the editor off the table.
    QModelIndex edited;
    if (table && control)
        edited = table->indexAt(control->mapTo(table->viewport(), control->rect().center()));
    cell->endEditing();

    const std::optional<TLMCompletionDetail> kind = fieldKindOfCell(cell);
    TLMAccountsDocument *document = services.entrySheetDocument();
    TLMAccount *account = state.editEntry ? state.editEntry->account() : nullptr;
    // The question comes last in the condition, so the user is asked only when there is a detail,
    // a document and an account to work on.
    if (kind && document && account && confirmCaseVariantReplace(*kind, string)) {
        const QString agent = TLMLoggingLevel >= 2
                                  ? QStringLiteral("-[TLMAccountsDocumentController "
                                                   "entryDetailComboBoxCell:didReplaceWithString:]")
                                  : QString();
        // The store goes first: when it fails, the sheet keeps its old spellings and still matches
        // the database.
        if (TLMReplaceCaseVariants(*document, *account, *kind, string, nullptr, agent)) {
            // The lines and box change before the lists are reset, because the lists gather
            // candidates from them and would otherwise pick up the old spelling again.
            showCaseVariantSpelling(*kind, string);
            *kind == TLMCompletionDetail::toFrom ? resetEntrySheetToFroms() : resetEntrySheetDescriptions();
            services.entrySheetDidChangeEntriesInPlace();
        }
    }

    // Editing goes on where it was.
    if (control && control->hasFocus()) {
        if (table && cell->isTableStyle())
            cell->selectWithFrame(QRect(control->mapTo(table, QPoint(0, 0)), control->size()), table);
        else
            cell->selectWithFrame(control->geometry(), control);
    } else if (table && edited.isValid()) {
        // Reached also after a declined or failed replace, so the user returns to the same cell; a
        // point outside the rows gave an invalid index and reopens nothing.
        table->setCurrentIndex(edited);
        table->edit(edited);
    }
}

void TLMEntrySheet::connectCaseVariants()
{
    // The category box is left out, as categories get no such offer.
    for (QVComboBox *box : {payeeBox, descriptionBox})
        if (auto *cell = qobject_cast<TLMEntryDetailComboBoxCell *>(box->cell()))
            cell->setEditingDelegate(this);
}

void TLMEntrySheet::attachCaseVariantDelegate(TLMEntryDetailComboBoxCell *cell, int tag)
{
    if (!cell)
        return;
    // The tag on the control is what later tells a split-table cell's detail, 100 for payee and
    // 101 for description.
    if (QLineEdit *control = cell->controlView())
        control->setProperty("tag", tag);
    cell->setEditingDelegate(this);
}

void TLMEntrySheet::detachCaseVariants()
{
    // The search covers all descendants, split-table cells included, and leaves alone a cell that
    // has since been given another delegate.
    for (TLMEntryDetailComboBoxCell *cell : findChildren<TLMEntryDetailComboBoxCell *>())
        if (cell->editingDelegate() == this)
            cell->setEditingDelegate(nullptr);
}
