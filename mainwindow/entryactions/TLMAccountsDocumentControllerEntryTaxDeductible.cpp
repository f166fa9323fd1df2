// Marking the selected entries tax-deductible or taxable from the Entry menu, and one entry from
// its check box in a register. Reconciled entries are marked too: the flag has nothing to do with the
// reconciliation. The selection is written in one write guard, all or nothing.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMRegisterRefresh.h"
#include "register/TLMSelectedEntries.h"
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
    const bool stored = storeEntryFlags(
        selected, [deductible](TLMAccountEntry &entry) { entry.setTaxDeductible(deductible); });
    entryFlagsDidChange(*list, stored);
}

bool TLMAccountsDocumentController::storeEntryFlags(const TLMAccountEntryList &entries,
                                                    const std::function<void(TLMAccountEntry &)> &change)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return false;
    TLMEntryWriteGuard guard(*document, mainWindow);
    for (const auto &entry : entries)
        guard.recordEntryFlags(*entry);
    if (!guard.isOpen())
        return guard.finish(false);
    for (const auto &entry : entries)
        change(*entry);
    return guard.finish(document->updateEntryFlagsInEntries(entries));
}

void TLMAccountsDocumentController::entryFlagsDidChange(TLMAccountEntryOutlineViewController &list,
                                                        bool stored)
{
    TLMRedrawRegisterRows(list);
    if (&list == allAccountsRegister && showsAllAccounts())
        allAccounts_AccountBalance_Field_Update();
    else if (&list == reconcileRegister)
        Reconcile_UpdateBalances();
    else
        AccountBalance_Field_Update();
    Reconcile_SyncCommandButtons();
    AccountsList_Redraw();
    windowMenuStateDidChange();
    if (TLMAccountsDocument *document = accountsDocument(); stored && document)
        document->updateLastModifiedDate();
}

void TLMAccountsDocumentController::Entry_TaxDeductibleToggle(TLMAccountEntry *entry)
{
    // A split line's row passes no entry.
    if (entry)
        Entry_TaxDeductibleToggle(*entry);
}
