// The window controller's answers to its account and All Accounts registers: the user's selection
// changes mark the view state for storing, and the "cleared" and "taxDeductible" check boxes of an
// entry row toggle the entry's flag and write it at once.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "store/document/TLMAccountsDocument.h"

void TLMAccountsDocumentController::installRegisterDelegate()
{
    if (entryList_Outline)
        entryList_Outline->setDelegate(this);
    for (TLMAccountEntryOutlineViewController *list : {entryRegister, reconcileRegister, allAccountsRegister})
        if (list)
            list->setCheckBoxClickHandler([this](TLMAccountEntry &entry, const QString &column) {
                if (column == TLMEntryColumn::cleared)
                    currentOutlineViewController_Cleared_CheckBox(entry);
                else if (column == TLMEntryColumn::taxDeductible)
                    currentOutlineViewController_TaxDeductible_CheckBox(entry);
            });
}

void TLMAccountsDocumentController::outlineViewUserDidChangeSelection(ZARNOutlineView *outline)
{
    // A reopened window restores the selection the user left, so it is copied at the next save.
    if (outline && (outline == entryList_Outline || outline == allAccountsEntries_Outline))
        setAccountPreferencesChanged(true);
}

void TLMAccountsDocumentController::currentOutlineViewController_Cleared_CheckBox(TLMAccountEntry &entry)
{
    Entry_ReconcileToggle(entry);
}

void TLMAccountsDocumentController::currentOutlineViewController_TaxDeductible_CheckBox(
    TLMAccountEntry &entry)
{
    Entry_TaxDeductibleToggle(entry);
}

void TLMAccountsDocumentController::Entry_ReconcileToggle(TLMAccountEntry &entry)
{
    // A reconciled entry stays resolved: the reconciliation counted it.
    if (entry.reconciled())
        return;
    toggleEntryFlagAndWrite(entry, &TLMAccountEntry::cleared, &TLMAccountEntry::setCleared);
    Reconcile_UpdateBalances();
    Reconcile_SyncCommandButtons();
}

void TLMAccountsDocumentController::Entry_TaxDeductibleToggle(TLMAccountEntry &entry)
{
    toggleEntryFlagAndWrite(entry, &TLMAccountEntry::isTaxDeductible, &TLMAccountEntry::setTaxDeductible);
}

void TLMAccountsDocumentController::toggleEntryFlagAndWrite(TLMAccountEntry &entry,
                                                            bool (TLMAccountEntry::*flag)() const,
                                                            void (TLMAccountEntry::*setFlag)(bool))
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    document->cancelSaveOrSync();
    const bool was = (entry.*flag)();
    const double modified = entry.modifiedDate();
    const double userModified = entry.userModifiedDate();
    (entry.*setFlag)(!was);
    entry.setModifiedDates(QVTimeIntervalSinceReferenceDate());
    sqlite3 *database = document->database();
    if (database && entry.writeToSQLite3(database)) {
        document->updateLastModifiedDate();
    } else {
        // Nothing reached the database: the entry keeps what it holds, and the user hears why.
        (entry.*setFlag)(was);
        entry.setModifiedDate(modified);
        entry.setUserModifiedDate(userModified);
        displayFailureErrors();
    }
    if (TLMAccountEntryOutlineViewController *list = currentListController())
        list->reloadData();
    AccountBalance_Field_Update();
    allAccounts_AccountBalance_Field_Update();
    AccountsList_Redraw();
}
