/*
 * Deletes from the receiving database the records on the run's removed lists, one kind at a time.
 * Accounts, entries and schedules go first, so that the use tests for types, categories,
 * currencies and check addresses see only the rows that remain. The lists are edited in place: a
 * record still in use comes off the run's own decision list, not off a copy. The steps open
 * savepoints of their own, and the first failure ends the phase with false without undoing the
 * steps already finished.
 */
#include "sync/TLMMergeRemovals.h"

#include "foundation/diagnostics/QVLog.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sync/TLMMergeAccountRemoval.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

using Keys = std::vector<TLMMergeKey>;

const TLMMergeKindDescription &describe(TLMMergeKind kind)
{
    return TLMMergeKindDescriptionOf(kind);
}

// Deletes each key's rows with the statements, in one transaction.
bool deleteAll(TLMMergeRun &run, TLMMergeKind which, const Keys &keys, const std::vector<const char *> &texts)
{
    // Every text is prepared before the savepoint opens, so one that does not compile fails the
    // call before any row is deleted. With an empty key list nothing is stepped.
    std::vector<std::unique_ptr<TLMSQLiteStatement>> statements;
    for (const char *sql : texts) {
        statements.push_back(std::make_unique<TLMSQLiteStatement>());
        if (!statements.back()->prepare(run.database(), sql))
            return false;
    }
    return run.transaction([&] {
        for (const TLMMergeKey &key : keys) {
            // A key goes through all the statements before the next key starts: entry 1:7 loses
            // its row in entries, then its rows in splitlineitems.
            for (const auto &statement : statements) {
                if (!TLMMergeStepKey(*statement, describe(which), key))
                    return false;
            }
        }
        return true;
    });
}

// Takes the keys that any of the use tests finds off the list.
bool keepUsed(TLMMergeRun &run, TLMMergeKind which, Keys &keys, std::initializer_list<const char *> tests)
{
    // `owned` keeps the statements alive, while `statements` holds the plain pointers
    // TLMMergeIsInUse takes; both must last until the loop over the keys ends.
    std::vector<std::unique_ptr<TLMSQLiteStatement>> owned;
    std::vector<TLMSQLiteStatement *> statements;
    for (const char *sql : tests) {
        statements.push_back(owned.emplace_back(std::make_unique<TLMSQLiteStatement>()).get());
        if (!statements.back()->prepare(run.database(), sql))
            return false;
    }
    // The list is replaced only after every key was tested, so a failed test leaves it as it was.
    Keys unused;
    for (const TLMMergeKey &key : keys) {
        const int used = TLMMergeIsInUse(statements, describe(which), key);
        if (used < 0)
            return false;
        if (used == 0)
            unused.push_back(key);
    }
    keys = std::move(unused);
    return true;
}

enum class ParentColumn { parentCreator, parentNumber };

// Takes every category in use, and each of its ancestors, off the list.
bool keepUsedCategories(TLMMergeRun &run, Keys &keys)
{
    TLMMergeCategoryUseTests used;
    TLMSQLiteStatement parent;
    if (!used.prepare(run.database()) ||
        !parent.prepare(run.database(),
                        "SELECT parentCreator,parentNumber FROM categories WHERE creator=? AND number=?"))
        return false;
    // Holds the used categories and all ancestors met, whether or not they are on the removed
    // list; the final erase only looks at those that are.
    QList<QVUIID> kept;
    auto isKept = [&](const QVUIID &idee) { return std::find(kept.begin(), kept.end(), idee) != kept.end(); };
    for (const TLMMergeKey &key : keys) {
        const int inUse = used.isInUse(key);
        if (inUse < 0)
            return false;
        // A key already kept was reached as an ancestor of an earlier one, and that walk went on
        // to its own ancestors too.
        if (inUse == 0 || isKept(key.idee))
            continue;
        // With Rent under Home under Expenses and only Rent in use, the walk adds Rent, Home and
        // Expenses, so none of the three is deleted.
        kept.append(key.idee);
        // Up the ancestors as the receiving database has them; a category already met ends the
        // walk, so that a loop of parents cannot keep it going.
        QVUIID current = key.idee;
        for (;;) {
            const int found = parent.bindUIID(current).step();
            // No row means the receiving database lacks this category, which ends the walk
            // normally; any other result is a failure.
            if (found != SQLITE_ROW) {
                parent.reset();
                if (found != SQLITE_DONE)
                    return false;
                break;
            }
            const QVUIID up = TLMSQLiteRow<ParentColumn>(parent).uiid(ParentColumn::parentCreator);
            // The reset comes after the parent was read, since it ends the current row, and before
            // the next bind, which SQLite refuses on a statement still stepped.
            parent.reset();
            if (up.creator == QVUIIDNullCreator || isKept(up))
                break;
            kept.append(up);
            current = up;
        }
    }
    // Erased only at the end, because an unused ancestor may stand on the list ahead of the used
    // child that saves it.
    std::erase_if(keys, [&](const TLMMergeKey &key) { return isKept(key.idee); });
    return true;
}

// Each account has a savepoint of its own in TLMMergeRemoveAccount, so a failure at the third
// leaves the first two removed.
bool removeAccounts(TLMMergeRun &run)
{
    for (const TLMMergeKey &key : run.decisions().of(TLMMergeKind::accounts).removedKeys) {
        if (!TLMMergeRemoveAccount(run.database(), key.idee))
            return false;
    }
    return true;
}

// Unlike the accounts, all smart folders share one savepoint: a failure at any of them brings back
// those removed before it.
bool removeSmartFolders(TLMMergeRun &run)
{
    return run.transaction([&] {
        for (const TLMMergeKey &key : run.decisions().of(TLMMergeKind::smartFolders).removedKeys) {
            if (!TLMFilter::removeFilterIdee(key.idee, run.database(), 0))
                return false;
        }
        return true;
    });
}

} // namespace

bool TLMMergeRemoveRemovedRecords(TLMMergeRun &run)
{
    TLMMergeDecisions &decisions = run.decisions();
    // Returns a reference, so what keepUsed takes off a list is also gone for the deleteAll that
    // follows.
    auto removed = [&](TLMMergeKind kind) -> Keys & { return decisions.of(kind).removedKeys; };
    if (!removeAccounts(run))
        return false;

    struct LoggedRemoval
    {
        TLMMergeKind kind;
        const char *began;
        const char *finished;
        std::vector<const char *> deletes;
    };
    // Each record's split lines go with it in the same savepoint. The schedule's lines name it in
    // columns called entryCreator and entryNumber, so one key binds to both deletes.
    const LoggedRemoval loggedRemovals[] = {
        {TLMMergeKind::entries,
         "Removing Entries",
         "Finished removing Entries",
         {"DELETE FROM entries WHERE creator=? AND number=?",
          "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?"}},
        {TLMMergeKind::schedules,
         "Removing Schedules",
         "Finished removing Schedules",
         {"DELETE FROM schedules WHERE creator=? AND number=?",
          "DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?"}},
        {TLMMergeKind::summaries,
         "Began removing Summaries",
         "Finished removing Summaries",
         {"DELETE FROM summaries WHERE creator=? AND number=?"}},
    };
    for (const LoggedRemoval &removal : loggedRemovals) {
        QVLog(QString::fromLatin1(removal.began));
        if (!deleteAll(run, removal.kind, removed(removal.kind), removal.deletes))
            return false;
        QVLog(QString::fromLatin1(removal.finished));
    }

    QVLog(QStringLiteral("Began removing Types"));
    // The index serves the use test on entries below, so it is built only when there is a type to
    // test.
    if (!removed(TLMMergeKind::types).empty() &&
        !run.makeIndex(TLMMergeEntriesTypeIndexName, TLMMergeEntriesTypeIndexSQL))
        return false;
    // The two account defaults are separate tests because TLMMergeIsInUse binds the key once per
    // statement; a single text with both pairs would need it twice.
    if (!keepUsed(
            run, TLMMergeKind::types, removed(TLMMergeKind::types),
            {"SELECT 1 FROM entries WHERE typeCreator=? AND typeNumber=? LIMIT 1",
             "SELECT 1 FROM schedules WHERE typeCreator=? AND typeNumber=? LIMIT 1",
             "SELECT 1 FROM accounts WHERE defaultDepositTypeCreator=? AND defaultDepositTypeNumber=? LIMIT "
             "1",
             "SELECT 1 FROM accounts WHERE defaultDebitTypeCreator=? AND defaultDebitTypeNumber=? LIMIT 1"}))
        return false;
    QVLog(QStringLiteral("Finished removing Types"));
    if (!deleteAll(run, TLMMergeKind::types, removed(TLMMergeKind::types),
                   {"DELETE FROM types WHERE creator=? AND number=?"}))
        return false;

    if (!keepUsedCategories(run, removed(TLMMergeKind::categories)) ||
        !deleteAll(run, TLMMergeKind::categories, removed(TLMMergeKind::categories),
                   {"DELETE FROM categories WHERE creator=? AND number=?"}))
        return false;

    // A currency is keyed by its code, so these texts have one parameter, bound as text.
    if (!keepUsed(run, TLMMergeKind::currencies, removed(TLMMergeKind::currencies),
                  {"SELECT 1 FROM accounts WHERE currency=? LIMIT 1"}) ||
        !deleteAll(run, TLMMergeKind::currencies, removed(TLMMergeKind::currencies),
                   {"DELETE FROM currencies WHERE code=?"}))
        return false;

    if (!deleteAll(run, TLMMergeKind::folders, removed(TLMMergeKind::folders),
                   {"DELETE FROM folders WHERE creator=? AND number=?"}))
        return false;

    if (!removeSmartFolders(run))
        return false;

    return keepUsed(run, TLMMergeKind::checkAddresses, removed(TLMMergeKind::checkAddresses),
                    {"SELECT 1 FROM entries WHERE checkAddressCreator=? AND checkAddressNumber=? LIMIT 1"}) &&
           deleteAll(run, TLMMergeKind::checkAddresses, removed(TLMMergeKind::checkAddresses),
                     {"DELETE FROM checkaddresses WHERE creator=? AND number=?"});
}
