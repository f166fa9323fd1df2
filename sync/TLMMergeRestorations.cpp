/*
 * Looks for receiving tombstones whose record is absent but still referenced, copies the record in
 * from the incoming database and deletes the tombstone. Each kind supplies its own use test to
 * restoreKind, which reads the tombstones, skips the present and the unused, and hands the rest to
 * a Restorer, all changes of a kind in one savepoint. Categories add a step after each restoration
 * that brings back missing ancestors. The use tests read the receiving tables, so the deletions
 * and copies that decide what is referenced must be done before this runs.
 */
#include "sync/TLMMergeRestorations.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"

#include <sqlite3.h>

namespace {

using Keys = std::vector<TLMMergeKey>;

// The enumerators follow the column order of the SELECT they read, here and in the other column
// enums.
enum class IdeeColumn { creator, number };
enum class CodeColumn { code };

// The keys of the receiving tombstones of a kind, read whole before any of them is deleted.
bool readTombstones(TLMMergeRun &run, const TLMMergeKindDescription &kind, Keys &keys)
{
    // The scan is closed when this returns, so no read of the tombstone table is open when
    // restoreKind deletes from it.
    TLMSQLiteStatement scan;
    const QByteArray sql =
        TLMMergeKindSQL(kind, kind.keyedByCode ? "SELECT code FROM %R" : "SELECT creator,number FROM %R");
    if (!scan.prepare(run.database(), sql.constData()))
        return false;
    int result;
    while ((result = scan.step()) == SQLITE_ROW) {
        TLMMergeKey key;
        if (kind.keyedByCode)
            key.code = TLMSQLiteRow<CodeColumn>(scan).text(CodeColumn::code);
        else
            key.idee = TLMSQLiteRow<IdeeColumn>(scan).uiid(IdeeColumn::creator);
        keys.push_back(key);
    }
    // Only SQLITE_DONE means the list is complete; after any other end the keys gathered so far
    // must not be used.
    return result == SQLITE_DONE;
}

// The three statements that restore one record of a kind. It keeps a reference to the description,
// which must outlive it.
struct Restorer
{
    const TLMMergeKindDescription &kind;
    TLMSQLiteStatement present, copy, deleteTombstone;

    explicit Restorer(const TLMMergeKindDescription &description) : kind(description) {}

    bool prepare(sqlite3 *database)
    {
        // The byte arrays are named so that the texts last until TLMMergePrepareAll returns; the
        // list holds only pointers into them.
        const QByteArray presentSQL = TLMMergeKindSQL(kind, "SELECT 1 FROM %T WHERE %K LIMIT 1");
        const QByteArray copySQL = TLMMergeCopySQL(kind);
        const QByteArray deleteSQL = TLMMergeKindSQL(kind, "DELETE FROM %R WHERE %K");
        return TLMMergePrepareAll(database, {{&present, presentSQL.constData()},
                                             {&copy, copySQL.constData()},
                                             {&deleteTombstone, deleteSQL.constData()}});
    }
    // 1 when the receiving database has the record, 0 when not, -1 after a failure.
    int isPresent(const TLMMergeKey &key) { return TLMMergeIsInUse({&present}, kind, key); }
    // Call only for an absent record, since the copy is a plain INSERT. When the incoming database
    // has no such record the copy inserts no row and still succeeds, so the tombstone goes all the
    // same. Both steps rely on the caller's savepoint to be undone together.
    bool restore(const TLMMergeKey &key)
    {
        return TLMMergeStepKey(copy, kind, key) && TLMMergeStepKey(deleteTombstone, kind, key);
    }
};

// Restores each tombstoned, absent record that `isUsed` finds in use; `afterRestore` follows
// each restored record (the ancestors of a category).
bool restoreKind(TLMMergeRun &run, TLMMergeKind which, const std::function<int(const TLMMergeKey &)> &isUsed,
                 const std::function<bool(const TLMMergeKey &)> &afterRestore = nullptr)
{
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(which);
    Restorer restorer(kind);
    Keys tombstones;
    if (!restorer.prepare(run.database()) || !readTombstones(run, kind, tombstones))
        return false;
    return run.transaction([&] {
        for (const TLMMergeKey &key : tombstones) {
            const int present = restorer.isPresent(key);
            if (present < 0)
                return false;
            // A present record keeps its tombstone untouched here. This also passes over a
            // category that came back earlier in the loop as the ancestor of another.
            if (present == 1)
                continue;
            const int used = isUsed(key);
            if (used < 0)
                return false;
            // An unused record stays deleted and keeps its tombstone. An empty `afterRestore`
            // counts as success, and a failure in it rolls back the whole kind.
            if (used == 1 && (!restorer.restore(key) || (afterRestore && !afterRestore(key))))
                return false;
        }
        return true;
    });
}

bool restoreTypes(TLMMergeRun &run)
{
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(TLMMergeKind::types);
    // Without a row in removedtypes there is nothing to test, so the index is not built for it.
    if (!run.makeIndexIfUsed(TLMMergeEntriesTypeIndexName, TLMMergeEntriesTypeIndexSQL,
                             "SELECT 1 FROM removedtypes LIMIT 1"))
        return false;
    TLMSQLiteStatement entries, schedules, accounts;
    if (!TLMMergePrepareAll(
            run.database(),
            {{&entries, "SELECT 1 FROM entries WHERE typeCreator=? AND typeNumber=? LIMIT 1"},
             {&schedules, "SELECT 1 FROM schedules WHERE typeCreator=? AND typeNumber=? LIMIT 1"},
             {&accounts, "SELECT 1 FROM accounts WHERE (defaultDepositTypeCreator=? AND "
                         "defaultDepositTypeNumber=?) OR (defaultDebitTypeCreator=? AND "
                         "defaultDebitTypeNumber=?) LIMIT 1"}}))
        return false;
    return restoreKind(run, TLMMergeKind::types, [&](const TLMMergeKey &key) {
        const int used = TLMMergeIsInUse({&entries, &schedules}, kind, key);
        if (used != 0)
            return used;
        // The accounts text has four parameters, the key once for each default type, so it cannot
        // go through TLMMergeIsInUse, which binds the key once. It is asked only when no entry or
        // schedule names the type.
        const int result = accounts.bindUIID(key.idee).bindUIID(key.idee).step();
        accounts.reset();
        return result == SQLITE_ROW ? 1 : result == SQLITE_DONE ? 0 : -1;
    });
}

enum class ParentColumn { parentCreator, parentNumber };

bool restoreCategories(TLMMergeRun &run)
{
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(TLMMergeKind::categories);
    // Only the receiving tombstones are looked at here: without one, no entry is asked for its category.
    if (!run.makeIndexIfUsed("entriesCategoryIdee",
                             "CREATE INDEX entriesCategoryIdee on entries(categoryCreator,categoryNumber)",
                             "SELECT 1 FROM removedcategories LIMIT 1", true))
        return false;
    TLMMergeCategoryUseTests used;
    TLMSQLiteStatement incomingParent;
    if (!used.prepare(run.database()) ||
        !incomingParent.prepare(
            run.database(),
            "SELECT parentCreator,parentNumber FROM syncDatabase.categories WHERE creator=? AND number=?"))
        return false;
    // A second Restorer, because the one inside restoreKind is out of the callback's reach; it
    // runs within that function's savepoint.
    Restorer ancestors(kind);
    if (!ancestors.prepare(run.database()))
        return false;
    // Up the ancestors as the incoming database has them, until one the receiving database holds.
    // Each one restored is held from then on, so a loop of parents ends the walk too.
    auto restoreAncestors = [&](const TLMMergeKey &key) {
        // Suppose Rent was restored, its incoming parent is Home and Home's is Expenses, and the
        // receiving database holds only Expenses. The first round restores Home, the second finds
        // Expenses present and stops.
        QVUIID current = key.idee;
        for (;;) {
            const int found = incomingParent.bindUIID(current).step();
            if (found != SQLITE_ROW) {
                incomingParent.reset();
                // The incoming database has no row for this category, so nothing is known above it
                // and the walk ends well; other results are failures.
                return found == SQLITE_DONE;
            }
            const QVUIID parent =
                TLMSQLiteRow<ParentColumn>(incomingParent).uiid(ParentColumn::parentCreator);
            // The parent is copied out first, as the reset ends the row; the statement is then
            // free for the next round.
            incomingParent.reset();
            if (parent.creator == QVUIIDNullCreator)
                return true;
            const TLMMergeKey parentKey{parent, QString()};
            const int present = ancestors.isPresent(parentKey);
            // Present (1) ends the walk with success, a failed test (-1) ends it with false; only
            // 0 goes on to restore.
            if (present != 0)
                return present == 1;
            // An ancestor is restored for its child's sake, with no use test of its own and
            // whether or not it had a tombstone.
            if (!ancestors.restore(parentKey))
                return false;
            current = parent;
        }
    };
    const bool restored = restoreKind(
        run, TLMMergeKind::categories, [&](const TLMMergeKey &key) { return used.isInUse(key); },
        restoreAncestors);
    if (restored)
        QVLog(QStringLiteral("Categories"));
    return restored;
}

// For kinds where one query answers the use question; its parameters must match the kind's key,
// one code or a creator and number.
bool restoreByOneUseTest(TLMMergeRun &run, TLMMergeKind which, const char *useSQL)
{
    TLMSQLiteStatement used;
    if (!used.prepare(run.database(), useSQL))
        return false;
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(which);
    return restoreKind(run, which,
                       [&](const TLMMergeKey &key) { return TLMMergeIsInUse({&used}, kind, key); });
}

} // namespace

// Each kind commits its own savepoint, so a later failure does not undo the kinds restored before
// it here.
bool TLMMergeRestoreReferencedRecords(TLMMergeRun &run)
{
    if (!restoreTypes(run))
        return false;
    QVLog(QStringLiteral("Types"));
    return restoreCategories(run) &&
           restoreByOneUseTest(run, TLMMergeKind::currencies,
                               "SELECT 1 FROM accounts WHERE currency=? LIMIT 1") &&
           restoreByOneUseTest(
               run, TLMMergeKind::checkAddresses,
               "SELECT 1 FROM entries WHERE checkAddressCreator=? AND checkAddressNumber=? LIMIT 1");
}
