// The manager's OK, all or nothing: in one savepoint, a tombstone for each removed address, every
// entry row that named it set to the null identifier, and table checkaddresses rewritten from the
// list shown. Only when all of it reached the working database do the document's list and the
// entries in memory change; a failure leaves the tables, the list and the entries as they were.
#include "checks/addresses/TLMCheckAddressesManager.h"

#include "checks/addresses/TLMPayeeGroupList.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/document/TLMAccountsDocument.h"

#include <QDialog>

#include <algorithm>

namespace {

// Whether the identifier is one of the removed addresses'.
bool isRemoved(const QVUIID &idee, const TLMCheckAddressList &removed)
{
    return std::any_of(removed.begin(), removed.end(),
                       [&idee](const auto &address) { return QVUIIDEqual(address->idee(), idee); });
}

} // namespace

bool TLMCheckAddressesManager::saveToDocument()
{
    TLMAccountsDocument *document = groupList->document();
    if (!document)
        return false;
    TLMCheckAddressList edited;
    for (const TLMPayeeGroupRef &group : std::as_const(groupList->checkAddresses()))
        edited.append(group->addresses);
    std::stable_sort(edited.begin(), edited.end(), [](const auto &a, const auto &b) {
        return a->toPrimaryAddressSecondaryIsGreaterThan(*b) < 0;
    });
    // One null identifier for the whole run, as every detached entry gets the same.
    const QVUIID detached = QVUIIDNull();
    const double now = QVTimeIntervalSinceReferenceDate();
    const TLMCheckAddressList before = document->checkAddresses();

    document->cancelSaveOrSync();
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginErrorScopeWithTitle(tr("While saving the check addresses:"));
    sqlite3 *database = document->database();
    const bool stored = QVsqlite3RunInSavepoint(database, "checkAddressesManager_OK", [&] {
        TLMSQLiteStatement tombstone;
        TLMSQLiteStatement detach;
        if (!tombstone.prepare(
                database, "INSERT into removedcheckaddresses (creator,number,removedDate) VALUES (?,?,?)") ||
            !detach.prepare(database, "UPDATE entries SET checkAddressCreator=?,checkAddressNumber=? "
                                      "WHERE checkAddressCreator=? AND checkAddressNumber=?"))
            return false;
        for (const auto &address : std::as_const(removed)) {
            tombstone.reset();
            detach.reset();
            if (!tombstone.bindUIID(address->idee()).bindDouble(now).stepDone() ||
                !detach.bindUIID(detached).bindUIID(address->idee()).stepDone())
                return false;
        }
        document->checkAddresses() = edited;
        return document->checkAddresses_Save(database);
    });
    if (!stored) {
        document->checkAddresses() = before;
        errors.endErrorScope(scope);
        errors.displayErrorsForParentWindow(dialog);
        return false;
    }
    errors.endErrorScope(scope);
    for (const auto &account : std::as_const(document->accounts()))
        for (const auto &entry : std::as_const(account->entries()))
            if (isRemoved(entry->checkAddress(), removed))
                entry->setCheckAddress(detached);
    removed.clear();
    document->updateLastModifiedDate();
    return true;
}
