#include "sync/TLMMergeClassification.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"

#include <sqlite3.h>

namespace {

// The columns of an incoming row or tombstone: its key, then its date, then (rows of kinds with
// an owner) its account.
enum class IncomingColumn { creator, number, date, accountCreator, accountNumber };
enum class IncomingCodeColumn { code, date };
enum class DateColumn { date };

struct IncomingRecord
{
    TLMMergeKey key;
    double date = 0;
    QVUIID account;
};

IncomingRecord readIncoming(sqlite3_stmt *statement, const TLMMergeKindDescription &kind, bool withOwner)
{
    IncomingRecord record;
    if (kind.keyedByCode) {
        const TLMSQLiteRow<IncomingCodeColumn> row(statement);
        record.key.code = row.text(IncomingCodeColumn::code);
        record.date = row.real(IncomingCodeColumn::date);
        return record;
    }
    const TLMSQLiteRow<IncomingColumn> row(statement);
    record.key.idee = row.uiid(IncomingColumn::creator);
    record.date = row.real(IncomingColumn::date);
    if (withOwner)
        record.account = row.uiid(IncomingColumn::accountCreator);
    return record;
}

// Looks a key up with a statement that selects one date: SQLITE_ROW with `date` set, SQLITE_DONE,
// or a reported failure. The statement is reset.
int lookUpDate(TLMSQLiteStatement &lookup, const TLMMergeKindDescription &kind, const TLMMergeKey &key,
               double &date)
{
    const int result = TLMMergeBindKey(lookup, kind, key).step();
    if (result == SQLITE_ROW)
        date = TLMSQLiteRow<DateColumn>(lookup).real(DateColumn::date);
    lookup.reset();
    return result;
}

bool classifyRows(TLMMergeRun &run, const TLMMergeKindDescription &kind, int &scanned)
{
    sqlite3 *database = run.database();
    const char *scanFormat = kind.keyedByCode ? "SELECT code,modifiedDate FROM syncDatabase.%T"
                             : kind.hasOwnerAccount
                                 ? "SELECT creator,number,modifiedDate,accountCreator,"
                                   "accountNumber FROM syncDatabase.%T"
                                 : "SELECT creator,number,modifiedDate FROM syncDatabase.%T";
    const QByteArray scanSQL = TLMMergeKindSQL(kind, scanFormat);
    const QByteArray rowSQL = TLMMergeKindSQL(kind, "SELECT modifiedDate FROM %T WHERE %K");
    const QByteArray tombstoneSQL = TLMMergeKindSQL(kind, "SELECT removedDate FROM %R WHERE %K");
    const QByteArray deleteTombstoneSQL = TLMMergeKindSQL(kind, "DELETE FROM %R WHERE %K");
    TLMSQLiteStatement scan, row, tombstone, deleteTombstone, owner;
    if (!TLMMergePrepareAll(database,
                            {{&scan, scanSQL.constData()},
                             {&row, rowSQL.constData()},
                             {&tombstone, tombstoneSQL.constData()},
                             {&deleteTombstone, deleteTombstoneSQL.constData()},
                             {&owner, "SELECT 1 FROM removedaccounts WHERE creator=? AND number=?"}}))
        return false;
    TLMMergeDecisionLists &lists = run.decisions().of(kind.kind);
    int stepped;
    while ((stepped = scan.step()) == SQLITE_ROW) {
        ++scanned;
        const IncomingRecord incoming = readIncoming(scan, kind, kind.hasOwnerAccount);
        double receivingDate = 0;
        const int found = lookUpDate(row, kind, incoming.key, receivingDate);
        if (found == SQLITE_ROW) {
            // Equal dates keep the receiving row.
            if (incoming.date > receivingDate)
                lists.changedKeys.push_back(incoming.key);
            continue;
        }
        if (found != SQLITE_DONE)
            return false;
        double removedDate = 0;
        const int removed = lookUpDate(tombstone, kind, incoming.key, removedDate);
        if (removed == SQLITE_ROW) {
            // A row as new as the removal beats it.
            if (incoming.date >= removedDate) {
                lists.changedKeys.push_back(incoming.key);
                if (!TLMMergeStepKey(deleteTombstone, kind, incoming.key))
                    return false;
            }
            continue;
        }
        if (removed != SQLITE_DONE)
            return false;
        if (kind.hasOwnerAccount) {
            const int ownerRemoved = owner.bindUIID(incoming.account).step();
            owner.reset();
            if (ownerRemoved == SQLITE_ROW)
                continue;
            if (ownerRemoved != SQLITE_DONE)
                return false;
        }
        lists.newKeys.push_back(incoming.key);
    }
    return stepped == SQLITE_DONE;
}

} // namespace

bool TLMMergeClassifyRows(TLMMergeRun &run, TLMMergeKind which)
{
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(which);
    int scanned = 0;
    if (which != TLMMergeKind::entries)
        return classifyRows(run, kind, scanned);
    // The largest kind: one transaction, and an index that answers each lookup with its date.
    return run.transaction([&] {
        if (!run.makeIndex(
                "modifiedDateEntriesIdee",
                "CREATE INDEX IF NOT EXISTS modifiedDateEntriesIdee on entries(creator,number,modifiedDate)"))
            return false;
        if (!classifyRows(run, kind, scanned))
            return false;
        QVLog(QStringLiteral("Number of Entries to sync:  %i"), scanned);
        return run.dropMadeIndex("modifiedDateEntriesIdee");
    });
}

bool TLMMergeClassifyTombstones(TLMMergeRun &run, TLMMergeKind which)
{
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(which);
    const QByteArray scanSQL =
        TLMMergeKindSQL(kind, kind.keyedByCode ? "SELECT code,removedDate FROM syncDatabase.%R"
                                               : "SELECT creator,number,removedDate FROM syncDatabase.%R");
    const QByteArray rowSQL = TLMMergeKindSQL(kind, "SELECT modifiedDate FROM %T WHERE %K");
    TLMSQLiteStatement scan, row;
    if (!TLMMergePrepareAll(run.database(), {{&scan, scanSQL.constData()}, {&row, rowSQL.constData()}}))
        return false;
    TLMMergeDecisionLists &lists = run.decisions().of(which);
    int scanned = 0;
    int stepped;
    while ((stepped = scan.step()) == SQLITE_ROW) {
        ++scanned;
        const IncomingRecord incoming = readIncoming(scan, kind, false);
        double receivingDate = 0;
        const int found = lookUpDate(row, kind, incoming.key, receivingDate);
        // An equal date keeps the row; the tombstone itself is merged with the others later.
        if (found == SQLITE_ROW && receivingDate < incoming.date)
            lists.removedKeys.push_back(incoming.key);
        else if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
    }
    if (which == TLMMergeKind::entries)
        QVLog(QStringLiteral("Removed Entries:  %i"), scanned);
    return stepped == SQLITE_DONE;
}
