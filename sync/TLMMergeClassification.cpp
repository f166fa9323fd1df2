#include "sync/TLMMergeClassification.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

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

// One scan of the incoming rows (or tombstones, `incomingTable` "%R") of a kind. With
// `receivingDate`, each row comes beside the modification date of the receiving row of its key
// (NULL when there is none), found through the receiving identifier index in the same statement
// rather than by one bound lookup per row.
QByteArray incomingScanSQL(const TLMMergeKindDescription &kind, const char *incomingTable, bool withOwner,
                           bool receivingDate)
{
    const bool isRow = QByteArray(incomingTable) == "%T";
    QByteArray sql = kind.keyedByCode ? "SELECT i.code,i.%D"
                     : withOwner      ? "SELECT i.creator,i.number,i.%D,i.accountCreator,"
                                        "i.accountNumber"
                                      : "SELECT i.creator,i.number,i.%D";
    if (receivingDate)
        sql += kind.keyedByCode ? ",(SELECT ifnull(modifiedDate,0.0) FROM %T WHERE code=i.code)"
                                : ",(SELECT ifnull(modifiedDate,0.0) FROM %T WHERE creator=i.creator AND "
                                  "number=i.number)";
    sql += " FROM syncDatabase.";
    sql += incomingTable;
    sql += " AS i";
    return TLMMergeKindSQL(kind, sql.constData()).replace("%D", isRow ? "modifiedDate" : "removedDate");
}

quint64 identifierKey(const QVUIID &idee)
{
    return (quint64(quint32(idee.creator)) << 32) | quint32(idee.number);
}

// Where the receiving date of an incoming row comes from: a column of the scan, or (entries) a
// table of every receiving row's date read in one pass beforehand, which spares the largest kind
// a look-up in an index per row and the building of that index.
class ReceivingDates
{
public:
    // The column of a scan that holds the receiving date: after the key, the date and the owner.
    static ReceivingDates inScan(const TLMMergeKindDescription &kind, bool withOwner)
    {
        ReceivingDates dates;
        dates.m_column = kind.keyedByCode ? 2 : withOwner ? 5 : 3;
        return dates;
    }

    // Of two receiving rows of one identifier the one with the lower date counts (a row without a
    // date first, then numbers, then text), as a look-up through an index on identifier and date
    // finds it. The dates are kept in one sorted array rather than a node per row: a hundred
    // thousand small blocks freed at once leave the memory to later steps in pieces, and they
    // pay for it in every block they ask for.
    [[nodiscard]] bool readTable(sqlite3 *database, const TLMMergeKindDescription &kind)
    {
        TLMSQLiteStatement scan;
        const QByteArray sql = TLMMergeKindSQL(kind, "SELECT creator,number,modifiedDate FROM %T");
        if (!scan.prepare(database, sql.constData()))
            return false;
        int result;
        while ((result = scan.step()) == SQLITE_ROW) {
            const TLMSQLiteRow<IncomingColumn> row(scan);
            m_table.push_back({identifierKey(row.uiid(IncomingColumn::creator)),
                               Date{rankOf(sqlite3_column_type(scan, 2)), row.real(IncomingColumn::date)}});
        }
        std::sort(m_table.begin(), m_table.end());
        // Sorted by date within an identifier: the first of each keeps the lowest.
        m_table.erase(
            std::unique(m_table.begin(), m_table.end(),
                        [](const KeyedDate &left, const KeyedDate &right) { return left.key == right.key; }),
            m_table.end());
        return result == SQLITE_DONE;
    }

    bool inScan() const { return m_column >= 0; }

    // false when the receiving database has no row of the key.
    bool find(sqlite3_stmt *scan, const TLMMergeKey &key, double &date) const
    {
        if (m_column >= 0) {
            if (sqlite3_column_type(scan, m_column) == SQLITE_NULL)
                return false;
            // A found row without a date reads as 0, as a look-up of it would.
            date = sqlite3_column_double(scan, m_column);
            return true;
        }
        const quint64 wanted = identifierKey(key.idee);
        const auto found = std::lower_bound(m_table.begin(), m_table.end(), wanted,
                                            [](const KeyedDate &row, quint64 k) { return row.key < k; });
        if (found == m_table.end() || found->key != wanted)
            return false;
        date = found->date.value;
        return true;
    }

private:
    struct Date
    {
        int rank;
        double value;
        bool operator<(const Date &other) const
        {
            return rank != other.rank ? rank < other.rank : value < other.value;
        }
    };
    static int rankOf(int type)
    {
        return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1;
    }

    struct KeyedDate
    {
        quint64 key;
        Date date;
        bool operator<(const KeyedDate &other) const
        {
            return key != other.key ? key < other.key : date < other.date;
        }
    };

    int m_column = -1;
    std::vector<KeyedDate> m_table;
};

bool classifyRows(TLMMergeRun &run, const TLMMergeKindDescription &kind, const ReceivingDates &dates,
                  int &scanned)
{
    sqlite3 *database = run.database();
    const QByteArray scanSQL = incomingScanSQL(kind, "%T", kind.hasOwnerAccount, dates.inScan());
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
    int stepped;
    while ((stepped = scan.step()) == SQLITE_ROW) {
        ++scanned;
        const IncomingRecord incoming = readIncoming(scan, kind, kind.hasOwnerAccount);
        double receivingDate = 0;
        if (dates.find(scan, incoming.key, receivingDate)) {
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
        return classifyRows(run, kind, ReceivingDates::inScan(kind, kind.hasOwnerAccount), scanned);
    // The largest kind: one transaction, and the receiving dates read whole first.
    return run.transaction([&] {
        ReceivingDates dates;
        if (!dates.readTable(run.database(), kind) || !classifyRows(run, kind, dates, scanned))
            return false;
        QVLog(QStringLiteral("Number of Entries to sync:  %i"), scanned);
        return true;
    });
}

bool TLMMergeClassifyTombstones(TLMMergeRun &run, TLMMergeKind which)
{
    const TLMMergeKindDescription &kind = TLMMergeKindDescriptionOf(which);
    const QByteArray scanSQL = incomingScanSQL(kind, "%R", false, true);
    TLMSQLiteStatement scan;
    if (!scan.prepare(run.database(), scanSQL.constData()))
        return false;
    TLMMergeDecisionLists &lists = run.decisions().of(which);
    const ReceivingDates dates = ReceivingDates::inScan(kind, false);
    int scanned = 0;
    int stepped;
    while ((stepped = scan.step()) == SQLITE_ROW) {
        ++scanned;
        const IncomingRecord incoming = readIncoming(scan, kind, false);
        double receivingDate = 0;
        // An equal date keeps the row; the tombstone itself is merged with the others later.
        if (dates.find(scan, incoming.key, receivingDate) && receivingDate < incoming.date)
            lists.removedKeys.push_back(incoming.key);
    }
    if (which == TLMMergeKind::entries)
        QVLog(QStringLiteral("Removed Entries:  %i"), scanned);
    return stepped == SQLITE_DONE;
}
