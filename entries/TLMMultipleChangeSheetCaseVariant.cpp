// The multiple-change sheet as the editing delegate of its to/from and description boxes: the
// case-variant offer, its words and the replace (declared in TLMMultipleChangeSheet.h). The replace
// respells the account all or nothing; only once that reached the database do the box, the
// completion lists and the register follow.
#include "entries/TLMMultipleChangeSheet.h"

#include "entries/TLMEntryDetailCaseVariants.h"
#include "foundation/text/QVCaseVariantMatcher.h"
#include "model/accounts/TLMAccountCaseVariants.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/rows/TLMCaseVariantReplace.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"

// Makes the sheet answer the cells of the to/from and description boxes. The category box is left
// out, so its cell never asks for the offer, and a cell that is not a TLMEntryDetailComboBoxCell
// is skipped.
void TLMMultipleChangeSheet::connectCaseVariants()
{
    for (QVComboBox *box : {toFromBox, descriptionBox})
        if (auto *cell = qobject_cast<TLMEntryDetailComboBoxCell *>(box->cell()))
            cell->setEditingDelegate(this);
}

// Looks the cells up among the sheet's children instead of through the box pointers, and clears
// only those still pointing at this sheet, so a delegate set by someone else survives.
void TLMMultipleChangeSheet::detachCaseVariants()
{
    for (TLMEntryDetailComboBoxCell *cell : findChildren<TLMEntryDetailComboBoxCell *>())
        if (cell->editingDelegate() == this)
            cell->setEditingDelegate(nullptr);
}

// Compares cell identity, so a null cell, the category cell or a cell of another window yields
// nothing, which the callers take as "no offer" and "no replace".
std::optional<TLMCompletionDetail>
TLMMultipleChangeSheet::fieldKindOfCell(TLMEntryDetailComboBoxCell *cell) const
{
    if (cell && cell == toFromBox->cell())
        return TLMCompletionDetail::toFrom;
    if (cell && cell == descriptionBox->cell())
        return TLMCompletionDetail::description;
    return std::nullopt;
}

TLMAccount *TLMMultipleChangeSheet::caseVariantAccount() const
{
    return state.editEntries.isEmpty() ? nullptr : state.editEntries.first()->account();
}

std::optional<bool>
TLMMultipleChangeSheet::shouldPresentReplaceOptionForString(const QString &string,
                                                            TLMEntryDetailComboBoxCell *cell)
{
    // With the list closed the offer is a floating button, which the user has to ask for.
    if (!cell->menuIsVisible() && !TLMPreferences::sharedPreferences()->askToChangeCaseInEntryDetails())
        return false;
    const std::optional<TLMCompletionDetail> kind = fieldKindOfCell(cell);
    TLMAccount *account = caseVariantAccount();
    // The refusal is an explicit false, not an empty optional. The account is missing when no
    // entries are selected, and must be checked before it is dereferenced below.
    if (!kind || !account || !open)
        return false;
    return TLMAccountCaseVariants::hasCaseVariantsOfString(*account, *kind, string);
}

std::optional<QString>
TLMMultipleChangeSheet::replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                 const QString &editingString)
{
    return TLMEntryDetailCaseVariants::replaceMessage(editingString);
}

std::optional<QString>
TLMMultipleChangeSheet::replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                       const QString &editingString)
{
    return TLMEntryDetailCaseVariants::replaceButtonToolTip(editingString);
}

// Ends the edit before asking for confirmation, then respells the account and refreshes what shows
// the old spellings. A declined confirmation or a failed write skips the refresh, but the
// selection at the end is restored either way.
void TLMMultipleChangeSheet::entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                                         const QString &string)
{
    QLineEdit *control = cell->controlView();
    cell->endEditing();

    const std::optional<TLMCompletionDetail> kind = fieldKindOfCell(cell);
    TLMAccountsDocument *document = services.multipleChangeSheetDocument();
    TLMAccount *account = caseVariantAccount();
    // The order matters: the user is asked only once field, document and account are known, and
    // the write runs only after a yes. The alert member is handed over so that
    // runningCaseVariantAlert() can report it meanwhile.
    if (kind && document && account &&
        TLMEntryDetailCaseVariants::confirmReplace(*kind, string, caseVariantAlert) &&
        TLMReplaceCaseVariants(*document, *account, *kind, string, nullptr,
                               agent("entryDetailComboBoxCell:didReplaceWithString:"))) {
        QVComboBox *box = *kind == TLMCompletionDetail::toFrom ? toFromBox : descriptionBox;
        // The box may hold something else than the replaced word: with "Coffee Bar" as the new
        // spelling, "coffee bar" is respelled while "Bakery" stays as typed.
        if (isVisible() && QVCaseVariantMatcher(string).matches(box->text()))
            box->setText(string);
        *kind == TLMCompletionDetail::toFrom ? resetEntrySheetToFroms() : resetEntrySheetDescriptions();
        services.multipleChangeSheetDidChangeEntriesInPlace();
    }

    // Editing goes on where it was.
    if (control && control->hasFocus())
        cell->selectWithFrame(control->geometry(), control);
}
