// Duplicating the one selected entry: the deposit or debit sheet opens on a copy with a new
// identifier, neither reconciled nor imported. A transfer's copy keeps its other account, but not
// the other half: committing the sheet makes a second, independent transfer. Saving waits until
// the sheet's OK or Cancel.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMSelectedEntries.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"

void TLMAccountsDocumentController::Entry_Duplicate()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const QString agent = entryAgent("Entry_Duplicate");
    document->setCanSaveOrSync(false, agent);
    TLMAccountEntryOutlineViewController *list = currentListController();
    const TLMAccountEntryList selected = list ? TLMSelectedEntries(*list) : TLMAccountEntryList{};
    const std::shared_ptr<TLMAccountEntry> original = selected.size() == 1 ? selected.front() : nullptr;
    if (!original || !original->account() || (!original->isDebit() && !original->isDeposit())) {
        document->setCanSaveOrSync(true, agent);
        return;
    }
    const std::shared_ptr<TLMAccountEntry> copy = TLMAccountEntry::entryWithEntry(*original);
    copy->setIdee(document->nextID());
    copy->setReconciled(false);
    copy->setIsImported(false);
    // The linked flag and account stay: the sheet makes a new other half there.
    copy->setLinkedEntry(QVUIIDNull());
    entryEdit.newEntry = copy;
    entryEdit.editEntry = copy.get();
    entryEdit.editEntryIsNew = true;
    entryEdit.editEntryWasSplit = copy->isSplit();
    entryEdit.editSplitLineItemIndex = -1;
    entryEdit.editIdentifier = QString();
    TLMEntrySheetInterface *sheet = original->isDebit() ? debitSheet() : depositSheet();
    sheet->Populate();
    const std::shared_ptr<TLMAccountEntry> other =
        original->isLinked() ? document->entry_LinkedEntry(*original) : nullptr;
    if (other && other->account() && entryEdit.editEntryDictionary) {
        entryEdit.editEntryDictionary->linked = true;
        entryEdit.editEntryDictionary->linkedAccount = other->account();
        // With the account chosen already, the label's transfer item only brings the controls up.
        sheet->FromLabel_Button(1);
    }
    entryEdit.editIdentifier = QStringLiteral("date");
    sheet->focusForChangeAndOpen();
}
