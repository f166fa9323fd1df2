// The window's side of the account sheet: it opens the sheet on the window for a new or the
// current account, and on OK stores the sheet's values into the account, adds a new account to
// the document and writes the account. The write and the list changes before it are one change:
// when the write fails, a new account leaves the document again, an edited one takes back the
// values it had when the sheet opened, and the errors are shown.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

// Gives the caller's name for the document's save switch at logging level 2, and a null string at
// any other level.
QString agent(const char *operation)
{
    return TLMLoggingLevel == 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

} // namespace

// Runs once for each sheet made: connecting the same sheet again would run OK or Cancel twice for
// one click.
void TLMAccountsDocumentController::connectAccountEditSheet()
{
    TLMAccountEditSheetServices *sheet = accountEditSheet_.get();
    connect(sheet->accountEditSheet_OK_Button(), &QPushButton::clicked, this,
            [this] { AccountEditSheet_OK(); });
    connect(sheet->accountEditSheet_Cancel_Button(), &QPushButton::clicked, this,
            [this] { AccountEditSheet_Cancel(); });
}

// Makes the sheet at its first use, keeps it for later ones, and fills it from editAccount_, which
// has to be set before. It comes before AccountEditSheet_Open(), which does nothing without a
// sheet.
void TLMAccountsDocumentController::AccountEditSheet_Populate()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !editAccount_)
        return;
    if (!accountEditSheet_) {
        accountEditSheet_ = TLMAccountEditSheetServices::makeAccountEditSheet();
        connectAccountEditSheet();
    }
    // A list of its own, so that sorting leaves the document's order of accounts alone.
    QList<TLMAccount *> accounts;
    for (const auto &account : document->accounts())
        accounts.append(account.get());
    // nameIsGreaterThan gives a signed order rather than a yes or no: below 0 puts a before b.
    // Accounts that compare equal stay in the document's order.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const TLMAccount *a, const TLMAccount *b) { return a->nameIsGreaterThan(*b) < 0; });
    accountEditSheet_->setDocumentAccounts(accounts);
    // The sheet keeps the function below and may call it later, so it holds a guarded pointer:
    // with the controller or its document gone, it gives the null identifier.
    const QPointer<TLMAccountsDocumentController> self(this);
    accountEditSheet_->setIdeeSource([self] {
        TLMAccountsDocument *owner = self ? self->accountsDocument() : nullptr;
        return owner ? owner->nextIdee() : QVUIIDNull();
    });
    accountEditSheet_->AccountEditSheet_Populate(*editAccount_, document->currencies(),
                                                 !document->accounts().isEmpty());
}

// Takes the copies that Cancel and a failed OK go back to, then shows the sheet. The copies have
// to be taken before the user can change anything, so this order matters.
void TLMAccountsDocumentController::AccountEditSheet_Open()
{
    if (!accountEditSheet_ || !editAccount_)
        return;
    // 1.
    stopSpeakingEntries();
    // Done before the sheet takes the focus; AccountEditSheet_Close() gives it back.
    RememberFirstResponder();
    // 2.
    savedTypes.clear();
    // Copies of the types rather than the shared objects, so that edits made to a type in the
    // sheet do not reach what Cancel puts back.
    for (const auto &type : editAccount_->types())
        savedTypes.append(type->copy());
    // What an edited account takes back when its write fails.
    TLMAccount &account = *editAccount_;
    // The order here has to match the fields of EditAccountValues. The four lists at the end are
    // put back by position: 0 debit descriptions, 1 deposit descriptions, 2 tos, 3 froms.
    editAccountValues = {account.name(),
                         account.icon(),
                         account.highResolutionIcon(),
                         account.startingBalance(),
                         account.hidden(),
                         account.excludedFromAllAccounts(),
                         account.schedulesDisabled(),
                         account.currency(),
                         account.defaultDebitType(),
                         account.defaultDepositType(),
                         account.modifiedDate(),
                         account.password(),
                         account.descriptionsStyle(),
                         account.descriptionsSomeSelectionCount(),
                         account.toFromStyle(),
                         account.toFromSomeSelectionCount(),
                         {account.debitDescriptions_Specific(), account.depositDescriptions_Specific(),
                          account.tos_Specific(), account.froms_Specific()}};
    // 3.
    accountEditSheet_->accountEditSheet_General_Tab_Enter();
    ZARNWindow *sheet = accountEditSheet_->accountEditSheet();
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && mainWindow) {
        // The very first account's sheet cannot be cancelled: Quit is the way out, and it works here.
        application->answerKeyEquivalentsOfEveryWindowIn(sheet);
        application->beginSheet(sheet, mainWindow);
    } else {
        // Without an application object or a main window there is nothing to attach to, so the
        // sheet comes up as a window of its own.
        sheet->show();
    }
    sheet->activateWindow();
    accountEditSheet_->accountEditSheet_Name_Field()->setFocus();
    // With the name selected, typing replaces it.
    accountEditSheet_->accountEditSheet_Name_Field()->selectAll();
}

// Shared by OK and Cancel. It empties savedTypes, so Cancel has to put the types back before
// calling it. The sheet object itself stays, and OK goes on reading the currency, lists and
// default types from it after this.
void TLMAccountsDocumentController::AccountEditSheet_Close()
{
    if (!accountEditSheet_)
        return;
    accountEditSheet_->AccountEditSheet_Close();
    savedTypes.clear();
    ZARNWindow *sheet = accountEditSheet_->accountEditSheet();
    // The sheet may have been shown as a plain window, which has no sheet session to end; hiding
    // it below serves both cases.
    if (ZARNApplication *application = ZARNApplication::sharedApplication();
        application && sheet->QVisSheet())
        application->endSheet(sheet);
    sheet->hide();
    RestoreFirstResponder();
}

// Drops the edit. Only the types need putting back into the account, because the other values
// reach it in OK and not before.
void TLMAccountsDocumentController::AccountEditSheet_Cancel()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!accountEditSheet_ || !editAccount_ || !document)
        return;
    // 1: the identifier handed to the abandoned account is handed out again.
    if (editAccountIsNew_)
        document->ideeGenerator().restoreCounter();
    // 2.
    editAccount_->setTypes(savedTypes);
    // Has to follow the exchange of the types above, so that the sheet lists the ones put back and
    // not the discarded ones.
    accountEditSheet_->AccountEditSheet_Types_Reload();
    // 3.
    AccountEditSheet_Close();
    editAccount_ = nullptr;
    // Gives up the controller's hold on an abandoned new account, after editAccount_ has stopped
    // naming it.
    newEditAccount = nullptr;
    document->setCanSaveOrSync(true, agent("AccountEditSheet_Cancel"));
}

// Stores the sheet's values in memory, closes the sheet, writes everything in one savepoint, and
// then either undoes the changes in memory or brings the window up to date. The returns before the
// save is cancelled change nothing and leave the sheet open.
void TLMAccountsDocumentController::AccountEditSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!accountEditSheet_ || !editAccount_ || !document)
        return;
    TLMAccountEditSheetServices &sheet = *accountEditSheet_;
    // 1.
    if (!sheet.selectedTabMayBeLeft())
        return;
    // 2.
    document->cancelSaveOrSync();
    sqlite3 *database = document->database();
    TLMAccount &account = *editAccount_;
    const bool isNew = editAccountIsNew_;
    // Keeps a new account alive to the end of this method: newEditAccount is cleared below, and a
    // failed write takes the account out of the document while the reference to it is still in
    // use.
    const std::shared_ptr<TLMAccount> added = newEditAccount;
    // Together with the sub-account below, this is the selection a failed write goes back to.
    TLMAccount *previousAccount = currentAccount_;
    // What a failed write puts back into the account's list: its types, and those removed.
    const TLMAccountEntryTypeList typesAtOK = account.types();
    const TLMAccountEntryTypeList removedTypes = sheet.removedTypes();
    const TLMAccount::SubAccount previousSubAccount = currentSubAccount_;
    // 3 to 5.
    account.setName(sheet.name());
    account.setPassword(sheet.chosenPassword(account.password()));
    // No value means that no icon was chosen, and the account keeps the one it has. The large icon
    // follows the same rule.
    if (const std::optional<QImage> icon = sheet.chosenIcon())
        account.setIcon(TLMAccountIconAdditions::iconDataWithImage(*icon));
    if (const std::optional<QImage> icon = sheet.chosenIcon128())
        account.setHighResolutionIcon(TLMAccountIconAdditions::iconDataWithImage(*icon));
    account.setStartingBalance(sheet.startingBalance());
    // The sheet asks whether to show, include and enable, while the account stores the opposite: a
    // ticked "show" is stored as hidden = false.
    account.setHidden(!sheet.showAccount());
    account.setExcludedFromAllAccounts(!sheet.includeInAllAccounts());
    account.setSchedulesDisabled(!sheet.enableSchedules());
    // 6.
    document->resetAllAccountsEntries();
    // Follows the storing of the schedules switch above, so that the next dates are worked out
    // with the new setting before the interface shows them.
    for (const auto &schedule : account.schedules())
        schedule->recacheNextEntryDate();
    Schedule_SyncInterface();
    // 7.
    AccountEditSheet_Close();
    // 8.
    const std::shared_ptr<TLMCurrency> oldCurrency = account.currency();
    // No choice, or the same currency object as before, leaves the currency and the amounts alone.
    if (const std::shared_ptr<TLMCurrency> chosen = sheet.selectedCurrency();
        chosen && chosen != oldCurrency) {
        account.setCurrency(chosen);
        // The factor is the new rate over the old one: going from 0.8 to 1.2 gives 1.5. The
        // question only scales while editAccount_ is set, which is one reason it is cleared no
        // earlier than the end.
        if (!isNew)
            accountEdit_CurrencyChange(chosen->rate() / oldCurrency->rate());
    }
    // 9: a new account joins the document, with view settings of its own.
    if (isNew) {
        // The account has to be in the document's list before its position there is looked up
        // below and before the accounts' order is written.
        document->accounts().append(added);
        newEditAccount = nullptr;
        const std::shared_ptr<TLMAccountPreferences> preferences =
            document->accountPreferencesForAccountWithIdee(account.idee());
        if (currentAccount_) {
            // Unstored changes to the current view are stored first, so that the copy made next
            // includes them.
            if (accountPreferencesChanged)
                storeAccountPreferences(currentAccount_);
            // The new account starts with the current account's view settings. The whole
            // dictionary is taken over, so the account's own identifier and the starting check
            // number have to be set after it, or the copied ones would stand.
            preferences->setDictionary(
                document->accountPreferencesForAccountWithIdee(currentAccount_->idee())->asDictionary());
            preferences->setAccount(account.idee());
            preferences->setCheckPrintingStartingCheckNumber(100);
        } else {
            if (accountPreferencesChanged)
                storeAllAccountsPreferences();
            // With no current account to copy from, both tables start out sorted by date.
            for (const QString &table :
                 {TLMAccountPreferencesKeys::entryTable, TLMAccountPreferencesKeys::reconcileTable})
                preferences->setSelectedColumnIdentifier(QStringLiteral("date"), table);
        }
        saveAccountPreferences = true;
    }
    // 11.
    sheet.storeLists(account);
    // 12: the default types chosen in the Types pane.
    account.setDefaultDebitType(sheet.defaultDebitType());
    account.setDefaultDepositType(sheet.defaultDepositType());
    // 14.
    account.cacheRunningBalances();
    // The preferred lists are cached, and storeLists() above may have changed what they are made
    // from.
    account.invalidateCachedPreferredDepositDescriptions();
    account.invalidateCachedPreferredDebitDescriptions();
    account.invalidateCachedPreferredTos();
    account.invalidateCachedPreferredFroms();
    // 15.
    QList<std::shared_ptr<TLMAccount>> &visible = document->accounts_Visible();
    QList<std::shared_ptr<TLMAccount>> &hidden = document->accounts_Hidden();
    // The lists hold shared pointers while the account is at hand only as a reference, so its
    // shared pointer is fetched from the document.
    const std::shared_ptr<TLMAccount> shared = document->accountWithIdee(account.idee());
    // Copies of both lists, taken before the account moves between them, for a failed write to put
    // back.
    const QList<std::shared_ptr<TLMAccount>> visibleBefore = visible;
    const QList<std::shared_ptr<TLMAccount>> hiddenBefore = hidden;
    // A hidden account joins the hidden list and leaves the visible one; a shown account does the
    // reverse.
    QList<std::shared_ptr<TLMAccount>> &joins = account.hidden() ? hidden : visible;
    QList<std::shared_ptr<TLMAccount>> &leaves = account.hidden() ? visible : hidden;
    // An account shown or hidden again takes its place among the others in the accounts' order.
    if (shared && indexOfAccount(joins, &account) < 0) {
        const QList<std::shared_ptr<TLMAccount>> &order = document->accounts();
        const qsizetype position = indexOfAccount(order, &account);
        const auto after =
            std::find_if(joins.begin(), joins.end(), [&](const std::shared_ptr<TLMAccount> &other) {
                // Finds the first account that comes later in the document's order. With the order
                // A, B, C, D and A, D visible, C has position 2; D, at 3, is the first beyond it,
                // so the list becomes A, C, D. With none beyond it, the account goes to the end.
                return indexOfAccount(order, other.get()) > position;
            });
        joins.insert(after, shared);
    }
    // A new account is in neither list yet, so there is nothing to remove for it.
    if (const qsizetype index = indexOfAccount(leaves, &account); index >= 0)
        leaves.removeAt(index);
    // 13, 17, 18: the removed types retired, the account's rows, and the accounts' order for a
    // new one, in one change.
    account.setModifiedDate(QVTimeIntervalSinceReferenceDate());
    // The entries and schedules in memory follow their rows, so that no later write of theirs
    // names a retired type; a failure puts their types back.
    QList<std::pair<TLMAccountEntry *, QVUIID>> retypedRecords;
    // Notes each record's old type before changing it. Entries and schedules have separate
    // replacements, so a retired type may become one type for entries and another for schedules.
    const auto retypeRecords = [&](const QList<TLMAccount::RetiredType> &retired) {
        for (const TLMAccount::RetiredType &replacement : retired) {
            for (const auto &entry : account.allEntries())
                if (QVUIIDEqual(entry->type(), replacement.type)) {
                    retypedRecords.append({entry.get(), entry->type()});
                    entry->setType(replacement.entriesType);
                }
            for (const auto &schedule : account.schedules())
                if (QVUIIDEqual(schedule->type(), replacement.type)) {
                    retypedRecords.append({schedule.get(), schedule->type()});
                    schedule->setType(replacement.schedulesType);
                }
        }
    };
    // The first step that returns false ends the work: the rest is skipped, and the savepoint
    // takes back the rows written so far.
    const bool written = QVsqlite3RunInSavepoint(database, "accountEditSheetOK", [&] {
        QList<TLMAccount::RetiredType> retired;
        // Types are retired only for an account that was stored before; for a new one the list
        // stays empty and no record changes its type.
        if (!isNew && !TLMAccount::retireTypesInSQLite3(removedTypes, database, &retired))
            return false;
        // Comes after the types are retired, which fills the list, and before the writes below,
        // which then store the replacement types.
        retypeRecords(retired);
        // Linked entries are brought in line before the account is written. The order of accounts
        // is written only for a new account, since an edited one keeps its place.
        return document->accounts_SyncLinkedEntries() && account.writeToSQLite3(database) &&
               (!isNew || document->writeAccountsOrderToSQLite3(database));
    });
    if (!written) {
        // The savepoint takes back rows only; from here on the objects in memory are put back by
        // hand.
        for (const auto &[record, type] : std::as_const(retypedRecords))
            record->setType(type);
        visible = visibleBefore;
        hidden = hiddenBefore;
        if (isNew) {
            // A new account leaves the document together with the view settings made for it above;
            // it has no earlier values to restore.
            document->accounts().removeAt(indexOfAccount(document->accounts(), &account));
            document->removeAccountPreferencesForAccountWithIdee(account.idee());
        } else {
            // Has to cover each value set above from the sheet: a setting added to the sheet needs
            // a field here and in AccountEditSheet_Open(), or a failed write would leave it
            // changed in memory.
            const EditAccountValues &before = editAccountValues;
            account.setName(before.name);
            account.setIcon(before.icon);
            account.setHighResolutionIcon(before.highResolutionIcon);
            account.setStartingBalance(before.startingBalance);
            account.setHidden(before.hidden);
            account.setExcludedFromAllAccounts(before.excludedFromAllAccounts);
            account.setSchedulesDisabled(before.schedulesDisabled);
            account.setCurrency(before.currency);
            account.setDefaultDebitType(before.defaultDebitType);
            account.setDefaultDepositType(before.defaultDepositType);
            account.setModifiedDate(before.modifiedDate);
            account.setPassword(before.password);
            account.setDescriptionsStyle(before.descriptionsStyle);
            account.setDescriptionsSomeSelectionCount(before.descriptionsSomeSelectionCount);
            account.setToFromStyle(before.toFromStyle);
            account.setToFromSomeSelectionCount(before.toFromSomeSelectionCount);
            account.setPreferredDebitDescriptions(before.specificLists[0]);
            account.setPreferredDepositDescriptions(before.specificLists[1]);
            account.setPreferredTos(before.specificLists[2]);
            account.setPreferredFroms(before.specificLists[3]);
            // The types removed in the sheet are no longer in the account's list, so both lists
            // are joined and sorted by name again: Bill and Gift with the removed Food give Bill,
            // Food, Gift.
            TLMAccountEntryTypeList types = typesAtOK + removedTypes;
            std::stable_sort(types.begin(), types.end(),
                             [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
            account.setTypes(types);
            // Needs the starting balance put back above, from which the balances run.
            account.cacheRunningBalances();
        }
        document->resetAllAccountsEntries();
        AccountsList_Redraw();
        // Follows the redraw, so that the selection is made in a list that has the former accounts
        // again.
        selectAccount(previousAccount, previousSubAccount);
        displayFailureErrors();
        editAccount_ = nullptr;
        document->setCanSaveOrSync(true, agent("AccountEditSheet_OK"));
        return;
    }
    // 9, 10: the new account is listed and current.
    if (isNew) {
        // Drawn first, so that the new account has a row to select.
        AccountsList_Redraw();
        selectAccount(&account, std::monostate());
        centerAccountsSelectionInVisibleArea();
    }
    // 16: the list shown refiltered, or its search text or quick filter cleared as the preferences
    // ask.
    AccountsList_Redraw();
    if (currentAccount_ == &account && !clearQuickFilterAfterChangingEntries()) {
        const QString shown = mainTabViewSelectedIdentifier();
        // Only the register on the tab shown is refilled, and only when the current account is the
        // one edited; the quick filter's own clearing takes the place of this.
        if (shown == QLatin1String("entry") && entryRegister)
            entryRegister->setEntries(account.entryFilteredEntries());
        else if (shown == QLatin1String("reconcile") && reconcileRegister)
            reconcileRegister->setEntries(account.reconcileFilteredEntries());
    }
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    Reconcile_SyncStatementBalance();
    updateMainWindowTitle();
    entryMenu_Types_Menu_Populate();
    // 19.
    updateAccountButtonImages();
    document->updateLastModifiedDate();
    // 20.
    if (account.hidden() && !showHiddenAccounts_ && currentAccount_ == &account)
        selectAccount(document->accounts_Visible().value(0).get(), std::monostate());
    // 21.
    editAccount_ = nullptr;
    // Saving is allowed again as the last step, once the document, the database and the window
    // agree.
    document->setCanSaveOrSync(true, agent("AccountEditSheet_OK"));
}

// Asks whether the existing amounts should follow the new rate. Only the first button, OK, scales
// them; otherwise the account keeps its amounts under the new currency.
void TLMAccountsDocumentController::accountEdit_CurrencyChange(double factor)
{
    // The first image of that name, or the alert's default icon when there is none.
    const QPixmap icon = QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                                                .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
    const std::unique_ptr<QVAlert> question(
        QVAlert::alertWithTitle(QString(),
                                tr("The selected Account's Currency has changed.  Would you like to apply "
                                   "the new Currency rate to your "
                                   "existing Entries and Schedules?"),
                                tr("You can't undo this action."), icon, {tr("OK"), tr("Cancel")}));
    if (!question)
        return;
    // Return answers neither button.
    question->buttonAtIndex(0)->setShortcut(QKeySequence());
    question->buttonAtIndex(0)->setDefault(false);
    // Needed as well as the line above: in a Qt dialog an auto-default button becomes the default
    // when it gets the focus, and Return would press it.
    question->buttonAtIndex(0)->setAutoDefault(false);
    question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
    // Events run while the alert is up, so editAccount_ is checked again before it is used.
    if (runAccountAlert(question.get()) == 0 && editAccount_)
        account_scaleAmounts(*editAccount_, factor);
    RestoreFirstResponder();
}

// Scales the account's amounts in memory and writes them in a savepoint of its own. On success it
// stops there, as OK rebuilds the running balances and redraws later; on failure it puts the
// remembered amounts back.
void TLMAccountsDocumentController::account_scaleAmounts(TLMAccount &account, double factor)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // Every amount as it was, to put back when any write fails: the entries' and the schedules'
    // own and their split lines', and the statement balance. The other halves of transfers follow
    // their entries again.
    struct Amounts
    {
        TLMAccountEntry *record;
        double amount;
        QList<double> lines;
    };
    QList<Amounts> before;
    // This list also keeps the entries alive while the plain pointers in before refer to them.
    const TLMAccountEntryList entries = account.allEntries();
    const auto remember = [&before](TLMAccountEntry &record) {
        QList<double> lines;
        for (const auto &line : record.splitLineItems())
            lines << line->amount();
        // An entry of 100 with split lines of 60 and 40 is kept as 100 and the list 60, 40.
        before.append({&record, record.amount(), lines});
    };
    for (const auto &entry : entries)
        remember(*entry);
    for (const auto &schedule : account.schedules())
        remember(*schedule);
    const double statementBalance = account.statementBalance();
    sqlite3 *database = document->database();
    TLMAccountEntryList linked;
    const bool written = QVsqlite3RunInSavepoint(database, "accountScaleAmounts", [&] {
        if (!account.scaleAmounts(factor))
            return false;
        // Gathers the other halves of transfers, so that both sides are written in the same
        // savepoint; an entry whose other half is not found is written alone.
        for (const auto &entry : entries)
            if (entry->isLinked())
                if (const std::shared_ptr<TLMAccountEntry> other = document->entry_LinkedEntry(*entry))
                    linked.append(other);
        return document->updateEntries(entries + linked, database) && account.writeToSQLite3(database);
    });
    if (written)
        return;
    for (const Amounts &amounts : std::as_const(before)) {
        const auto &lines = amounts.record->splitLineItems();
        // Lines are matched by position, and the index stays within both lists.
        for (qsizetype index = 0; index < lines.size() && index < amounts.lines.size(); ++index)
            lines.at(index)->setAmount(amounts.lines.at(index));
        // Set after the lines, so that the remembered amount is what stands: the entry above gets
        // 60 and 40 back, then 100.
        amounts.record->setAmount(amounts.amount);
    }
    for (const auto &entry : entries)
        if (entry->isLinked())
            std::ignore = document->entry_SyncToLinkedEntry(*entry); // the halves as they were stored
    if (account.statementBalance() != statementBalance)
        std::ignore = account.setStatementBalance(statementBalance); // its row went back with the savepoint
    // Rebuilt last, when the amounts and the statement balance are the old ones again.
    account.cacheRunningBalances();
    displayFailureErrors();
}
