// The reconcile commit: the cleared entries of all entries become reconciled, or stop being so, and
// the account records the last reconciliation; or the cleared entries not yet reconciled go back
// to not cleared. Every changed entry is stored with its new flags and modification time, then
// the account's reconciliation columns, all in one savepoint; after a failure the objects in memory
// are put back too, so that the register never shows what the database does not hold.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

namespace {

constexpr const char *updateEntrySQL =
    "UPDATE entries SET entryFlags=?,modifiedDate=? WHERE creator=? AND number=?";
constexpr const char *updateAccountSQL =
    "UPDATE accounts SET reconciledDate=?,reconciledBalance=?,modifiedDate=? WHERE creator=? AND number=?";

// What a commit changes of an entry, to put back after a failure.
struct EntryState
{
    TLMAccountEntry *entry;
    int32_t flags;
    double modifiedDate;
};

} // namespace

// Runs `change` on every entry that `concerned` picks, then sets the account's reconciliation
// fields as `account` says and stores it all in the savepoint `name`.
template <typename Concerned, typename Change, typename Account>
static bool commitReconciliation(TLMAccount &self, const char *name, Concerned concerned, Change change,
                                 Account account)
{
    TLMAccountsDocumentServices *document = self.accountsController();
    sqlite3 *database = document ? document->database() : nullptr;
    const int32_t previousDate = self.reconciledDate();
    const double previousBalance = self.reconciledBalance();
    const double previousModified = self.modifiedDate();
    QList<EntryState> changed;
    const double now = QVTimeIntervalSinceReferenceDate();
    const bool stored = QVsqlite3RunWriterInSavepoint(database, name, QVsqlite3ErrorScope::own, [&] {
        TLMSQLiteStatement update;
        if (!update.prepareCached(database, updateEntrySQL))
            return false;
        for (TLMAccountEntry *entry : self.allEntries_NoRetain()) {
            if (!concerned(*entry))
                continue;
            changed.append({entry, entry->entryFlags(), entry->modifiedDate()});
            change(*entry);
            entry->setModifiedDate(now);
            if (!update.bindInteger(entry->entryFlags())
                     .bindDouble(entry->modifiedDate())
                     .bindUIID(entry->idee())
                     .stepDone())
                return false;
            update.reset();
        }
        account();
        self.setModifiedDate(now);
        TLMSQLiteStatement updateAccount;
        return updateAccount.prepareCached(database, updateAccountSQL) &&
               updateAccount.bindInteger(self.reconciledDate())
                   .bindDouble(self.reconciledBalance())
                   .bindDouble(self.modifiedDate())
                   .bindUIID(self.idee())
                   .stepDone();
    });
    if (!stored) {
        for (const EntryState &state : changed) {
            state.entry->setEntryFlag(~0, false);
            state.entry->setEntryFlag(state.flags, true);
            state.entry->setModifiedDate(state.modifiedDate);
        }
        self.setReconciledDate(previousDate);
        self.setReconciledBalance(previousBalance);
        self.setModifiedDate(previousModified);
    }
    return stored;
}

bool TLMAccount::setReconciled(bool reconciled)
{
    return commitReconciliation(
        *this, "setReconciled", [](const TLMAccountEntry &entry) { return entry.cleared(); },
        [reconciled](TLMAccountEntry &entry) { entry.setReconciled(reconciled); },
        [&] {
            setReconciledDate(reconciled ? QVNSDateAdditions::dateNumber(QVCurrentDate()) : 0);
            setReconciledBalance(reconciled ? m_statementBalance : 0);
        });
}

bool TLMAccount::resetUnreconciledEntries()
{
    return commitReconciliation(
        *this, "resetUnreconciledEntries",
        [](const TLMAccountEntry &entry) { return entry.cleared() && !entry.reconciled(); },
        [](TLMAccountEntry &entry) { entry.setCleared(false); }, [] {});
}
