// Changing several selected entries at once: Edit with more than one entry selected opens the
// multiple-change sheet, which keeps the document from saving until its OK or Cancel; after a
// stored change the shown register is refilled and selects the changed entries again.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "entries/TLMMultipleChangeSheetServices.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMRegisterRefresh.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/ZARNWindow.h"

// What the sheet asks of the window.
class TLMAccountsDocumentController::MultipleChangeSheetServices : public TLMMultipleChangeSheetServices
{
public:
    explicit MultipleChangeSheetServices(TLMAccountsDocumentController &owner) : controller(owner) {}
    TLMAccountsDocument *multipleChangeSheetDocument() const override
    {
        return controller.accountsDocument();
    }
    TLMAccount *multipleChangeSheetAccount() const override { return controller.currentAccount(); }
    void multipleChangeSheetBegin(ZARNWindow *sheet) override { controller.beginEntriesSheet(sheet); }
    void multipleChangeSheetEnd(ZARNWindow *sheet) override { controller.endSheet(sheet); }
    void multipleChangeSheetShowEntriesTab() override { controller.showEntriesTabForSheet(); }
    QList<TLMEntryTypeMenuItem> multipleChangeSheetTypeMenuItems(const TLMAccountEntry &entry) override
    {
        return controller.typeMenuItems ? controller.typeMenuItems(entry)
                                        : controller.EntrySheet_TypeMenuItems(entry);
    }
    void multipleChangeSheetDidStore(const QList<TLMAccountEntry *> &entries, bool ownRowsOnly) override
    {
        controller.MultipleChangeSheet_DidStore(entries, ownRowsOnly);
    }
    void multipleChangeSheetDidChangeEntriesInPlace() override
    {
        if (TLMAccountEntryOutlineViewController *list = controller.currentListController())
            list->reloadData();
    }

private:
    TLMAccountsDocumentController &controller;
};

TLMMultipleChangeSheetInterface *TLMAccountsDocumentController::multipleChangeSheet()
{
    if (!multipleChangeSheetServices)
        multipleChangeSheetServices = std::make_shared<MultipleChangeSheetServices>(*this);
    // The sheet goes with the window it was made on.
    if (multipleChangeSheetParent != mainWindow) {
        delete multipleChangeSheetWindow_;
        multipleChangeSheet_ = nullptr;
        multipleChangeSheetParent = mainWindow;
    }
    if (!multipleChangeSheet_) {
        multipleChangeSheet_ =
            TLMMakeMultipleChangeSheet(*multipleChangeSheetServices, entryEdit, mainWindow);
        multipleChangeSheetWindow_ = multipleChangeSheet_->sheetWindow();
    }
    return multipleChangeSheet_;
}

void TLMAccountsDocumentController::Entries_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    document->setCanSaveOrSync(false, entryAgent("Entries_Edit"));
    TLMAccountEntryOutlineViewController *list = selectionRegister();
    entryEdit.editEntries = list ? list->selectedEntries() : QList<TLMAccountEntry *>{};
    if (entryEdit.editEntries.isEmpty()) {
        document->setCanSaveOrSync(true, entryAgent("Entries_Edit"));
        return;
    }
    entryEdit.editEntriesContainsDeposits = false;
    entryEdit.editEntriesContainsDebits = false;
    for (const TLMAccountEntry *entry : std::as_const(entryEdit.editEntries)) {
        if (entry->isDebit())
            entryEdit.editEntriesContainsDebits = true;
        else
            entryEdit.editEntriesContainsDeposits = true;
        if (entryEdit.editEntriesContainsDebits && entryEdit.editEntriesContainsDeposits)
            break;
    }
    entryEdit.editEntry = entryEdit.editEntries.first();
    // The counter stays raised until the sheet's OK or Cancel.
    MultipleChangeSheet_Populate();
    MultipleChangeSheet_Open();
}

void TLMAccountsDocumentController::MultipleChangeSheet_Populate()
{
    multipleChangeSheet()->Populate();
}

void TLMAccountsDocumentController::MultipleChangeSheet_Open()
{
    multipleChangeSheet()->Open();
}

bool TLMAccountsDocumentController::MultipleChangeSheet_OK()
{
    return multipleChangeSheet()->OK();
}

void TLMAccountsDocumentController::MultipleChangeSheet_Cancel()
{
    multipleChangeSheet()->Cancel();
}

void TLMAccountsDocumentController::MultipleChangeSheet_Close()
{
    multipleChangeSheet()->Close();
}

void TLMAccountsDocumentController::MultipleChangeSheet_DidStore(const QList<TLMAccountEntry *> &entries,
                                                                 bool ownRowsOnly)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // The shown register gets its list again from the filter in force, unless clearing the search
    // text or the quick filter, as the preferences ask, gave it its list already.
    document->resetAllAccountsEntries();
    const bool refiltered = clearQuickFilterAfterChangingEntries();
    const QString shown = mainTabViewSelectedIdentifier();
    TLMAccountEntryOutlineViewController *list = currentListController();
    // Rows that stay keep their selection, which is then the changed entries already; a change
    // that shows in the entries' own rows draws only those again.
    bool rowsKept = false;
    const auto refresh = [&](const TLMAccountEntryList &filtered) {
        return ownRowsOnly ? TLMRefreshRegisterEntries(*list, filtered, entries)
                           : TLMRefreshRegisterEntries(*list, filtered);
    };
    if (refiltered) {
        if (shown == QLatin1String("reconcile"))
            Reconcile_UpdateBalances();
    } else if (shown == QLatin1String("allaccountsentries")) {
        if (list)
            rowsKept = refresh(allAccountsFilteredEntries());
        allAccounts_AccountBalance_Field_Update();
    } else if (shown == QLatin1String("reconcile")) {
        if (list && currentAccount_)
            rowsKept = refresh(currentAccount_->reconcileFilteredEntries());
        Reconcile_SyncInterface();
        Reconcile_UpdateBalances();
    } else {
        if (list && currentAccount_)
            rowsKept = refresh(currentAccount_->entryFilteredEntries());
        AccountBalance_Field_Update();
    }
    AccountsList_Redraw();
    if (list) {
        const QList<TLMAccountEntry *> current = list->selectedEntries();
        if (!rowsKept || current != entries)
            list->selectEntries(QList<const TLMAccountEntry *>(entries.begin(), entries.end()));
    }
    // Edit and Delete follow the buttons' own rule: changed entries that the filter now hides
    // leave nothing selected while the register still lists others.
    Entry_SyncInterface();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Populate();
}
