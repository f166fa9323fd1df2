// The window's side of the reconcile tab: the tab is a pane of its own that the window makes at
// set-up and tells of every change of the account and its entries; the window answers the pane's
// questions (the account, the reconcile list's selection) and refreshes its lists after the pane's
// commands. The resolve toggle of a selection lives here, since every entry list has one.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMRegisterControllerOutline.h"
#include "register/TLMRegisterRefresh.h"
#include "register/TLMSelectedEntries.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <algorithm>

void TLMAccountsDocumentController::ReconcilePane_SetUpControls()
{
    if (mainWindow)
        reconcilePane_ = TLMReconcileServices::makeReconcilePane(mainWindow, *this);
}

void TLMAccountsDocumentController::Reconcile_SyncStatementBalance()
{
    if (reconcilePane_)
        reconcilePane_->Reconcile_SyncStatementBalance();
}

void TLMAccountsDocumentController::Reconcile_UpdateBalances()
{
    if (reconcilePane_)
        reconcilePane_->Reconcile_UpdateBalances();
}

void TLMAccountsDocumentController::Reconcile_SyncInterface()
{
    if (reconcilePane_)
        reconcilePane_->Reconcile_SyncInterface();
}

void TLMAccountsDocumentController::Reconcile_SyncCommandButtons()
{
    if (!reconcilePane_ || !reconcileTabShowing())
        return;
    reconcilePane_->reconcile_ReconcileAccount_Button_Sync();
    reconcilePane_->reconcile_ResetUnreconciled_Button_Sync();
}

void TLMAccountsDocumentController::reconcile_ReconcileAccount_MenuItem()
{
    if (reconcilePane_)
        reconcilePane_->Reconcile_ReconcileAccount();
}

void TLMAccountsDocumentController::reconcile_ResetUnreconciled_MenuItem()
{
    if (reconcilePane_)
        reconcilePane_->Reconcile_ResetUnreconciled();
}

void TLMAccountsDocumentController::reconcile_ResetReconciled_MenuItem()
{
    if (reconcilePane_)
        reconcilePane_->Reconcile_ResetReconciled();
}

ZARNWindow *TLMAccountsDocumentController::reconcileWindow() const
{
    return mainWindow;
}

bool TLMAccountsDocumentController::reconcileTabShowing() const
{
    return mainTabViewSelectedIdentifier() == QLatin1String("reconcile");
}

TLMAccountEntryList TLMAccountsDocumentController::reconcileSelectedEntries() const
{
    return reconcileRegister ? TLMSelectedEntries(*reconcileRegister) : TLMAccountEntryList();
}

namespace {

TLMAccountsDocumentController::ReconcileAlertRunner &reconcileAlertRunner()
{
    static TLMAccountsDocumentController::ReconcileAlertRunner runner;
    return runner;
}

} // namespace

void TLMAccountsDocumentController::setReconcileAlertRunner(ReconcileAlertRunner runner)
{
    reconcileAlertRunner() = std::move(runner);
}

qint64 TLMAccountsDocumentController::runReconcileAlert(QVAlert &alert)
{
    if (reconcileAlertRunner())
        return reconcileAlertRunner()(alert);
    return runAccountAlert(&alert);
}

void TLMAccountsDocumentController::reconcileCommandDidChangeEntries(bool keepEntries)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // The search text or the quick filter cleared as the preferences ask, which refilters the
    // list; else the list filtered again.
    TLMAccountEntryOutlineViewController *list = currentListController();
    const bool reconcileShown = reconcileTabShowing();
    const bool refiltered = !keepEntries && clearQuickFilterAfterChangingEntries();
    if (list && currentAccount_ && !keepEntries && !refiltered && !showsAllAccounts())
        list->setEntries(reconcileShown ? currentAccount_->reconcileFilteredEntries()
                                        : currentAccount_->entryFilteredEntries());
    if (!reconcileShown)
        AccountBalance_Field_Update();
    document->updateLastModifiedDate();
    AccountsList_Redraw();
    if (list)
        list->reloadData();
    windowMenuStateDidChange();
}

void TLMAccountsDocumentController::Entry_ReconcileToggle()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list)
        return;
    const TLMAccountEntryList selected = TLMSelectedEntries(*list);
    if (selected.isEmpty())
        return;
    document->cancelSaveOrSync();
    const bool resolve =
        std::any_of(selected.begin(), selected.end(), [](const auto &entry) { return !entry->cleared(); });
    // A reconciled entry stays as the reconciliation counted it.
    TLMAccountEntryList changed;
    for (const auto &entry : selected)
        if (!entry->reconciled())
            changed.append(entry);
    if (changed.isEmpty())
        return;
    // The batch stamps the modification time with the flags.
    const bool stored =
        storeEntryFlags(changed, [resolve](TLMAccountEntry &entry) { entry.setCleared(resolve); });
    entryFlagsDidChange(*list, stored);
}

void TLMAccountsDocumentController::Entry_ReconcileToggle(TLMAccountEntry *entry)
{
    // A split line's row passes no entry.
    if (entry)
        Entry_ReconcileToggle(*entry);
}
