// The reconcile tab's three commands and its statement-info popover. Each command asks first, and
// saving waits from the question until the change is written. The account writes its entries and
// itself in one savepoint and puts its memory back when that fails, so the tab, redrawn from memory
// afterwards, never shows as reconciled what the database does not hold.
#include "reconcile/TLMReconcileController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "reconcile/TLMReconcileStatementInfoPopover.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPixmap>

void TLMReconcileController::Reconcile_ReconcileAccount()
{
    runCommand(Command::reconcile);
}

void TLMReconcileController::Reconcile_ResetUnreconciled()
{
    runCommand(Command::resetUnreconciled);
}

void TLMReconcileController::Reconcile_ResetReconciled()
{
    runCommand(Command::resetReconciled);
}

// The path shared by the three commands: hold saving, ask, change the account, redraw, release
// saving. Once saving is held, every way out has to release it again, the early return without a
// question included.
void TLMReconcileController::runCommand(Command command)
{
    // Both are needed, and the test comes before saving is held, so this return has nothing to
    // release.
    TLMAccountsDocument *document = window.reconcileDocument();
    TLMAccount *account = window.reconcileAccount();
    if (!document || !account)
        return;
    const char *name = command == Command::reconcile           ? "Reconcile_ReconcileAccount"
                       : command == Command::resetUnreconciled ? "Reconcile_ResetUnreconciled"
                                                               : "Reconcile_ResetReconciled";
    // The text is built only from logging level 2 upwards; below that an empty one is passed. The
    // same agent goes with the hold and with either release.
    const QString agent = TLMLoggingLevel >= 2
                              ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(name))
                              : QString();
    // 1: saving waits for the question and the change.
    document->setCanSaveOrSync(false, agent);
    // 2.
    QString statement, message;
    switch (command) {
    case Command::reconcile:
        statement = tr("Are you sure you want to reconcile this Account?");
        message = tr("Reconciliation will lock the Amounts in all Resolved Entries.");
        break;
    case Command::resetUnreconciled:
        statement = tr("Are you sure you want to reset this Account's unreconciled Entries?");
        message = tr("All Entries you haven't reconciled will lose their Resolved checkmark.");
        break;
    case Command::resetReconciled:
        statement = tr("Are you sure you want to unreconcile this Account?");
        message = tr("All Entries will be unreconciled and the last reconciliation date will be reset.  The "
                     "Resolved status for each Entry will not be changed.");
        break;
    }
    // When no image of that name is found, value(0, ...) falls back to the alert's own icon at 64
    // by 64.
    const QPixmap icon = QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                                                .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
    // The order of the titles fixes the indexes used below: 0 is OK and 1 is Cancel, both for
    // buttonAtIndex and for the answer.
    const std::unique_ptr<QVAlert> question(
        QVAlert::alertWithTitle(QString(), statement, message, icon, {tr("OK"), tr("Cancel")}));
    if (!question) {
        document->setCanSaveOrSync(true, agent);
        return;
    }
    // Return must not reconcile by accident: only a click does.
    QVAlertButton *ok = question->buttonAtIndex(0);
    // A shortcut, the default state and auto-default are separate ways for a key to press a
    // button, so all three are taken from OK. Escape stays with Cancel.
    ok->setShortcut(QKeySequence());
    ok->setAutoDefault(false);
    ok->setDefault(false);
    question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
    if (command == Command::resetUnreconciled)
        ok->countdownForSeconds(5);
    // The question belongs to this function and dies with it, so the pointer is set only while the
    // question runs.
    runningAlert = question.get();
    const qint64 answer = window.runReconcileAlert(*question);
    runningAlert = nullptr;
    // 3.
    if (answer == 0) {
        // Any answer but 0 skips the whole change and goes straight to releasing the hold. The
        // cancel comes before the account is touched, the same order storeStatementBalance keeps.
        document->cancelSaveOrSync();
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
        bool stored = false;
        switch (command) {
        case Command::reconcile:
            stored = account->setReconciled(true);
            break;
        case Command::resetUnreconciled:
            stored = account->resetUnreconciledEntries();
            break;
        case Command::resetReconciled:
            stored = account->setReconciled(false);
            break;
        }
        // A failure that recorded no error of its own gets an unnamed one, so that there is
        // something to display. It is added before the scope ends and thus belongs to it.
        if (!stored && !errors.hasActualErrors())
            errors.addErrorNamed(QString());
        errors.endErrorScope(scope);
        if (!stored)
            errors.displayErrorsForParentWindow(window.reconcileWindow());
        // The account put its memory back after a failure: the tab is redrawn from it either way.
        const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
        // Without preferences the behaviour counts as 0. Entries are kept only after unreconciling
        // and only when the behaviour is neither 1 nor 2: resetReconciled with 0 gives true, with
        // 1 false, and the other two commands give false whatever the setting.
        const int behaviour = preferences ? preferences->filterBehaviorAfterChangingEntries() : 0;
        const bool keepEntries = command == Command::resetReconciled && behaviour != 1 && behaviour != 2;
        window.reconcileCommandDidChangeEntries(keepEntries);
        if (window.reconcileTabShowing()) {
            Reconcile_SyncInterface();
            Reconcile_UpdateBalances();
        }
        // A detached popover can be open while the tab is not showing. Reconcile_UpdateBalances,
        // which would refill it, has not run in that case.
        if (popover && popover->isDetached())
            reconcile_Statement_Info_Update();
    }
    // 4.
    document->setCanSaveOrSync(true, agent);
}

// Null until reconcile_Statement_Info_Button has built the popover.
QWidget *TLMReconcileController::statementInfoPopover() const
{
    return popover;
}

// Works as a toggle: a visible popover is closed, otherwise one is built if there is none, filled
// and shown.
void TLMReconcileController::reconcile_Statement_Info_Button()
{
    ZARNWindow *owner = window.reconcileWindow();
    if (popover && popover->isVisible()) {
        popover->close();
        // The window may be holding a different popover by now, so its link is cleared only when
        // it points to this one. The detach handler and closeStatementInfo make the same test.
        if (owner && owner->popover() == popover)
            owner->setPopover(nullptr);
        return;
    }
    if (!infoButton)
        return;
    if (!popover) {
        popover = new TLMReconcileStatementInfoPopover(infoButton->window());
        // On detaching, the window gives up its link while the controller keeps its own pointer,
        // so updateBalances and runCommand go on refilling the popover. The handler captures this,
        // which is one reason the destructor deletes the popover.
        popover->setDetachHandler([this] {
            if (ZARNWindow *shown = window.reconcileWindow(); shown && shown->popover() == popover)
                shown->setPopover(nullptr);
        });
    }
    // Filled before it shows, so that it opens at its size.
    reconcile_Statement_Info_Update();
    if (owner)
        owner->showPopover(popover, infoButton->rect(), infoButton, Qt::TopEdge);
    else
        popover->show();
    // Done after showing, so that keyboard use starts inside the popover.
    popover->titleControl()->setFocus(Qt::PopupFocusReason);
}

void TLMReconcileController::reconcile_Statement_Info_Update()
{
    if (!popover)
        return;
    TLMAccount *account = window.reconcileAccount();
    const std::shared_ptr<TLMCurrency> currency = shownCurrency();
    const std::shared_ptr<TLMAmountFormatter> formatter = currency ? currency->formatter() : nullptr;
    // Uses the currency's formatter when there is one and two fixed decimals otherwise: 1234.5
    // then reads "1234.50".
    const auto amount = [&](double value) {
        return formatter ? formatter->stringForObjectValue(value) : QString::number(value, 'f', 2);
    };
    const auto count = [](qint64 value) { return QString::number(value); };
    TLMReconcileStatementInfoPopover::Values values;
    // With no account the popover is still filled, with zeros and marked as not enabled, so
    // figures of an earlier account do not stay in it.
    values.enabled = account != nullptr;
    values.depositsTotal = amount(account ? account->resolvedUnreconciledDepositsTotal() : 0);
    values.debitsTotal = amount(account ? account->resolvedUnreconciledDebitsTotal() : 0);
    values.total = amount(account ? account->resolvedUnreconciledTotal() : 0);
    values.depositsCount = count(account ? account->resolvedUnreconciledDepositsCount() : 0);
    values.debitsCount = count(account ? account->resolvedUnreconciledDebitsCount() : 0);
    values.entriesCount = count(account ? account->resolvedUnreconciledCount() : 0);
    popover->setValues(values);
}

void TLMReconcileController::closeStatementInfo()
{
    if (!popover)
        return;
    // The window lets go of the popover before it closes. This holds for a hidden popover too,
    // since visibility is not asked here.
    if (ZARNWindow *owner = window.reconcileWindow(); owner && owner->popover() == popover)
        owner->setPopover(nullptr);
    popover->close();
}
