// The reconcile tab's balances, its statement balance and the state of its controls. The account
// is reconciled when the statement's ending balance equals the resolved balance to the cent, so
// the difference and the Reconcile button follow every keystroke in the statement field; the value
// typed is written to the account's row at once, as the rest of the program writes its changes.
#include "reconcile/TLMReconcileController.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "reconcile/TLMReconcileStatementInfoPopover.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/text/QVTextField.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/text/ZARNFigureFit.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QTimer>

#include <algorithm>

// Callers get the pane through its interface and need not know the controller class. The
// controller goes on calling the window services after this returns, so they have to outlive it.
std::unique_ptr<TLMReconcileServices>
TLMReconcileServices::makeReconcilePane(QWidget *content, TLMReconcileWindowServices &window)
{
    return std::make_unique<TLMReconcileController>(content, window);
}

namespace {

// Finds a descendant by object name and type together; a control that is absent or of another
// class gives null. The code below therefore tests each control before use.
template <typename Widget> Widget *control(QWidget *content, const char *name)
{
    return content ? content->findChild<Widget *>(QLatin1String(name)) : nullptr;
}

// Accepts null so that callers can pass whatever control() found.
void setEnabled(QWidget *widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

// The scoop tinted in one colour. Every keystroke in the statement field redraws five scoops in one
// of two colours: each is composed once.
QPixmap tintedScoop(const QColor &colour)
{
    // Keyed by the full colour, alpha included. Repeated calls return copies of one pixmap with
    // one cacheKey, which showFigure relies on to tell whether the picture has changed. The table
    // is shared by all controllers and is not emptied.
    static QHash<QRgb, QPixmap> tinted;
    if (const auto found = tinted.constFind(colour.rgba()); found != tinted.constEnd())
        return *found;
    const QImage overlay = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay")).value(0);
    const QImage tintMask = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask")).value(0);
    const QImage image = TLMImageDrawnIntoNewImage(overlay, tintMask, colour);
    const QPixmap pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    // A null picture is stored as well, so a missing image is not looked up again at every
    // keystroke; showFigure passes over it.
    tinted.insert(colour.rgba(), pixmap);
    return pixmap;
}

} // namespace

// Looks up the controls, connects them, and then brings the fields and buttons into step with
// whatever account the window has at this moment, which may be none.
TLMReconcileController::TLMReconcileController(QWidget *content, TLMReconcileWindowServices &services)
    : window(services)
{
    accountBalanceField = control<QLabel>(content, "reconcile_Account_AccountBalance_Field");
    accountBalanceScoop = control<QLabel>(content, "reconcile_Account_AccountBalance_Scoop");
    resolvedBalanceField = control<QLabel>(content, "reconcile_Account_ResolvedBalance_Field");
    resolvedBalanceScoop = control<QLabel>(content, "reconcile_Account_ResolvedBalance_Scoop");
    unresolvedBalanceField = control<QLabel>(content, "reconcile_Account_UnresolvedBalance_Field");
    unresolvedBalanceScoop = control<QLabel>(content, "reconcile_Account_UnresolvedBalance_Scoop");
    statementResolvedField = control<QLabel>(content, "reconcile_Statement_AccountBalance_Field");
    statementResolvedScoop = control<QLabel>(content, "reconcile_Statement_AccountBalance_Scoop");
    differenceField = control<QLabel>(content, "reconcile_Statement_UnreconciledBalance_Field");
    differenceScoop = control<QLabel>(content, "reconcile_Statement_UnreconciledBalance_Scoop");
    statementField = control<QVTextField>(content, "reconcile_Statement_StatementBalance_Field");
    statusIcon = control<QLabel>(content, "reconcile_LastReconciled_StatusIcon");
    lastReconciledField = control<QLabel>(content, "reconcile_LastReconciled_Field");
    resolveButton = control<QAbstractButton>(content, "reconcile_Reconcile_Button");
    changeButton = control<QAbstractButton>(content, "reconcile_Change_Button");
    removeButton = control<QAbstractButton>(content, "reconcile_Remove_Button");
    reconcileButton = control<QAbstractButton>(content, "reconcile_ReconcileAccount_Button");
    resetUnreconciledButton = control<QAbstractButton>(content, "reconcile_ResetUnreconciled_Button");
    infoButton = control<QAbstractButton>(content, "reconcile_Statement_Info_Button");

    // A button that ran its command shows no pressed state afterwards: the question took the
    // mouse up.
    const auto connectButton = [this](QAbstractButton *button, auto action) {
        // The connection has this as its context and ends with the controller. It keeps its own
        // copies of button and action, since connectButton is gone once the constructor returns.
        if (button)
            connect(button, &QAbstractButton::clicked, this, [button, action] {
                button->setDown(false);
                action();
            });
    };
    connectButton(resolveButton, [this] { window.reconcileToggleSelection(); });
    connectButton(changeButton, [this] { window.reconcileChangeSelectedEntry(); });
    connectButton(removeButton, [this] { window.reconcileRemoveSelectedEntries(); });
    connectButton(reconcileButton, [this] { Reconcile_ReconcileAccount(); });
    connectButton(resetUnreconciledButton, [this] { Reconcile_ResetUnreconciled(); });
    connectButton(infoButton, [this] { reconcile_Statement_Info_Button(); });

    if (statementField) {
        // Has to exist before Reconcile_SyncStatementBalance runs, which uses it without a test
        // whenever there is a statement field.
        amountEditor = new TLMAmountFieldEditor(this);
        // textEdited reports only what the user types. Text put in by showStatementBalance does
        // not raise it, so showing an amount never leads to storing it again.
        connect(statementField, &QLineEdit::textEdited, this,
                &TLMReconcileController::statementBalanceTextEdited);
        connect(statementField, &QLineEdit::editingFinished, this,
                &TLMReconcileController::reconcile_Statement_StatementBalance_Field);
        // Set-up: 0 until an account is shown.
        Reconcile_SyncStatementBalance();
    }
    Reconcile_SyncInterface();
}

TLMReconcileController::~TLMReconcileController()
{
    // The field stays with the window, which may tell of its focus as it goes.
    if (statementField)
        disconnect(statementField, nullptr, this, nullptr);
    // The editor was given a plain pointer to statementFormatter. As a child object it is
    // destroyed after this class's members, so it must let go of the formatter here.
    if (amountEditor && statementField)
        amountEditor->setFormatterForField(statementField, nullptr);
    // The popover was made for the button's window and its detach handler points back to this
    // controller, so it is removed here and not left to the window.
    if (popover)
        delete popover.data();
}

// The account's currency comes first; the document's serves only when no account is chosen. The
// result is null when there is neither, and callers then fall back to plain two-decimal text.
std::shared_ptr<TLMCurrency> TLMReconcileController::shownCurrency() const
{
    if (const TLMAccount *account = window.reconcileAccount())
        return account->currency();
    TLMAccountsDocument *document = window.reconcileDocument();
    return document ? document->currency() : nullptr;
}

// Needed when another account or currency is shown: it replaces the field's formatter and then the
// amount.
void TLMReconcileController::Reconcile_SyncStatementBalance()
{
    if (!statementField)
        return;
    const std::shared_ptr<TLMCurrency> currency = shownCurrency();
    // The field is given the new formatter before the old one goes.
    std::unique_ptr<TLMAmountFieldFormatter> formatter =
        currency ? std::make_unique<TLMAmountFieldFormatter>(currency->formatter()) : nullptr;
    // The pointer stays good across the move in the next statement, because a moved unique_ptr
    // hands over the same object. That assignment also destroys the previous formatter. With no
    // currency the field is given null.
    amountEditor->setFormatterForField(statementField, formatter.get());
    statementFormatter = std::move(formatter);
    const TLMAccount *account = window.reconcileAccount();
    // Comes after the new formatter is in place, so the amount is written in the currency now
    // shown.
    showStatementBalance(account ? account->statementBalance() : 0);
}

void TLMReconcileController::showStatementBalance(double value)
{
    if (!statementField)
        return;
    statementField->setText(statementFormatter ? statementFormatter->stringForObjectValue(value)
                                               : QString::number(value, 'f', 2));
}

// Gives nothing when there is no formatter or the formatter cannot read the text. The callers then
// leave the stored balance alone, so a half-typed text does not overwrite it.
std::optional<double> TLMReconcileController::statementBalanceOfText(const QString &text) const
{
    if (!statementFormatter)
        return std::nullopt;
    return statementFormatter->numberFromString(text);
}

// Splits a keystroke in two: the colour changes at once, while reading and storing the amount wait
// for the delay.
void TLMReconcileController::statementBalanceTextEdited(const QString &text)
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    // Only the leading minus is looked at, so a lone "-", not yet a number, already takes the
    // debit colour.
    if (preferences && preferences->useColorsForAccountBalancesAndTotals())
        colourStatementField(text.trimmed().startsWith(QLatin1Char('-')));
    // Each change is taken with its own text; a later one does not cancel an earlier one. A text
    // typed for one account never becomes another's, should the user choose another meanwhile.
    const TLMAccount *typedFor = window.reconcileAccount();
    // The account's identifier is kept and not its pointer, so nothing depends on the account
    // object still existing when the timer fires.
    const QVUIID account = typedFor ? typedFor->idee() : QVUIID();
    // With this as the context, a pending timer is dropped if the controller goes first. Typing
    // "1" and then "12" starts two timers, each carrying its own text.
    QTimer::singleShot(statementBalanceDelayMilliseconds, this, [this, text, account] {
        const TLMAccount *current = window.reconcileAccount();
        if (current && current->idee() == account)
            reconcile_Statement_StatementBalanceWhileEditing_Field(text);
    });
}

// Stores the amount but does not rewrite the field on success, since setText would move the cursor
// under the user's hands. Text that gives no number stores nothing, yet the balances are still
// redrawn.
void TLMReconcileController::reconcile_Statement_StatementBalanceWhileEditing_Field(const QString &text)
{
    if (window.reconcileAccount())
        if (const std::optional<double> value = statementBalanceOfText(text))
            std::ignore = storeStatementBalance(*value); // a failure has been shown and undone
    // updateBalances returns the resolved balance it has just read, which spares the button a
    // second walk over the entries.
    syncReconcileButton(updateBalances());
}

// Editing has ended, so after a successful store the field is rewritten with the amount the
// account now holds. Unreadable text stays as typed and the stored balance is unchanged.
void TLMReconcileController::reconcile_Statement_StatementBalance_Field()
{
    if (!statementField)
        return;
    if (window.reconcileAccount())
        if (const std::optional<double> value = statementBalanceOfText(statementField->text()))
            if (storeStatementBalance(*value))
                showStatementBalance(window.reconcileAccount()->statementBalance());
    syncReconcileButton(updateBalances());
}

// True means that the account holds the amount, whether written now or before. On failure the
// errors have been shown and the field is back at the stored amount, so callers have nothing left
// to undo.
bool TLMReconcileController::storeStatementBalance(double value)
{
    TLMAccount *account = window.reconcileAccount();
    TLMAccountsDocument *document = window.reconcileDocument();
    if (!account || !document)
        return false;
    // The same amount again (the field's editing ended after its last change was taken) has been
    // written already.
    if (QVRoundToCents(value) == account->statementBalance())
        return true;
    document->cancelSaveOrSync();
    // The document's modification date moves only after the account has taken the value.
    if (account->setStatementBalance(value)) {
        document->updateLastModifiedDate();
        return true;
    }
    window.showReconcileErrors();
    showStatementBalance(account->statementBalance());
    return false;
}

// Changes the text colour alone, in a copy of the field's palette. Whether colours are wanted at
// all is for the callers to check, and both do.
void TLMReconcileController::colourStatementField(bool debit)
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (!statementField || !preferences)
        return;
    QPalette palette = statementField->palette();
    palette.setColor(QPalette::Text, ZARNNSColorAdditions::colorWithRGBAColor(
                                         debit ? preferences->debitsColor() : preferences->depositsColor()));
    statementField->setPalette(palette);
}

// Shows one figure in its label and tints the scoop behind it by sign. Without the label nothing
// is done, not even to the scoop; without the scoop the label is still filled.
void TLMReconcileController::showFigure(double figure, QLabel *field, QLabel *scoop)
{
    if (!field)
        return;
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (preferences && preferences->useColorsForAccountBalancesAndTotals() && scoop) {
        // Zero counts as a deposit: only a figure below zero takes the debit colour.
        QColor colour = ZARNNSColorAdditions::colorWithRGBAColor(figure < 0 ? preferences->debitsColor()
                                                                            : preferences->depositsColor());
        colour.setAlphaF(0.95f);
        // An unchanged sign keeps the picture the scoop shows already.
        const QPixmap tinted = tintedScoop(colour);
        // Setting an identical pixmap would only cause a needless repaint. A null one is skipped,
        // which leaves the scoop's present picture in place.
        if (!tinted.isNull() && scoop->pixmap().cacheKey() != tinted.cacheKey())
            scoop->setPixmap(tinted);
    }
    const std::shared_ptr<TLMCurrency> currency = shownCurrency();
    const std::shared_ptr<TLMAmountFormatter> formatter = currency ? currency->formatter() : nullptr;
    field->setText(formatter ? formatter->stringForObjectValue(figure) : QString::number(figure, 'f', 2));
    // Must follow setText, as it fits the text the label holds now.
    ZARNFitFigureToField(field);
    // A screen reader speaks the field's name, then this.
    field->setAccessibleDescription(field->text());
}

void TLMReconcileController::Reconcile_UpdateBalances()
{
    std::ignore = updateBalances(); // the resolved balance is for callers that go on with it
}

// Reads the three balances once, derives two more, redraws everything that shows them, and returns
// the resolved balance so that syncReconcileButton need not compute it again.
double TLMReconcileController::updateBalances()
{
    TLMAccount *account = window.reconcileAccount();
    double balance = 0, resolved = 0, statement = 0;
    if (account) {
        balance = account->balance();
        resolved = account->resolvedBalance();
        statement = account->statementBalance();
    } else {
        // Only without an account is the field overwritten. With one, its text is left alone,
        // because this also runs while the user is typing.
        showStatementBalance(0);
    }
    // Binary subtraction leaves remnants: 0.3 - 0.1 gives 0.19999999999999998, which rounds to
    // 0.20. Without rounding, two equal balances could differ by a trace below zero and show in
    // the debit colour.
    const double unresolved = QVRoundToCents(balance - resolved);
    const double difference = QVRoundToCents(statement - resolved);
    showFigure(balance, accountBalanceField, accountBalanceScoop);
    showFigure(resolved, resolvedBalanceField, resolvedBalanceScoop);
    showFigure(unresolved, unresolvedBalanceField, unresolvedBalanceScoop);
    // The resolved balance appears twice, once among the account's figures and once beside the
    // statement's, where the difference is taken from it.
    showFigure(resolved, statementResolvedField, statementResolvedScoop);
    showFigure(difference, differenceField, differenceScoop);
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    // The typed text is asked as well as the stored balance, because a minus just typed may not
    // have been stored yet.
    if (statementField && preferences && preferences->useColorsForAccountBalancesAndTotals())
        colourStatementField(statement < 0 || statementField->text().trimmed().startsWith(QLatin1Char('-')));
    // A popover that is neither visible nor detached is passed over; it is refilled anyway before
    // it next opens.
    if (popover && (popover->isVisible() || popover->isDetached()))
        reconcile_Statement_Info_Update();
    return resolved;
}

// False without an account, so the buttons that depend on it are then disabled.
bool TLMReconcileController::hasResolvedUnreconciledEntries() const
{
    TLMAccount *account = window.reconcileAccount();
    return account && account->hasResolvedUnreconciledEntries();
}

void TLMReconcileController::reconcile_ReconcileAccount_Button_Sync()
{
    TLMAccount *account = window.reconcileAccount();
    // The resolved balance, a walk over every entry, only when it can decide.
    setEnabled(reconcileButton,
               account && hasResolvedUnreconciledEntries() &&
                   QVRoundToCents(account->resolvedBalance() - account->statementBalance()) == 0);
}

// Applies the same rule as reconcile_ReconcileAccount_Button_Sync to a resolved balance the caller
// already has. The two have to be changed together, or the button would differ between typing and
// a full redraw.
void TLMReconcileController::syncReconcileButton(double resolved)
{
    TLMAccount *account = window.reconcileAccount();
    setEnabled(reconcileButton, account && hasResolvedUnreconciledEntries() &&
                                    QVRoundToCents(resolved - account->statementBalance()) == 0);
}

void TLMReconcileController::reconcile_ResetUnreconciled_Button_Sync()
{
    setEnabled(resetUnreconciledButton, hasResolvedUnreconciledEntries());
}

// Brings the buttons and the last-reconciliation line into step with the account and the
// selection. It leaves the balances alone; Reconcile_UpdateBalances redraws those.
void TLMReconcileController::Reconcile_SyncInterface()
{
    TLMAccount *account = window.reconcileAccount();
    // Serves both the case of no account and that of an account never reconciled. The tooltips go
    // too, or the mismatch warning of the account shown before would remain.
    const auto clearLastReconciliation = [this] {
        if (statusIcon) {
            statusIcon->clear();
            statusIcon->setToolTip(QString());
        }
        if (lastReconciledField) {
            lastReconciledField->clear();
            lastReconciledField->setToolTip(QString());
            lastReconciledField->setAccessibleDescription(QString());
        }
    };
    if (!account) {
        for (QWidget *widget :
             std::initializer_list<QWidget *>{resolveButton, removeButton, changeButton, statementField,
                                              reconcileButton, resetUnreconciledButton})
            setEnabled(widget, false);
        clearLastReconciliation();
        return;
    }
    const TLMAccountEntryList selected = window.reconcileSelectedEntries();
    // One unreconciled entry in the selection is enough: of three entries with two reconciled, the
    // button is enabled. An empty selection gives false.
    setEnabled(resolveButton, std::any_of(selected.begin(), selected.end(),
                                          [](const auto &entry) { return !entry->reconciled(); }));
    setEnabled(removeButton, !selected.isEmpty());
    setEnabled(changeButton, !selected.isEmpty());
    setEnabled(statementField, true);
    // A date number of 0 stands for no reconciliation so far, so there is no line to show.
    if (account->reconciledDate() == 0) {
        clearLastReconciliation();
    } else {
        // Compared exactly: any later change of a reconciled entry shows.
        const bool holds = account->reconciledBalance() == account->reconciledTotal();
        // Empty when the totals agree, which also removes a warning set by an earlier call.
        const QString tip =
            holds ? QString()
                  : tr("The total of all reconciled Entries doesn't match the last reconciled balance.");
        if (statusIcon) {
            const QImage icon = ZARNNSImageAdditions::imageNamed(holds ? QStringLiteral("succeeded")
                                                                       : QStringLiteral("failed"))
                                    .value(0);
            statusIcon->setPixmap(QPixmap::fromImage(icon));
            statusIcon->setToolTip(tip);
        }
        if (lastReconciledField) {
            const QVDateFormatter dates(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle,
                                        TLMShortDateFormatString());
            const std::shared_ptr<TLMAmountFormatter> amounts =
                account->currency() ? account->currency()->formatter() : nullptr;
            // The first placeholder takes the date and the second the balance recorded at that
            // reconciliation, not the present total of the reconciled entries.
            lastReconciledField->setText(QVFormat(
                tr("Reconciled %@ for %@"),
                dates.stringFromDate(QVNSDateAdditions::dateWithDateNumber(account->reconciledDate())),
                amounts ? amounts->stringForObjectValue(account->reconciledBalance())
                        : QString::number(account->reconciledBalance(), 'f', 2)));
            lastReconciledField->setToolTip(tip);
            lastReconciledField->setAccessibleDescription(lastReconciledField->text());
        }
    }
    // Reached only with an account; the early return above has already disabled both buttons for
    // the other case.
    reconcile_ReconcileAccount_Button_Sync();
    reconcile_ResetUnreconciled_Button_Sync();
}
