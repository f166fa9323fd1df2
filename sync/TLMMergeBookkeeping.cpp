/*
 * Brings over what is left once the records themselves are merged, one phase after another on the
 * run's connection, where a plain table name means the receiving file and the prefix syncDatabase
 * the incoming one. Tombstones, committed occurrences and the document record go through prepared
 * statements inside the run's transactions. Modifications and account preferences are instead
 * copied whole and then thinned out by SQL. A statement of these last two that fails can have both
 * files repaired and the run's connection replaced. The first phase that answers false ends the
 * chain.
 */
#include "sync/TLMMergeBookkeeping.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3Repair.h"
#include "sync/TLMMergeConnection.h"
#include "sync/TLMMergeKinds.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"
#include "sync/TLMSyncPairSecrets.h"

#include <QElapsedTimer>

#include <sqlite3.h>

namespace {

// The SQL texts here spell this name out themselves, so the constant and those texts have to
// change together.
constexpr const char *attachName = "syncDatabase";

// The statements of one kind's tombstone merge.
struct TombstoneStatements
{
    TLMSQLiteStatement incoming, receivingRow, receivingTombstone, update, insert;

    bool prepare(sqlite3 *database, const TLMMergeKindDescription &kind)
    {
        // The key's width decides where the date stands in the incoming rows: column 1 after a
        // code, column 2 after creator and number. mergeTombstones reads by these positions.
        const QByteArray keyColumns = kind.keyedByCode ? "code" : "creator,number";
        const QByteArray incomingSQL =
            "SELECT " + keyColumns + ",removedDate FROM syncDatabase." + QByteArray(kind.removedTable);
        const QByteArray rowSQL = TLMMergeKindSQL(kind, "SELECT 1 FROM %T WHERE %K");
        const QByteArray tombstoneSQL = TLMMergeKindSQL(kind, "SELECT removedDate FROM %R WHERE %K");
        const QByteArray updateSQL = TLMMergeKindSQL(kind, "UPDATE %R SET removedDate=? WHERE %K");
        // The placeholders take the key first and the date last, two values for a code and three
        // for creator and number. The update above is the other way round, since its SET comes
        // before its WHERE.
        const QByteArray insertSQL =
            TLMMergeKindSQL(kind, "INSERT INTO %R (") + keyColumns +
            (kind.keyedByCode ? ",removedDate) VALUES (?,?)" : ",removedDate) VALUES (?,?,?)");
        return TLMMergePrepareAll(database, {{&incoming, incomingSQL.constData()},
                                             {&receivingRow, rowSQL.constData()},
                                             {&receivingTombstone, tombstoneSQL.constData()},
                                             {&update, updateSQL.constData()},
                                             {&insert, insertSQL.constData()}});
    }
};

// A tombstone is a key and its removal date, read and written as a double so that it keeps its
// exact date.
bool mergeTombstones(TLMMergeRun &run, const TLMMergeKindDescription &kind)
{
    // Each kind has a transaction of its own. The statements are local to its body, so they are
    // destroyed before the transaction learns the answer.
    return run.transaction([&] {
        TombstoneStatements statements;
        if (!statements.prepare(run.database(), kind))
            return false;
        int result;
        while ((result = statements.incoming.step()) == SQLITE_ROW) {
            TLMMergeKey key;
            int column = 0;
            if (kind.keyedByCode)
                key.code = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statements.incoming, column++)));
            else {
                key.idee = QVUIIDMake(sqlite3_column_int(statements.incoming, 0),
                                      sqlite3_column_int(statements.incoming, 1));
                column = 2;
            }
            const double removedDate = sqlite3_column_double(statements.incoming, column);

            // A negative answer is a failure, and 1 means that the receiving database still holds
            // the row. Such a row was not removed here, so its incoming tombstone is passed over.
            const int inUse = TLMMergeIsInUse({&statements.receivingRow}, kind, key);
            if (inUse < 0)
                return false;
            if (inUse == 1)
                continue;
            const int tombstone = TLMMergeBindKey(statements.receivingTombstone, kind, key).step();
            // The date has to be read before the reset, which gives up the current row. The step's
            // result stays in `tombstone` for the branches below.
            const double receivingDate =
                tombstone == SQLITE_ROW ? sqlite3_column_double(statements.receivingTombstone, 0) : 0;
            statements.receivingTombstone.reset();
            if (tombstone == SQLITE_ROW) {
                // Only a strictly later date is written: with 100.5 recorded here, an incoming
                // 100.75 replaces it, while 100.5 or 99 changes nothing. The date is bound before
                // the key, in the order of the update's placeholders.
                if (removedDate > receivingDate &&
                    !TLMMergeStepKey(statements.update.bindDouble(removedDate), kind, key))
                    return false;
            } else if (tombstone != SQLITE_DONE) {
                return false;
            } else {
                // The lookup for a later row sees this insert, so a key that occurs twice in the
                // incoming table gets one tombstone with the later of its dates.
                const bool inserted =
                    TLMMergeBindKey(statements.insert, kind, key).bindDouble(removedDate).stepDone();
                statements.insert.reset();
                if (!inserted)
                    return false;
            }
        }
        // Any code other than SQLITE_DONE means that the scan broke off, and the kind counts as
        // failed even if some of its tombstones were written.
        return result == SQLITE_DONE;
    });
}

bool mergeAllTombstones(TLMMergeRun &run)
{
    QVLog(QStringLiteral("Merge removed data"));
    // The loop passes over kinds keyed by code, and currencies get their own call after it.
    // Another kind keyed by code would need such a call too.
    for (const TLMMergeKindDescription &kind : TLMMergeKinds) {
        if (!kind.keyedByCode && !mergeTombstones(run, kind))
            return false;
    }
    return mergeTombstones(run, TLMMergeKindDescriptionOf(TLMMergeKind::currencies));
}

double secondsOf(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e9;
}

// An occurrence is its schedule and committed date; one the receiving database records already
// names the same entry on both sides, since the unification ran before.
bool mergeCommittedOccurrences(TLMMergeRun &run)
{
    QVLog(QStringLiteral("Merge committed data"));
    if (!run.checkpoint())
        return false;
    TLMSQLiteStatement incoming, recorded, insert;
    // The index has exactly the three columns that the lookup compares, so each incoming row costs
    // an index search instead of a scan of the whole table.
    if (!incoming.prepare(run.database(),
                          "SELECT scheduleCreator,scheduleNumber,entryCreator,entryNumber,linkedEntryCreator,"
                          "linkedEntryNumber,committedDate FROM syncDatabase.schedulecommittedentries") ||
        !run.makeIndex("schedulecommittedentriesScheduleIdee2",
                       "CREATE INDEX schedulecommittedentriesScheduleIdee2 on "
                       "schedulecommittedentries(scheduleCreator,scheduleNumber,committedDate)",
                       true) ||
        !TLMMergePrepareAll(run.database(),
                            {{&recorded, "SELECT 1 FROM schedulecommittedentries WHERE scheduleCreator=? AND "
                                         "scheduleNumber=? AND committedDate=? LIMIT 1"},
                             {&insert, "INSERT INTO schedulecommittedentries (scheduleCreator,scheduleNumber,"
                                       "entryCreator,entryNumber,linkedEntryCreator,linkedEntryNumber,"
                                       "committedDate) VALUES (?,?,?,?,?,?,?)"}}))
        return false;
    QVLog(QStringLiteral("Began merging schedulecommittedentries"));
    qint64 scanning = 0, looking = 0, inserting = 0, binding = 0;
    QElapsedTimer timer;
    const bool merged = run.transaction([&] {
        for (;;) {
            timer.start();
            const int row = incoming.step();
            scanning += timer.nsecsElapsed();
            if (row == SQLITE_DONE)
                return true;
            if (row != SQLITE_ROW)
                return false;
            // The values keep the order of the select, which is also that of the insert's
            // placeholders. Positions 0, 1 and 6 are the schedule's creator, its number and the
            // committed date, the key of the lookup. A NULL column reads as 0 and is stored as 0.
            qint64 values[7];
            for (int i = 0; i < 7; ++i)
                values[i] = sqlite3_column_int(incoming, i);
            timer.start();
            recorded.bindInteger(values[0]).bindInteger(values[1]).bindInteger(values[6]);
            binding += timer.nsecsElapsed();
            timer.start();
            // The lookup also finds rows inserted earlier in this loop, so an occurrence listed
            // twice in the incoming file is recorded once. The reset comes before the branches
            // because SQLite refuses new bindings on a statement that is still on a row.
            const int found = recorded.step();
            recorded.reset();
            looking += timer.nsecsElapsed();
            if (found == SQLITE_ROW)
                continue;
            if (found != SQLITE_DONE)
                return false;
            timer.start();
            for (const qint64 value : values)
                insert.bindInteger(value);
            const bool inserted = insert.stepDone();
            insert.reset();
            inserting += timer.nsecsElapsed();
            if (!inserted)
                return false;
        }
    });
    if (!merged)
        return false;
    // The four figures are seconds spent on reading incoming rows, looking them up, inserting, and
    // binding the lookup's key. The time for binding an insert counts under the third.
    QVLog(
        QStringLiteral("Finished merging schedulecommittedentries:  1:  %.4f, 2:  %.4f, 3:  %.4f, 4:  %.4f"),
        secondsOf(scanning), secondsOf(looking), secondsOf(inserting), secondsOf(binding));
    return run.checkpoint();
}

// Only the incoming document itself is recorded, dated today; the documents it was merged with
// before stay its own business. Its row keeps the secret this document shares with it, or the
// next sync of the two would ask for a passcode again.
bool recordSyncedDocument(TLMMergeRun &run)
{
    TLMSQLiteStatement document, remove, insert;
    if (!TLMMergePrepareAll(run.database(),
                            {{&document, "SELECT documentID FROM syncDatabase.general"},
                             {&remove, "DELETE FROM synceddocuments WHERE documentID=?"},
                             {&insert, "INSERT INTO synceddocuments (documentID,syncedDate) VALUES (?,?)"}}))
        return false;
    if (document.step() != SQLITE_ROW) {
        QVLog(QStringLiteral("Sync database has no general row"));
        return false;
    }
    // SQLite owns the blob's memory only until the statement moves on, so the bytes are copied. An
    // empty blob comes back as a null pointer; the fallback makes the ID empty rather than null.
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(document, 0));
    const QByteArray documentID(bytes ? bytes : "", sqlite3_column_bytes(document, 0));
    // The secret has to be read before the delete below, which takes the old row and the secret
    // with it.
    const QByteArray pairSecret = TLMSyncPairSecretForDocument(run.database(), documentID);
    return run.transaction([&] {
        // Delete and insert together replace the row, so a repeated sync leaves one row with the
        // new date. The secret is set last, when the new row exists to take it.
        return remove.bindBlob(documentID).stepDone() &&
               insert.bindBlob(documentID)
                   .bindInteger(QVNSDateAdditions::dateNumber(QVCurrentDate()))
                   .stepDone() &&
               (pairSecret.isEmpty() ||
                TLMSyncSetPairSecretForDocument(run.database(), documentID, pairSecret));
    }) && run.checkpoint();
}

// A statement of the last phase that fails may have met a damaged table, which the files' repair
// mends by letting that one table lose its rows: the connection is closed, the receiving file and
// then the incoming file are repaired, both are opened and attached again, and the statement runs
// once more. Both files are the merge's own scratch copies. The new connection goes without the
// speed settings of the first; any failure ends the merge.
bool retryAfterRepair(TLMMergeRun &run, const char *sql, const char *table)
{
    sqlite3 *database = run.database();
    // Both paths are copied while the connection is open, since SQLite's file names do not outlive
    // it.
    const QString receivingPath = QString::fromUtf8(sqlite3_db_filename(database, "main"));
    const QString incomingPath = QString::fromUtf8(sqlite3_db_filename(database, attachName));
    QVLog(QStringLiteral("Repairing the databases of the merge and trying again:  %s"), sql);
    // Best effort: the repairs that follow need the files closed, and a close that failed is
    // reported by its own error.
    std::ignore = TLMMergeCloseConnection(attachName, database);
    // With the handle cleared, a return from a failed repair or reopening does not leave the run
    // holding a closed connection.
    run.setDatabase(nullptr);
    const QVariantMap options{
        {k_QVsqlite3_DatabaseRepair_OptionalTables, QStringList{QString::fromLatin1(table)}}};
    for (const QString &path : {receivingPath, incomingPath}) {
        if (!QVSQLite3RepairDatabase(path, options).value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool())
            return false;
    }
    sqlite3 *reopened = TLMMergeOpenConnection(receivingPath, incomingPath, attachName);
    if (!reopened)
        return false;
    run.setDatabase(reopened);
    // This is a plain exec and not execOrRepair, so a second failure ends the attempt instead of
    // starting another repair.
    return run.exec(sql);
}

// Only the statement given here is run again, not those before it, so each call has to carry a
// step that can be repeated alone.
bool execOrRepair(TLMMergeRun &run, const char *sql, const char *table)
{
    return run.exec(sql) || retryAfterRepair(run, sql, table);
}

bool mergeModifications(TLMMergeRun &run)
{
    // The copy may leave two rows for a client, one from each file. In the inner select, SQLite
    // takes the rowid from the row that holds the maximum: of dates 10 and 12 for one client, the
    // rowid of 12 is kept and the row of 10 is deleted. Equal dates leave one of the rows.
    return execOrRepair(run,
                        "INSERT INTO modifications (clientID,modifiedDate) SELECT clientID,modifiedDate FROM "
                        "syncDatabase.modifications",
                        "modifications") &&
           execOrRepair(run,
                        "DELETE FROM modifications WHERE rowid not in (SELECT rowid FROM (SELECT "
                        "rowid,max(modifiedDate) from modifications GROUP BY clientID))",
                        "modifications") &&
           run.checkpoint();
}

// Of rows equal in account, machine and date the last inserted (the incoming one) stays; then of
// each account and machine only the newest.
bool mergeAccountPreferences(TLMMergeRun &run)
{
    // Copied rows get higher rowids, which decides ties: with rowid 3 from here and rowid 9 from
    // the incoming file, both dated 50, max(rowid) keeps 9. The last delete then drops a row dated
    // 40 of the same account and machine. It compares dates alone and would keep both rows dated
    // 50, so the ties have to be settled before it.
    return execOrRepair(run,
                        "INSERT INTO accountPreferences (accountCreator,accountNumber,uniqueID,preferences,"
                        "modifiedDate) SELECT accountCreator,accountNumber,uniqueID,preferences,modifiedDate "
                        "FROM syncDatabase.accountPreferences",
                        "accountPreferences") &&
           execOrRepair(run,
                        "DELETE FROM accountPreferences WHERE rowid not in (SELECT max(rowid) from "
                        "accountPreferences GROUP BY accountCreator,accountNumber,uniqueID,modifiedDate)",
                        "accountPreferences") &&
           run.exec(
               "DELETE FROM accountPreferences WHERE modifiedDate != (SELECT max(newest.modifiedDate) FROM "
               "accountPreferences AS newest WHERE newest.accountCreator=accountPreferences.accountCreator "
               "AND newest.accountNumber=accountPreferences.accountNumber AND "
               "newest.uniqueID=accountPreferences.uniqueID)");
}

} // namespace

// The two phases that may replace the connection come last, when the earlier ones have destroyed
// their prepared statements. A statement still alive would belong to the connection being closed.
bool TLMMergeCarryOverBookkeeping(TLMMergeRun &run)
{
    return mergeAllTombstones(run) && mergeCommittedOccurrences(run) && recordSyncedDocument(run) &&
           mergeModifications(run) && mergeAccountPreferences(run);
}
