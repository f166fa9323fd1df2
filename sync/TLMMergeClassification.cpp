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

// The receiving date that a scan found beside an incoming row: false when the receiving database
// has no such row. A found row without a date reads as 0, as a lookup of it would.
bool readFoundDate(sqlite3_stmt *scan, int column, double &date)
{
    if (sqlite3_column_type(scan, column) == SQLITE_NULL)
        return false;
    date = sqlite3_column_double(scan, column);
    return true;
}

// One scan of the incoming rows (or tombstones) of a kind, each beside the modification date of the
// receiving row of its key (NULL when there is none), found through the receiving identifier index
// in the same statement rather than by one bound lookup per row.
QByteArray scanWithReceivingDateSQL(const TLMMergeKindDescription &kind, const char *incomingTable,
                                    bool withOwner)
{
    QByteArray sql = kind.keyedByCode ? "SELECT i.code,i.%D"
                     : withOwner      ? "SELECT i.creator,i.number,i.%D,i.accountCreator,"
                                        "i.accountNumber"
                                      : "SELECT i.creator,i.number,i.%D";
    sql += kind.keyedByCode ? ",(SELECT ifnull(modifiedDate,0.0) FROM %T WHERE code=i.code)"
                            : ",(SELECT ifnull(modifiedDate,0.0) FROM %T WHERE creator=i.creator AND "
                              "number=i.number)";
    sql += " FROM syncDatabase.";
    sql += incomingTable;
    sql += " AS i";
    return TLMMergeKindSQL(kind, sql.constData());
}

// The column of a scan that holds the receiving date: after the key, the date and the owner.
int receivingDateColumn(const TLMMergeKindDescription &kind, bool withOwner)
{
    return kind.keyedByCode ? 2 : withOwner ? 5 : 3;
}

bool classifyRows(TLMMergeRun &run, const TLMMergeKindDescription &kind, int &scanned)
{
    sqlite3 *database = run.database();
    const QByteArray scanSQL =
        scanWithReceivingDateSQL(kind, "%T", kind.hasOwnerAccount).replace("%D", "modifiedDate");
    const QByteArray tombstoneSQL = TLMMergeKindSQL(kind, "SELECT removedDate FROM %R WHERE %K");
    const QByteArray deleteTombstoneSQL = TLMMergeKindSQL(kind, "DELETE FROM %R WHERE %K");
    TLMSQLiteStatement scan, tombstone, deleteTombstone, owner;
    if (!TLMMergePrepareAll(database,
                            {{&scan, scanSQL.constData()},
                             {&tombstone, tombstoneSQL.constData()},
                             {&deleteTombstone, deleteTombstoneSQL.constData()},
                             {&owner, "SELECT 1 FROM removedaccounts WHERE creator=? AND number=?"}}))
        return false;
    TLMMergeDecisionLists &lists = run.decisions().of(kind.kind);
    const int dateColumn = receivingDateColumn(kind, kind.hasOwnerAccount);
    int stepped;
    while ((stepped = scan.step()) == SQLITE_ROW) {
        ++scanned;
        const IncomingRecord incoming = readIncoming(scan, kind, kind.hasOwnerAccount);
        double receivingDate = 0;
        if (readFoundDate(scan, dateColumn, receivingDate)) {
            // Equal dates keep the receiving row.
            if (incoming.date > receivingDate)
                lists.changedKeys.push_back(incoming.key);
            continue;
        }
        // Rows the receiving database lacks are few: their tombstone and owner are looked up one
        // by one, and a losing tombstone goes at once, before the next row is looked at.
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
    const QByteArray scanSQL = scanWithReceivingDateSQL(kind, "%R", false).replace("%D", "removedDate");
    TLMSQLiteStatement scan;
    if (!scan.prepare(run.database(), scanSQL.constData()))
        return false;
    TLMMergeDecisionLists &lists = run.decisions().of(which);
    const int dateColumn = receivingDateColumn(kind, false);
    int scanned = 0;
    int stepped;
    while ((stepped = scan.step()) == SQLITE_ROW) {
        ++scanned;
        const IncomingRecord incoming = readIncoming(scan, kind, false);
        double receivingDate = 0;
        // An equal date keeps the row; the tombstone itself is merged with the others later.
        if (readFoundDate(scan, dateColumn, receivingDate) && receivingDate < incoming.date)
            lists.removedKeys.push_back(incoming.key);
    }
    if (which == TLMMergeKind::entries)
        QVLog(QStringLiteral("Removed Entries:  %i"), scanned);
    return stepped == SQLITE_DONE;
}
