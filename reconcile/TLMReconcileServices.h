// The reconcile tab of the document window: the balances of the current account against the
// statement's, the statement balance the user types, the last reconciliation, the statement-info
// popover and the three commands that reconcile, reset the unreconciled entries and unreconcile.
// The document window holds the tab through these interfaces: it tells the tab when the account
// or its entries changed, and the tab asks it for the account, the reconcile list's selection and
// the refresh of the lists after a command.
#pragma once

#include "model/accounts/TLMAccount.h"

#include <QtGlobal>

#include <memory>

class QVAlert;
class QWidget;
class TLMAccountsDocument;
class ZARNWindow;

// What the tab asks of the window that holds it.
class TLMReconcileWindowServices
{
public:
    virtual ~TLMReconcileWindowServices() = default;

    virtual TLMAccountsDocument *reconcileDocument() const = 0;
    // The account shown; null without one (All Accounts, or nothing selected).
    virtual TLMAccount *reconcileAccount() const = 0;
    // The window the tab's questions and popover belong to.
    virtual ZARNWindow *reconcileWindow() const = 0;
    // Whether the reconcile tab is the page on screen.
    virtual bool reconcileTabShowing() const = 0;
    // The whole entries selected in the reconcile list, in its order.
    virtual TLMAccountEntryList reconcileSelectedEntries() const = 0;
    // The selection's resolve toggle and the entry commands on the reconcile list's selection.
    virtual void reconcileToggleSelection() = 0;
    virtual void reconcileChangeSelectedEntry() = 0;
    virtual void reconcileRemoveSelectedEntries() = 0;
    // A command changed the account's entries: the list on screen gets its entries again, or
    // keeps them when `keepEntries` (after the search or quick filter have been cleared as the
    // preferences ask), its balances are redrawn, the document's last-modified date is stamped
    // and the accounts list's rows of the account and of All Accounts are drawn again.
    virtual void reconcileCommandDidChangeEntries(bool keepEntries) = 0;
    // Runs a question as a sheet on the window and answers the index of the button pressed.
    virtual qint64 runReconcileAlert(QVAlert &alert) = 0;
    // Shows the errors this thread collected, with the general one when none was named.
    virtual void showReconcileErrors() = 0;
};

// What the window asks of the tab.
class TLMReconcileServices
{
public:
    // The tab over the controls of `content` (the window's, found by their names), asking `window`.
    static std::unique_ptr<TLMReconcileServices> makeReconcilePane(QWidget *content,
                                                                   TLMReconcileWindowServices &window);
    virtual ~TLMReconcileServices() = default;

    // The statement field takes the account currency's formatter and shows the stored value.
    virtual void Reconcile_SyncStatementBalance() = 0;
    // The balance fields, their scoops and the statement field's colour; the popover's values.
    virtual void Reconcile_UpdateBalances() = 0;
    // The buttons by the selection and the account, and the last reconciliation.
    virtual void Reconcile_SyncInterface() = 0;
    virtual void reconcile_ReconcileAccount_Button_Sync() = 0;
    virtual void reconcile_ResetUnreconciled_Button_Sync() = 0;
    // The popover's six values and its layout, while it is shown or detached.
    virtual void reconcile_Statement_Info_Update() = 0;
    // Closes the popover, attached or detached (the window closes).
    virtual void closeStatementInfo() = 0;

    // The three commands, each after its question; saving waits while they run.
    virtual void Reconcile_ReconcileAccount() = 0;
    virtual void Reconcile_ResetUnreconciled() = 0;
    virtual void Reconcile_ResetReconciled() = 0;
    // The question of a command while it runs; null otherwise.
    virtual QVAlert *runningReconcileAlert() const = 0;
    // The statement-info popover; null before it was first shown.
    virtual QWidget *statementInfoPopover() const = 0;
};
