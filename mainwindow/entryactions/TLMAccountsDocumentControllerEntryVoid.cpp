// Voiding the selected entries, or making them valid again, together with the other halves of
// transfers. A reconciled entry keeps its state, and so does a transfer whose other half is
// reconciled, on both sides. The entries and the changed accounts' balances are written in one
// write guard, so that a failure leaves every flag and balance as it was, on disk and in memory.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/collections/QVPointerSet.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMRegisterRefresh.h"
#include "register/TLMSelectedEntries.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "store/rows/TLMLinkedHalves.h"

#include <algorithm>
#include <utility>
#include <vector>

void TLMAccountsDocumentController::Entry_Void()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list)
        return;
    const TLMAccountEntryList selected = TLMSelectedEntries(*list);
    if (selected.isEmpty())
        return;
    document->cancelSaveOrSync();
    const bool makeVoid =
        std::any_of(selected.begin(), selected.end(), [](const auto &entry) { return !entry->isVoid(); });
    // The entries that change, each once, with their other halves.
    TLMAccountEntryList changed;
    changed.reserve(selected.size());
    QVPointerSet<TLMAccountEntry> listed(std::size_t(selected.size()));
    const auto add = [&](const std::shared_ptr<TLMAccountEntry> &entry) {
        if (listed.insert(entry.get()))
            changed.append(entry);
    };
    TLMLinkedHalves halves(*document);
    for (const auto &entry : selected) {
        if (entry->reconciled())
            continue;
        const std::shared_ptr<TLMAccountEntry> other = halves.of(*entry);
        if (other && other->reconciled())
            continue;
        if (other)
            add(other);
        add(entry);
    }
    if (changed.isEmpty())
        return;
    const QList<TLMAccount *> accounts = TLMAccountsOfEntries(changed);
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, mainWindow);
        for (const auto &entry : changed)
            guard.recordEntryFlags(*entry);
        for (TLMAccount *account : accounts)
            guard.recordAccount(*account);
        if (!guard.isOpen())
            return guard.finish(false);
        for (const auto &entry : changed)
            entry->setVoid(makeVoid);
        sqlite3 *database = document->database();
        // Only the flags change: the rows get them and the modification time, nothing else. They
        // are written in the order of the identifiers the rows are found by, so that the writes
        // go through the table's pages in turn rather than at random. The identifiers are read
        // once, each as one number that sorts as the pair does, and sorted beside the entries'
        // places: a comparison that read them from the entries would reach into memory spread
        // over the whole account. A register mostly lists its entries in that order already.
        const auto key = [](const QVUIID &idee) {
            return (quint64(quint32(idee.creator) ^ 0x80000000u) << 32) |
                   (quint32(idee.number) ^ 0x80000000u);
        };
        std::vector<std::pair<quint64, qsizetype>> identifiers;
        identifiers.reserve(std::size_t(changed.size()));
        for (qsizetype i = 0; i < changed.size(); ++i)
            identifiers.push_back({key(changed[i]->idee()), i});
        const bool inOrder = std::is_sorted(identifiers.begin(), identifiers.end());
        if (!inOrder)
            std::sort(identifiers.begin(), identifiers.end());
        TLMAccountEntryList byIdentifier;
        if (!inOrder) {
            byIdentifier.reserve(changed.size());
            for (const auto &[identifier, place] : identifiers)
                byIdentifier.append(changed[place]);
        }
        bool written = document->updateEntryFlagsInEntries(inOrder ? changed : byIdentifier);
        // Void entries count nothing, so the stored balances change with them.
        for (TLMAccount *account : accounts) {
            account->cacheRunningBalances();
            account->invalidateCachedPreferredDepositDescriptions();
            account->invalidateCachedPreferredDebitDescriptions();
            account->invalidateCachedPreferredTos();
            account->invalidateCachedPreferredFroms();
            written = written && account->writePostEntryEditDataToSQLite3(database);
        }
        return guard.finish(written);
    }();
    reloadRegisterAfterEntryChange(selected.front()->account());
    if (stored)
        document->updateLastModifiedDate();
}

void TLMAccountsDocumentController::reloadRegisterAfterEntryChange(TLMAccount *account)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list)
        return;
    document->resetAllAccountsEntries();
    // A register whose rows stay keeps its selection. Refilling one brings the stored selection
    // back, which is the user's unless the selection changed without being stored; then the
    // user's is put back.
    const auto refresh = [list](const TLMAccountEntryList &filtered) {
        if (TLMRegisterRowsStay(*list, filtered)) {
            TLMRedrawRegisterRows(*list);
            return;
        }
        const QList<TLMAccountEntry *> selected = list->selectedEntries();
        list->setEntries(filtered);
        if (list->selectedEntries() == selected)
            return;
        QList<const TLMAccountEntry *> selection;
        for (const TLMAccountEntry *entry : selected)
            selection.append(entry);
        list->selectEntries(selection);
    };
    if (list == allAccountsRegister && showsAllAccounts()) {
        refresh(allAccountsFilteredEntries());
        allAccounts_AccountBalance_Field_Update();
    } else if (list == reconcileRegister) {
        if (account)
            refresh(account->reconcileFilteredEntries());
        Reconcile_UpdateBalances();
        Reconcile_SyncInterface();
    } else {
        if (account)
            refresh(account->entryFilteredEntries());
        AccountBalance_Field_Update();
    }
    AccountsList_Redraw();
    windowMenuStateDidChange();
}
