// The window's view state in the account preferences: copying the registers' columns, sort and
// selection into them, the templates new accounts start from, and writing them when needed.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "store/document/TLMAccountsDocument.h"

#include <QHeaderView>

namespace Keys = TLMAccountPreferencesKeys;

QVariantList TLMAccountsDocumentController::columnRecords(const ZARNOutlineView &view, bool integerWidths)
{
    QVariantList records;
    const auto add = [&](const QList<ZARNTableColumn *> &columns, bool shown) {
        qint64 place = 0;
        for (const ZARNTableColumn *column : columns) {
            const int width = view.header()->sectionSize(column->logicalIndex);
            records.append(
                QVariantMap{{Keys::identifier, column->identifier},
                            {Keys::width, integerWidths ? QVariant(qint64(width)) : QVariant(double(width))},
                            {Keys::show, shown},
                            {Keys::lastIndex, place++}});
        }
    };
    add(view.tableColumns(), true);
    add(view.hiddenTableColumns(), false);
    return records;
}

void TLMAccountsDocumentController::storeAccountPreferences(TLMAccount *account)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !account || document->openingState() != TLMAccountsDocument::openingStateOpen)
        return;
    const std::shared_ptr<TLMAccountPreferences> preferences =
        document->accountPreferencesForAccountWithIdee(account->idee());
    if (!preferences || !entryList_Outline || !entryRegister)
        return;
    const QString &table = Keys::entryTable;
    const qint64 position = entryRegister->selectedEntryIndex();
    preferences->setSelectedColumnIdentifierWithEntryIndex(
        preferences->selectedColumnIdentifierForTableIdentifier(table),
        preferences->sortDescendingForTableIdentifier(table),
        position == TLMAccountEntryOutlineViewController::notFound ? 0 : position,
        columnRecords(*entryList_Outline, false), table);
    preferences->setSelectedIdees(entryRegister->selectedEntriesIdees(), table);
    storeScheduleTablePreferences(*preferences);
    // The reconcile list and the accounts list's expansion are stored by their own views; until
    // they exist their records are left as they are.
}

void TLMAccountsDocumentController::storeAllAccountsPreferences()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || document->openingState() != TLMAccountsDocument::openingStateOpen)
        return;
    // The All Accounts list keeps its record under the all-zero identifier; with no list shown
    // there is nothing of it to copy.
}

void TLMAccountsDocumentController::storeDefaultAccountPreferences()
{
    if (!entryList_Outline)
        return;
    auto accounts = std::make_shared<TLMAccountPreferences>();
    accounts->setSelectedColumnIdentifierWithEntryIndex(
        accounts->selectedColumnIdentifierForTableIdentifier(Keys::entryTable),
        accounts->sortDescendingForTableIdentifier(Keys::entryTable), 0,
        columnRecords(*entryList_Outline, true), Keys::entryTable);
    TLMAccountPreferences::setDefaultAccountPreferences(accounts);
}

void TLMAccountsDocumentController::storeDefaultAllAccountsPreferences()
{
    // The All Accounts register's own layout, for a document that has stored none.
    if (!allAccountsEntries_Outline)
        return;
    auto allAccounts = std::make_shared<TLMAccountPreferences>();
    allAccounts->setSelectedColumnIdentifierWithEntryIndex(
        allAccounts->selectedColumnIdentifierForTableIdentifier(Keys::allAccountsTable),
        allAccounts->sortDescendingForTableIdentifier(Keys::allAccountsTable), 0,
        columnRecords(*allAccountsEntries_Outline, true), Keys::allAccountsTable);
    TLMAccountPreferences::setDefaultAllAccountsPreferences(allAccounts);
}

bool TLMAccountsDocumentController::accountPreferences_SaveIfNecessary()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return true;
    if (accountPreferencesChanged) {
        storeAccountPreferences(currentAccount_);
        storeAllAccountsPreferences();
        accountPreferencesChanged = false;
        saveAccountPreferences = true;
    }
    if (!saveAccountPreferences)
        return true;
    // A failed write keeps the flag, so that the next save tries again, and tells the caller, whose
    // save then stops and reports it.
    if (!document->accountPreferences_Save())
        return false;
    document->updateLastModifiedDate();
    saveAccountPreferences = false;
    return true;
}
