// Deleting the entries selected in the register shown. Every question is asked before anything is
// written, so that no savepoint stays open while an alert turns the event loop; then the rows go,
// each leaving a tombstone, the other halves of transfers go too or become plain entries, and the
// accounts' balances are written, all inside one write guard. A failed write anywhere undoes the
// database and the entries, lists and balances in memory, and shows the errors; the register is
// only changed once everything reached the database.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/collections/QVPointerSet.h"
#include "foundation/diagnostics/QVFormat.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAbstractButton>
#include <QKeySequence>

namespace {

TLMAccountsDocumentController::EntryDeleteAlertRunner &alertRunner()
{
    static TLMAccountsDocumentController::EntryDeleteAlertRunner runner;
    return runner;
}

// The accounts of the entries without repeats, in the order first met.
QList<TLMAccount *> accountsOf(const TLMAccountEntryList &entries)
{
    QList<TLMAccount *> accounts;
    for (const auto &entry : entries)
        if (TLMAccount *account = entry->account(); account && !accounts.contains(account))
            accounts.append(account);
    return accounts;
}

// The removal badge over the account's large icon, or over the picture of several accounts.
QPixmap removalIcon(const QList<TLMAccount *> &accounts)
{
    const QImage base =
        accounts.size() == 1
            ? TLMAccountIconAdditions::imageWithIconData(accounts.front()->highResolutionIcon())
            : ZARNNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon")).value(0);
    return QPixmap::fromImage(TLMScaledImageInRect(
        base, ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_remove")).value(0)));
}

void dropPreferredLists(TLMAccount &account)
{
    account.invalidateCachedPreferredDepositDescriptions();
    account.invalidateCachedPreferredDebitDescriptions();
    account.invalidateCachedPreferredTos();
    account.invalidateCachedPreferredFroms();
}

} // namespace

void TLMAccountsDocumentController::setEntryDeleteAlertRunner(EntryDeleteAlertRunner runner)
{
    alertRunner() = std::move(runner);
}

qint64 TLMAccountsDocumentController::runEntryDeleteAlert(QVAlert &alert)
{
    entryDeleteAlert = &alert;
    qint64 answer = 0;
    if (alertRunner())
        answer = alertRunner()(alert);
    else
        answer =
            mainWindow && mainWindow->isVisible() ? alert.runAsSheetForWindow(mainWindow) : alert.runModal();
    entryDeleteAlert = nullptr;
    return answer;
}

void TLMAccountsDocumentController::connectEntryDelete()
{
    if (entryDeleteConnected || !mainWindow)
        return;
    entryDeleteConnected = true;
    if (auto *remove = mainWindow->findChild<QAbstractButton *>(QStringLiteral("deleteEntry_Button")))
        connect(remove, &QAbstractButton::clicked, this, [this, remove] { deleteEntry_Button(remove); });
}

void TLMAccountsDocumentController::deleteEntry_Button(QAbstractButton *sender)
{
    if (sender)
        sender->setDown(false);
    Entry_Delete();
}

void TLMAccountsDocumentController::Entry_Delete()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list)
        return;
    const QString agent = entryAgent("Entry_Delete");
    // 1: saving waits for the whole command, questions included.
    document->setCanSaveOrSync(false, agent);
    const auto stop = [&] { document->setCanSaveOrSync(true, agent); };
    // The selected rows, read once: walking the selection costs a pass over every row of the
    // register. A selected split row counts through its entry.
    ZARNOutlineView *view = list->outlineView();
    const std::vector<qint64> selectedRows = view ? view->selectedRowIndexes() : std::vector<qint64>{};
    // The shared entries of the selection, in row order, are taken from the register's list at
    // the places the selected rows name (a split row its entry's), without a walk of the whole
    // list. The rows come ascending, so the places do too; should a place not hold its row's entry
    // or go back, the whole list is walked instead.
    const TLMAccountEntryList &listed = list->entries();
    QVPointerSet<TLMAccountEntry> selectedSet(selectedRows.size());
    TLMAccountEntryList selected;
    bool byPlace = view != nullptr;
    qsizetype lastPlace = -1;
    for (qint64 row : selectedRows) {
        const QModelIndex item = view->itemAtRow(row);
        const TLMAccountEntry *entry = list->entryOfIndex(item);
        qsizetype place = item.row();
        if (!entry) {
            const TLMAccountEntrySplitLineItem *line = list->splitLineItemOfIndex(item);
            entry = line ? line->entry() : nullptr;
            place = entry ? item.parent().row() : -1;
        }
        if (!entry || !selectedSet.insert(entry))
            continue;
        if (place < lastPlace || place < 0 || place >= listed.size() || listed.at(place).get() != entry)
            byPlace = false;
        else if (byPlace)
            selected.append(listed.at(place));
        lastPlace = place;
    }
    if (!byPlace) {
        selected.clear();
        for (const auto &entry : listed)
            if (selectedSet.contains(entry.get()))
                selected.append(entry);
    }
    if (selected.isEmpty()) {
        stop();
        return;
    }
    const QString cancel = tr("Cancel");
    // 2.
    if (TLMPreferences::sharedPreferences()->entryRemoveConfirm()) {
        const std::unique_ptr<QVAlert> confirmation(QVAlert::alertWithTitle(
            QString(),
            selected.size() == 1 ? tr("Are you sure you want to permanently remove this Entry?")
                                 : tr("Are you sure you want to permanently remove these Entries?"),
            tr("You can't undo this action."), removalIcon(accountsOf(selected)), {tr("OK"), cancel}));
        if (!confirmation) {
            stop();
            return;
        }
        confirmation->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
        if (runEntryDeleteAlert(*confirmation) != 0) {
            stop();
            return;
        }
    }
    // 3: a save in flight was made from the database before this change.
    document->cancelSaveOrSync();
    // 4: the other halves that are not themselves selected, each once.
    TLMAccountEntryList linked;
    QVPointerSet<TLMAccountEntry> removed = selectedSet;
    for (const auto &entry : document->entries_LinkedEntries(selected))
        if (!selectedSet.contains(entry.get()) && removed.insert(entry.get()))
            linked.append(entry);
    bool removeLinked = false;
    if (!linked.isEmpty()) {
        const bool one = linked.size() == 1 && selected.size() == 1;
        const std::unique_ptr<QVAlert> question(QVAlert::alertWithTitle(
            QString(),
            one ? tr("This Transfer Entry is to an Entry in another Account.  Would you like to remove the "
                     "linked Entry, too?")
                : tr("Some of these Entries are linked to Entries in other Accounts.  Would you like to "
                     "remove the linked Entries, too?"),
            tr("You can't undo this action."), removalIcon(accountsOf(linked)),
            {tr("Yes"), tr("No"), cancel}));
        if (!question) {
            stop();
            return;
        }
        question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
        const qint64 answer = runEntryDeleteAlert(*question);
        if (answer != 0 && answer != 1) {
            stop();
            return;
        }
        removeLinked = answer == 0;
    }
    // 5: reconciled other halves count only when they go too.
    TLMAccountEntryList reconciled;
    for (const auto &entry : selected)
        if (entry->reconciled())
            reconciled.append(entry);
    if (removeLinked)
        for (const auto &entry : linked)
            if (entry->reconciled())
                reconciled.append(entry);
    if (!reconciled.isEmpty()) {
        const QList<TLMAccount *> accounts = accountsOf(reconciled);
        const QString some =
            tr("Some of the Entries you're about to remove have already been reconciled.  Are "
               "you sure you want to continue?");
        QString statement = some, message;
        if (accounts.size() <= 1) {
            if (reconciled.size() == 1)
                statement =
                    tr("The Entry you're about to remove has already been reconciled.  Are you sure you "
                       "want to continue?");
            message =
                QVFormat(tr("If you click the Continue button, the Account \"%@\" may become unreconciled."),
                         accounts.isEmpty() ? QString() : accounts.front()->name());
        } else {
            QString names;
            for (const TLMAccount *account : accounts)
                names += QVFormat(QStringLiteral("\u2022  %@\n"), account->name());
            message = QVFormat(
                tr("If you click the Continue button, the following Accounts may become unreconciled:\n\n%@"),
                names);
        }
        const std::unique_ptr<QVAlert> warning(
            QVAlert::alertWithTitle(QString(), statement, message, QPixmap(), {tr("Continue"), cancel}));
        if (!warning) {
            stop();
            return;
        }
        warning->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
        warning->buttonAtIndex(0)->countdownForSeconds(5);
        if (runEntryDeleteAlert(*warning) != 0) {
            stop();
            return;
        }
    }
    // 7: where the selection stood is in selectedRows.
    const QList<TLMAccount *> selectedAccounts = accountsOf(selected);
    QList<TLMAccount *> linkedAccounts;
    if (removeLinked)
        for (TLMAccount *account : accountsOf(linked))
            if (!selectedAccounts.contains(account))
                linkedAccounts.append(account);
    // 6, 8, 9: all or nothing.
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, mainWindow);
        // Only the other halves that stay change: the entries that go keep every value, and the
        // lists they leave are the accounts', recorded below. A rollback gives them back their
        // rows, which they learn anew as after any write of theirs that was undone.
        if (!removeLinked)
            for (const auto &entry : linked)
                guard.recordEntry(*entry);
        for (TLMAccount *account : selectedAccounts + accountsOf(linked))
            guard.recordAccount(*account);
        sqlite3 *database = document->database();
        const auto write = [&] {
            if (!guard.isOpen())
                return false;
            if (removeLinked) {
                if (!TLMAccountEntry::removeEntriesFromSQLite3(linked, database))
                    return false;
            } else {
                for (const auto &entry : linked) {
                    entry->setIsLinked(false);
                    entry->setLinkedEntry(QVUIIDNull());
                    entry->setLinkedAccount(QVUIIDNull());
                }
                if (!linked.isEmpty() && !document->updateEntries(linked, database))
                    return false;
            }
            if (!TLMAccountEntry::removeEntriesFromSQLite3(selected, database))
                return false;
            for (TLMAccount *account : selectedAccounts + linkedAccounts)
                // Each account's balances then walk on from the earliest entry that left.
                account->removeEntries(removeLinked ? removed : selectedSet);
            for (TLMAccount *account : selectedAccounts + linkedAccounts) {
                account->cacheRunningBalances();
                // The other halves' accounts too: their completion lists would offer what is gone.
                dropPreferredLists(*account);
                if (!account->writePostEntryEditDataToSQLite3(database))
                    return false;
            }
            return true;
        };
        return guard.finish(write());
    }();
    if (!stored) {
        stop();
        return;
    }
    // 10: the other halves leave the register too when it shows them (All Accounts).
    document->resetAllAccountsEntries();
    TLMAccountEntryList gone = selected;
    if (removeLinked)
        gone += linked;
    const QString shown = mainTabViewSelectedIdentifier();
    if (list == reconcileRegister) {
        Reconcile_UpdateBalances();
        Reconcile_SyncInterface();
        list->removeEntries(gone);
    } else if (list == allAccountsRegister && shown == QLatin1String("allaccountsentries")) {
        list->removeEntries(gone);
        allAccounts_AccountBalance_Field_Update();
    } else {
        list->removeEntries(gone);
        AccountBalance_Field_Update();
    }
    // 11.
    if (view && view->numberOfRows() > 0 && !selectedRows.empty()) {
        const qint64 first = selectedRows.front();
        list->selectRow(first < view->numberOfRows() ? first : view->numberOfRows() - 1);
    }
    // 12.
    AccountsList_Redraw();
    Entry_SyncInterface();
    Reconcile_SyncInterface();
    // The All Accounts buttons' images stay: they show no account, and a delete changes no badge.
    AllAccountsEntries_SyncInterface();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    windowMenuStateDidChange();
    document->updateLastModifiedDate();
    accountPreferencesChanged = true;
    // 13.
    stop();
}
