// The reconcile tab's controller (TLMReconcileController.cpp: the balances, the statement balance
// and the state of the controls; TLMReconcileCommands.cpp: the three commands and the popover).
// It works on the controls the window's layout holds, found once by their names.
#pragma once

#include "reconcile/TLMReconcileServices.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QVTextField;
class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class TLMCurrency;
class TLMReconcileStatementInfoPopover;

class TLMReconcileController : public QObject, public TLMReconcileServices
{
    Q_OBJECT
public:
    TLMReconcileController(QWidget *content, TLMReconcileWindowServices &window);
    ~TLMReconcileController() override;

    // TLMReconcileServices.
    void Reconcile_SyncStatementBalance() override;
    void Reconcile_UpdateBalances() override;
    void Reconcile_SyncInterface() override;
    void reconcile_ReconcileAccount_Button_Sync() override;
    void reconcile_ResetUnreconciled_Button_Sync() override;
    void reconcile_Statement_Info_Update() override;
    void closeStatementInfo() override;
    void Reconcile_ReconcileAccount() override;
    void Reconcile_ResetUnreconciled() override;
    void Reconcile_ResetReconciled() override;
    QVAlert *runningReconcileAlert() const override { return runningAlert; }
    QWidget *statementInfoPopover() const override;

    // The statement field: every change of its text while typed (the colour at once, the value
    // half a second later), the value taken from a text, and the end of its editing.
    void statementBalanceTextEdited(const QString &text);
    void reconcile_Statement_StatementBalanceWhileEditing_Field(const QString &text);
    void reconcile_Statement_StatementBalance_Field();
    void reconcile_Statement_Info_Button();

    // How long after a change of the text its value is taken.
    static constexpr int statementBalanceDelayMilliseconds = 500;

private:
    enum class Command { reconcile, resetUnreconciled, resetReconciled };
    void runCommand(Command command);
    std::shared_ptr<TLMCurrency> shownCurrency() const;
    // The value of the text by the account currency's formatter; none for text that is no amount.
    std::optional<double> statementBalanceOfText(const QString &text) const;
    // Stores a new statement balance; a failed write shows its errors and puts the stored value
    // back into the field. False when it failed.
    bool storeStatementBalance(double value);
    void showStatementBalance(double value);
    void colourStatementField(bool debit);
    void showFigure(double figure, QLabel *field, QLabel *scoop);
    // Reconcile_UpdateBalances, answering the resolved balance it showed (0 without an account).
    double updateBalances();
    // The Reconcile button by a resolved balance worked out already.
    void syncReconcileButton(double resolved);
    bool hasResolvedUnreconciledEntries() const;

    TLMReconcileWindowServices &window;
    QLabel *accountBalanceField = nullptr, *accountBalanceScoop = nullptr;
    QLabel *resolvedBalanceField = nullptr, *resolvedBalanceScoop = nullptr;
    QLabel *unresolvedBalanceField = nullptr, *unresolvedBalanceScoop = nullptr;
    QLabel *statementResolvedField = nullptr, *statementResolvedScoop = nullptr;
    QLabel *differenceField = nullptr, *differenceScoop = nullptr;
    QVTextField *statementField = nullptr;
    QLabel *statusIcon = nullptr, *lastReconciledField = nullptr;
    QAbstractButton *resolveButton = nullptr, *changeButton = nullptr, *removeButton = nullptr;
    QAbstractButton *reconcileButton = nullptr, *resetUnreconciledButton = nullptr, *infoButton = nullptr;
    TLMAmountFieldEditor *amountEditor = nullptr;
    std::unique_ptr<TLMAmountFieldFormatter> statementFormatter;
    QPointer<TLMReconcileStatementInfoPopover> popover;
    QVAlert *runningAlert = nullptr;
};
