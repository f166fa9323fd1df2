// The window's side of a reload in place after a merge replaced the working database: the user
// comes back to the same account or All Accounts view and folder, the same filters, the same
// unlocked accounts, expanded rows and text selection. Record identifiers cross the reload in
// encoded form (creator UUID and number), since the merge may renumber the creator table and a
// plain {creator, number} pair kept from before could name another record afterwards.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// The callback sits in a function-local static, built on the first call, so it does not depend on
// the order in which globals are set up. The reference lets the setter and markPeerToPeerSyncing
// work on one shared object.
TLMAccountsDocumentController::PeerToPeerSyncingMarker &peerToPeerSyncingMarker()
{
    static TLMAccountsDocumentController::PeerToPeerSyncingMarker marker;
    return marker;
}

// One reopener serves the whole process, as with the marker above. syncReopenDocument looks it up
// again when its timer fires, so the reopener installed at that moment is the one used.
TLMAccountsDocumentController::DocumentReopener &documentReopener()
{
    static TLMAccountsDocumentController::DocumentReopener reopener;
    return reopener;
}

// The text goes to both setCanSaveOrSync calls of a reload, the one that holds saving off and the
// one that allows it again. Below logging level 2 it is empty.
QString reopenAgent()
{
    return TLMLoggingLevel >= 2 ? QStringLiteral("-[TLMAccountsDocumentController syncReopenDocumentInline]")
                                : QString();
}

// The widget with the keyboard and, in a text field, its selection: anchor and caret, so that a
// selection made backwards keeps its caret at the start.
class KeptResponder
{
public:
    // A null window leaves the widget null, and restore() then does nothing. A widget that is none
    // of the three text classes keeps both positions at -1, so its focus comes back without a
    // selection.
    explicit KeptResponder(QWidget *window)
    {
        // focusWidget() of a window names the child that has, or would get, the focus, even while
        // the window is not the active one. This matters because the window may have been hidden
        // for the sync.
        widget = window ? window->focusWidget() : nullptr;
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            caret = line->cursorPosition();
            anchor = caret;
            // A line edit gives the caret and the two ends of the selection, but no anchor, so the
            // anchor is the end where the caret is not. With characters 2 to 5 selected and the
            // caret at 2, the anchor is 5; with the caret at 5, it is 2.
            if (line->hasSelectedText())
                anchor = caret == line->selectionStart() ? line->selectionEnd() : line->selectionStart();
        } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
            anchor = text->textCursor().anchor();
            caret = text->textCursor().position();
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            anchor = plain->textCursor().anchor();
            caret = plain->textCursor().position();
        }
    }

    // Call this after the views are filled again. Positions are cut to the text the widget holds
    // now, which may be shorter than the text it held when they were taken.
    void restore() const
    {
        if (!widget)
            return;
        widget->setFocus(Qt::OtherFocusReason);
        if (caret < 0)
            return;
        if (auto *line = qobject_cast<QLineEdit *>(widget.data())) {
            const int length = int(line->text().size());
            // A negative length makes a line edit select backwards and leaves the caret at the
            // start. With anchor 5, caret 2 and only 3 characters left, the call becomes start 3,
            // length -1. Equal ends give length 0, a bare caret.
            line->setSelection(std::min(anchor, length), std::min(caret, length) - std::min(anchor, length));
        } else if (auto *text = qobject_cast<QTextEdit *>(widget.data())) {
            text->setTextCursor(selection(text->document(), text->textCursor()));
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget.data())) {
            plain->setTextCursor(selection(plain->document(), plain->textCursor()));
        }
    }

private:
    // The cursor is a copy, so the caller has to set the returned one on its widget for the
    // selection to show.
    QTextCursor selection(const QTextDocument *document, QTextCursor cursor) const
    {
        // characterCount() includes the closing paragraph separator, so the last valid position is
        // one less. An empty document counts 1 and gives 0.
        const int end = std::max(0, document->characterCount() - 1);
        // The first call moves anchor and caret together, and the second drags only the caret. In
        // the other order the selection would collapse.
        cursor.setPosition(std::min(anchor, end));
        cursor.setPosition(std::min(caret, end), QTextCursor::KeepAnchor);
        return cursor;
    }

    // A guarded pointer, since the widget may be destroyed between the two steps; restore() then
    // finds null and returns.
    QPointer<QWidget> widget;
    // -1 means that no text position was taken. restore() tests the caret alone, because both
    // fields are set together.
    int anchor = -1;
    int caret = -1;
};

} // namespace

// The marker is shared by every window, so a second call replaces the first one's callback.
void TLMAccountsDocumentController::setPeerToPeerSyncingMarker(PeerToPeerSyncingMarker marker)
{
    peerToPeerSyncingMarker() = std::move(marker);
}

// The flag is passed on as it is and no count is kept, so nested calls with true are not balanced
// here. Without an installed marker the call has no effect.
void TLMAccountsDocumentController::markPeerToPeerSyncing(bool syncing)
{
    if (peerToPeerSyncingMarker())
        peerToPeerSyncingMarker()(syncing);
}

// Until this is called, syncReopenDocument returns without starting its timer.
void TLMAccountsDocumentController::setDocumentReopener(DocumentReopener reopener)
{
    documentReopener() = std::move(reopener);
}

// This is the counterpart of the host's syncCloseDocument, which closed the accounts file and hid
// the window. It reloads first, then shows the window and last ends the syncing mark.
void TLMAccountsDocumentController::postSyncOpenDocument()
{
    // The window comes forward at once, even when the reload itself has to wait. The document
    // hears the application resign active for as long as it is open: nothing to observe again.
    syncReopenDocumentInline();
    if (mainWindow) {
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    }
    // The mark is cleared however the reload returned, also when it only started the retry timer.
    markPeerToPeerSyncing(false);
}

// Unlike the inline reload, this hands the package path to the installed reopener and keeps
// nothing of the current view.
void TLMAccountsDocumentController::syncReopenDocument()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !documentReopener())
        return;
    // The path is copied into the timer's function, which therefore touches neither this
    // controller nor its document. Either may be gone when the 100 ms are over.
    const QString packagePath = document->fileURL().toLocalFile();
    QTimer::singleShot(100, qApp, [packagePath] {
        if (documentReopener())
            documentReopener()(packagePath);
    });
}

// The reload takes what must survive out of the old records, drops every reference to them,
// reloads, and then resolves the kept values against the new records. The steps depend on that
// order: reading late would read cleared state, and resolving early would use the old creator
// numbers.
void TLMAccountsDocumentController::syncReopenDocumentInline()
{
    TLMAccountsDocument *document = accountsDocument();
    // A closing window leaves here before the retry timer can be started.
    if (!document || closing)
        return;
    // 1: a sheet, an import or a print run holds saving off; the reload waits for it, however long.
    if (!document->canSaveOrSync()) {
        // Nothing has been changed up to this point, so a later call can begin again from the top.
        syncReopenRetryTimer_.start();
        return;
    }
    // A retry still pending from an earlier call would otherwise run the reload a second time.
    syncReopenRetryTimer_.stop();
    // A window not filled yet fills itself from the reloaded document once it is set up: choosing
    // accounts before that would ask for passwords over a document still locked.
    if (document->openingState() == TLMAccountsDocument::openingStateOpening) {
        // The result is not needed, as there is no view to bring back and the window fills itself
        // later.
        std::ignore = document->reopenInPlaceAfterMerge();
        return;
    }
    // 2.
    QVLog(QStringLiteral("reopening"));
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("syncReopenDocumentInline"));
    // Errors left from earlier work are dropped here, so they do not mix with those of the reload.
    QVErrorController::errorControllerForCurrentThread().removeAllErrors();
    // 3, 4.
    const bool documentAuthenticated = document->authenticated();
    // This has to come before currentAccount_ is set to null further down, because the account's
    // filters are read through that pointer. With no current account, only the All Accounts
    // filters are kept.
    keepReopeningInlineFilters(*document, currentAccount_);
    // Focus and selection are taken before the lists are emptied, since emptying them can change
    // both.
    const KeptResponder responder(mainWindow);
    // 5: the unlocked accounts, by creator UUID and number.
    QVUIIDCreatorsController &creatorsBefore = document->creatorsController();
    // Suppose an unlocked account is {2, 17}. What is stored is the UUID of creator 2 together
    // with 17, and if the merge moves that creator to number 3, decoding gives {3, 17}, still the
    // same account.
    QList<QByteArray> unlockedAccounts;
    for (const auto &unlocked : document->authenticatedAccounts())
        unlockedAccounts << QVUIIDAdditions::dataWithEncodedUIID(
            creatorsBefore.UIIDToEncodedUIID(unlocked->idee()));
    // 6: the lists let go of the old records.
    for (TLMAccountEntryOutlineViewController *list : {entryRegister, reconcileRegister, allAccountsRegister})
        if (list) {
            // The filter and the smart folder go before the entries. Any of the three lists may be
            // absent, hence the test.
            list->setFilter(nullptr);
            list->setSmartFolder(nullptr);
            list->clearEntries();
        }
    document->resetAllAccountsEntries();
    // 7: what was shown, in the same form; nothing points into the old records any more.
    const QVEncodedUIID currentAccountBefore =
        creatorsBefore.UIIDToEncodedUIID(document->currentAccountIdee());
    const QVEncodedUIID currentSubAccountBefore =
        creatorsBefore.UIIDToEncodedUIID(document->currentSubAccountIdee());
    // These two flags remember whether there was an identifier at all, so that a null one stays
    // null later instead of going through the decoding.
    const bool hadCurrentAccount = !QVUIIDIsNull(document->currentAccountIdee());
    const bool hadCurrentSubAccount = !QVUIIDIsNull(document->currentSubAccountIdee());
    currentAccount_ = nullptr;
    currentSubAccount_ = std::monostate();
    lastSelectedAccount_ = nullptr;
    lastSelectedSubAccount_ = std::monostate();

    // 8 to 10: the document reads its creators again, finds its own by UUID and reloads.
    const bool reloaded = document->reopenInPlaceAfterMerge();

    // Saving stays off and the state says reopening until the view is back. These steps run
    // whether or not the reload succeeded.
    document->setCanSaveOrSync(false, reopenAgent());
    document->setOpeningState(TLMAccountsDocument::openingStateReopeningAfterSync);
    // 11, 12.
    const QVUIIDCreatorsController &creators = document->creatorsController();
    // Accounts are unlocked before one is selected below, so the selection finds them as the user
    // left them. An account that the merge removed is not found and is skipped.
    for (const QByteArray &unlocked : std::as_const(unlockedAccounts))
        if (const auto account = document->accountWithIdee(
                creators.encodedUIIDToUIID(QVUIIDAdditions::asEncodedUIID(unlocked))))
            account->setAuthenticated(true);
    const QVUIID currentAccountIdee =
        hadCurrentAccount ? creators.encodedUIIDToUIID(currentAccountBefore) : QVUIIDNull();
    const QVUIID currentSubAccountIdee =
        hadCurrentSubAccount ? creators.encodedUIIDToUIID(currentSubAccountBefore) : QVUIIDNull();
    // The document's own unlocked state is put back from the value read before the reload.
    document->setAuthenticated(documentAuthenticated);
    // 13 to 15: the accounts list is read again whatever the document holds now, with its
    // expanded rows; then the view shown before, or All Accounts when its account is gone.
    AccountsList_Redraw();
    // Rows can be expanded only once the redraw above has created them.
    expandDisplayExpandedAccounts();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Populate();
    // With no accounts left there is nothing to select, and the current account and folder stay
    // cleared.
    if (!document->accounts().isEmpty()) {
        document->setCurrentAccountIdee(currentAccountIdee);
        document->setCurrentSubAccountIdee(currentSubAccountIdee);
        // A null identifier and one whose account is gone both end in the All Accounts view. There
        // the folder is looked up in the document instead of in an account.
        if (const auto account = document->accountWithIdee(currentAccountIdee))
            selectAccount(account.get(), account->subAccountWithIdee(currentSubAccountIdee));
        else
            selectAllAccountsWithSubAccount(document->subAccountWithIdee(currentSubAccountIdee));
    }
    // 16, 17.
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    // The title is renewed only after a successful reload; the rest of the view is restored either
    // way.
    if (reloaded)
        updateMainWindowTitle();
    // Focus comes back after the redraws and the selection, which could otherwise move it or
    // replace the text.
    responder.restore();
    // 18: the save timer counts from the reloaded file.
    document->setCanSaveOrSync(true, reopenAgent());
    document->setOpeningState(TLMAccountsDocument::openingStateOpen);
    // The kept filters serve one reload and are dropped once the document counts as open.
    clearReopeningInlineFilters();
    // Cleared after the restoring steps, so a change flagged by them does not remain as if the
    // user had made it.
    accountPreferencesChanged = false;
    // The date is renewed before the timer is scheduled, so the reload itself is not counted as a
    // change by the user.
    document->updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    document->scheduleSaveTimer(document->autosaveInterval());
}

// Copies the filters into plain members of the controller, because the account they come from does
// not have to survive the reload.
void TLMAccountsDocumentController::keepReopeningInlineFilters(const TLMAccountsDocument &document,
                                                               const TLMAccount *account)
{
    // Starting from zero matters when there is no account: the entry and reconcile values then
    // stay at zero and empty, not at those of an earlier reload.
    clearReopeningInlineFilters();
    reopeningInline_AllAccountsFilterType = document.allAccountsFilterType();
    reopeningInline_AllAccountsFilterData = document.allAccountsFilterData();
    reopeningInline_AllAccountsDateFilterType = document.allAccountsDateFilterType();
    reopeningInline_AllAccountsResolvedFilterType = document.allAccountsResolvedFilterType();
    reopeningInline_AllAccountsTaxDeductibleFilterType = document.allAccountsTaxDeductibleFilterType();
    reopeningInline_AllAccountsReconciledFilterType = document.allAccountsReconciledFilterType();
    reopeningInline_AllAccountsDateFilterStartDate = document.allAccountsDateFilterStartDate();
    reopeningInline_AllAccountsDateFilterEndDate = document.allAccountsDateFilterEndDate();
    if (!account)
        return;
    // An account has two separate sets, one for its register and one for its reconcile list, and
    // both are kept whichever tab is showing.
    reopeningInline_EntryFilterType = account->entryFilterType();
    reopeningInline_EntryFilterData = account->entryFilterData();
    reopeningInline_EntryDateFilterType = account->entryDateFilterType();
    reopeningInline_EntryResolvedFilterType = account->entryResolvedFilterType();
    reopeningInline_EntryTaxDeductibleFilterType = account->entryTaxDeductibleFilterType();
    reopeningInline_EntryReconciledFilterType = account->entryReconciledFilterType();
    reopeningInline_EntryDateFilterStartDate = account->entryDateFilterStartDate();
    reopeningInline_EntryDateFilterEndDate = account->entryDateFilterEndDate();
    reopeningInline_ReconcileFilterType = account->reconcileFilterType();
    reopeningInline_ReconcileFilterData = account->reconcileFilterData();
    reopeningInline_ReconcileDateFilterType = account->reconcileDateFilterType();
    reopeningInline_ReconcileResolvedFilterType = account->reconcileResolvedFilterType();
    reopeningInline_ReconcileTaxDeductibleFilterType = account->reconcileTaxDeductibleFilterType();
    reopeningInline_ReconcileReconciledFilterType = account->reconcileReconciledFilterType();
    reopeningInline_ReconcileDateFilterStartDate = account->reconcileDateFilterStartDate();
    reopeningInline_ReconcileDateFilterEndDate = account->reconcileDateFilterEndDate();
}

// Zero and empty are the resting values of all these members. A filter member added to
// keepReopeningInlineFilters needs its line here too, or its value would carry over into the next
// reload.
void TLMAccountsDocumentController::clearReopeningInlineFilters()
{
    reopeningInline_AllAccountsFilterType = 0;
    reopeningInline_AllAccountsFilterData.clear();
    reopeningInline_AllAccountsDateFilterType = 0;
    reopeningInline_AllAccountsResolvedFilterType = 0;
    reopeningInline_AllAccountsTaxDeductibleFilterType = 0;
    reopeningInline_AllAccountsReconciledFilterType = 0;
    reopeningInline_AllAccountsDateFilterStartDate = 0;
    reopeningInline_AllAccountsDateFilterEndDate = 0;
    reopeningInline_EntryFilterType = 0;
    reopeningInline_EntryFilterData.clear();
    reopeningInline_EntryDateFilterType = 0;
    reopeningInline_EntryResolvedFilterType = 0;
    reopeningInline_EntryTaxDeductibleFilterType = 0;
    reopeningInline_EntryReconciledFilterType = 0;
    reopeningInline_EntryDateFilterStartDate = 0;
    reopeningInline_EntryDateFilterEndDate = 0;
    reopeningInline_ReconcileFilterType = 0;
    reopeningInline_ReconcileFilterData.clear();
    reopeningInline_ReconcileDateFilterType = 0;
    reopeningInline_ReconcileResolvedFilterType = 0;
    reopeningInline_ReconcileTaxDeductibleFilterType = 0;
    reopeningInline_ReconcileReconciledFilterType = 0;
    reopeningInline_ReconcileDateFilterStartDate = 0;
    reopeningInline_ReconcileDateFilterEndDate = 0;
}

// The kept values are copied and stay in place, so applying them twice gives the same result.
// After clearReopeningInlineFilters this would write zeros and empty data.
void TLMAccountsDocumentController::applyReopeningInlineAllAccountsFilters(
    TLMAccountsDocument &document) const
{
    document.setAllAccountsFilterType(reopeningInline_AllAccountsFilterType);
    document.setAllAccountsFilterData(reopeningInline_AllAccountsFilterData);
    document.setAllAccountsDateFilterType(reopeningInline_AllAccountsDateFilterType);
    document.setAllAccountsResolvedFilterType(reopeningInline_AllAccountsResolvedFilterType);
    document.setAllAccountsTaxDeductibleFilterType(reopeningInline_AllAccountsTaxDeductibleFilterType);
    document.setAllAccountsReconciledFilterType(reopeningInline_AllAccountsReconciledFilterType);
    document.setAllAccountsDateFilterStartDate(reopeningInline_AllAccountsDateFilterStartDate);
    document.setAllAccountsDateFilterEndDate(reopeningInline_AllAccountsDateFilterEndDate);
}

// No identifier is kept with the values, so the caller must pass the account that matches the one
// they were read from. If none was current then, this resets both sets of the given account.
void TLMAccountsDocumentController::applyReopeningInlineAccountFilters(TLMAccount &account) const
{
    account.setEntryFilterType(reopeningInline_EntryFilterType);
    account.setEntryFilterData(reopeningInline_EntryFilterData);
    account.setEntryDateFilterType(reopeningInline_EntryDateFilterType);
    account.setEntryResolvedFilterType(reopeningInline_EntryResolvedFilterType);
    account.setEntryTaxDeductibleFilterType(reopeningInline_EntryTaxDeductibleFilterType);
    account.setEntryReconciledFilterType(reopeningInline_EntryReconciledFilterType);
    account.setEntryDateFilterStartDate(reopeningInline_EntryDateFilterStartDate);
    account.setEntryDateFilterEndDate(reopeningInline_EntryDateFilterEndDate);
    account.setReconcileFilterType(reopeningInline_ReconcileFilterType);
    account.setReconcileFilterData(reopeningInline_ReconcileFilterData);
    account.setReconcileDateFilterType(reopeningInline_ReconcileDateFilterType);
    account.setReconcileResolvedFilterType(reopeningInline_ReconcileResolvedFilterType);
    account.setReconcileTaxDeductibleFilterType(reopeningInline_ReconcileTaxDeductibleFilterType);
    account.setReconcileReconciledFilterType(reopeningInline_ReconcileReconciledFilterType);
    account.setReconcileDateFilterStartDate(reopeningInline_ReconcileDateFilterStartDate);
    account.setReconcileDateFilterEndDate(reopeningInline_ReconcileDateFilterEndDate);
}
