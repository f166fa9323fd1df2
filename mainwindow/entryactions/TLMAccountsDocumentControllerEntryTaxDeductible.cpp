// Marking the selected entries tax-deductible or taxable from the Entry menu, and one entry from
// its check box in a register. Reconciled entries are marked too: the flag has nothing to do with the
// reconciliation. The selection is written in one write guard, all or nothing.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMRegisterRefresh.h"
#include "register/TLMSelectedEntries.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <algorithm>

void TLMAccountsDocumentController::Entry_TaxDeductibleToggle()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list)
        return;
    const TLMAccountEntryList selected = TLMSelectedEntries(*list);
    if (selected.isEmpty())
        return;
    document->cancelSaveOrSync();
    const bool deductible = std::any_of(selected.begin(), selected.end(),
                                        [](const auto &entry) { return !entry->isTaxDeductible(); });
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, mainWindow);
        for (const auto &entry : selected)
            guard.recordEntryFlags(*entry);
        if (!guard.isOpen())
            return guard.finish(false);
        for (const auto &entry : selected)
            entry->setTaxDeductible(deductible);
        return guard.finish(document->updateEntryFlagsInEntries(selected));
    }();
    TLMRedrawRegisterRows(*list);
    if (list == allAccountsRegister && showsAllAccounts())
        allAccounts_AccountBalance_Field_Update();
    else if (list == reconcileRegister)
        Reconcile_UpdateBalances();
    else
        AccountBalance_Field_Update();
    AccountsList_Redraw();
    windowMenuStateDidChange();
    if (stored)
        document->updateLastModifiedDate();
}

void TLMAccountsDocumentController::Entry_TaxDeductibleToggle(TLMAccountEntry *entry)
{
    // A split line's row passes no entry.
    if (entry)
        Entry_TaxDeductibleToggle(*entry);
}
