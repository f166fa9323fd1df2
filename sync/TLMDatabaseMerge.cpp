#include "sync/TLMDatabaseMerge.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMOpeningIndexes.h"
#include "store/upgrade/TLMDataVersion.h"
#include "sync/TLMMergeBookkeeping.h"
#include "sync/TLMMergeClassification.h"
#include "sync/TLMMergeConnection.h"
#include "sync/TLMMergeCopies.h"
#include "sync/TLMMergeCreators.h"
#include "sync/TLMMergeInputCheck.h"
#include "sync/TLMMergeRemovals.h"
#include "sync/TLMMergeRestorations.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"
#include "sync/TLMMergeUnifications.h"
#include "sync/TLMMergeWrittenTables.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <optional>
#include <thread>

#include <sqlite3.h>

namespace {

constexpr const char *attachName = "syncDatabase";

void addFileError(const char *name, const QString &path)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), path);
}

// A file must be an Accounts database of the current version before anything is written;
// `label` names it in the log ("Database", "Sync database"). Callers pass scratch copies: one of an
// older version is upgraded in place, without asking, and then checked again.
bool acceptInput(const QString &path, const char *label, bool upgradeOlder = true)
{
    switch (TLMMergeCheckInputFile(path)) {
    case TLMMergeInputState::accountsDatabase:
        return true;
    case TLMMergeInputState::olderDataVersion:
        if (upgradeOlder) {
            QVLog(QStringLiteral("%s at %@ is of an older data version: upgrading it first."), label, path);
            return TLMAccountsDocument::upgrade(path, false) && acceptInput(path, label, false);
        }
        [[fallthrough]];
    case TLMMergeInputState::foreign:
        QVLog(QStringLiteral("%s at %@ is no Accounts database of data version %i."), label, path,
              TLMCurrentDataVersion);
        addFileError("unableToMergeForeignDatabase", path);
        return false;
    case TLMMergeInputState::damaged:
        QVLog(QStringLiteral("%s at %@ failed integrity check."), label, path);
        addFileError("unableToMergeDamagedDatabase", path);
        return false;
    }
    return false;
}

// Checks of the two files that run on threads and read-only connections of their own while the
// run goes on beside them (see runBesideChecks).
class ChecksAside
{
public:
    virtual ~ChecksAside() = default;
    // Waits for the checks; true when every one passed.
    virtual bool passed() = 0;
    // Logs and reports the failed check on this thread.
    virtual void reportFailure() = 0;
};

// The full checks of the two files, each on a read-only connection and a thread of its own, so
// that the user waits for the longer of the two rather than both, and meanwhile for no work that
// can wait for them.
class InputChecks : public ChecksAside
{
public:
    InputChecks(const QString &receivingPath, const QString &incomingPath)
        : m_receivingPath(receivingPath), m_incomingPath(incomingPath),
          m_receiving([this] { m_receivingPassed = checkQuietly(m_receivingPath); }),
          m_incoming([this] { m_incomingPassed = checkQuietly(m_incomingPath); })
    {
    }
    ~InputChecks() override { join(); }
    InputChecks(const InputChecks &) = delete;
    InputChecks &operator=(const InputChecks &) = delete;

    bool passed() override
    {
        join();
        return m_receivingPassed && m_incomingPassed;
    }

    // The receiving file's failure comes with the errors of its check, as when it ran here.
    void reportFailure() override
    {
        if (!m_receivingPassed) {
            std::ignore = TLMMergeCheckFileIntegrity(m_receivingPath, false, true); // for its errors
            QVLog(QStringLiteral("Database at %@ failed integrity check."), m_receivingPath);
            addFileError("unableToMergeDamagedDatabase", m_receivingPath);
        } else if (!m_incomingPassed) {
            QVLog(QStringLiteral("Sync database at %@ failed integrity check."), m_incomingPath);
            addFileError("unableToMergeDamagedDatabase", m_incomingPath);
        }
    }

private:
    // An exception must not leave a thread's function: it would end the program.
    static bool checkQuietly(const QString &path)
    {
        try {
            return TLMMergeCheckFileIntegrity(path, false, false);
        } catch (...) {
            return false;
        }
    }

    void join()
    {
        for (std::thread *thread : {&m_receiving, &m_incoming}) {
            if (thread->joinable())
                thread->join();
        }
    }

    const QString m_receivingPath;
    const QString m_incomingPath;
    bool m_receivingPassed = false;
    bool m_incomingPassed = false;
    std::thread m_receiving;
    std::thread m_incoming;
};

// Every entry of an error list and of its scopes.
void collectEntries(const QVErrorEntryList &list, QSet<const QVErrorEntry *> &entries)
{
    for (const QVErrorEntryRef &entry : list) {
        entries.insert(entry.get());
        if (entry->isScope())
            collectEntries(*entry->errors, entries);
    }
}

// Takes out of the scopes of `list` every entry that is not in `kept`.
void removeEntriesAddedSince(const QVErrorEntryList &list, const QSet<const QVErrorEntry *> &kept)
{
    for (const QVErrorEntryRef &entry : list) {
        if (!entry->isScope())
            continue;
        entry->errors->removeIf([&](const QVErrorEntryRef &child) { return !kept.contains(child.get()); });
        removeEntriesAddedSince(*entry->errors, kept);
    }
}

// The quick check of one table of the file named `schema` and its indexes; with `reportErrors` a
// statement that cannot run adds its error.
bool quickCheckTable(sqlite3 *database, const QByteArray &schema, const QByteArray &table, bool reportErrors)
{
    const QByteArray sql = "PRAGMA " + QVsqlite3_quotedIdentifier(QString::fromUtf8(schema)) +
                           ".quick_check(" + QVsqlite3_quotedIdentifier(QString::fromUtf8(table)) + ")";
    sqlite3_stmt *statement = nullptr;
    const int prepared = reportErrors
                             ? QVsqlite3_prepare_v2_andAddError(database, sql.constData(), -1, &statement)
                             : QVsqlite3_prepare_v2(database, sql.constData(), -1, &statement);
    if (prepared != SQLITE_OK) {
        QVLog(QStringLiteral("Unable to perform integrity check for %@ because:  %s"),
              QString::fromUtf8(schema), sqlite3_errmsg(database));
        QVsqlite3_finalize(statement);
        return false;
    }
    bool passed = false;
    if ((reportErrors ? QVsqlite3_step_andAddError(statement) : QVsqlite3_step(statement)) == SQLITE_ROW) {
        const auto *answer = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        passed = answer && qstrcmp(answer, "ok") == 0;
    }
    QVsqlite3_finalize(statement);
    return passed;
}

// The tables of a file written since its full check, or nothing when those cannot be told.
using WrittenTables = std::optional<QSet<QByteArray>>;

// A quick check of one file halfway: `schema` names the file even when it is the connection's
// main one, since a check of no schema would check every attached file. The file passed its full
// check before the run wrote anything, so only the tables written since are read again, with
// their indexes; the whole file when those cannot be told.
bool quickCheckWritten(sqlite3 *database, const QByteArray &schema, const WrittenTables &tables,
                       bool reportErrors)
{
    if (!tables) {
        return reportErrors ? QVsqlite3_integrityCheck_andAddError(database, QString::fromUtf8(schema), true)
                            : QVsqlite3_integrityCheck(database, QString::fromUtf8(schema), true);
    }
    QList<QByteArray> sorted = tables->values();
    std::sort(sorted.begin(), sorted.end());
    return std::all_of(sorted.cbegin(), sorted.cend(), [&](const QByteArray &table) {
        return quickCheckTable(database, schema, table, reportErrors);
    });
}

// The midpoint checks of the two files, each on a read-only connection and a thread of its own,
// while the run goes on beside them. A failure is checked again on the run's connection, which
// still sees the files as the checks saw them, for the errors of its check.
class MidpointChecks : public ChecksAside
{
public:
    MidpointChecks(TLMMergeRun &run, const QString &receivingPath, const QString &incomingPath,
                   WrittenTables receivingTables, WrittenTables incomingTables)
        : m_run(run), m_receivingPath(receivingPath), m_incomingPath(incomingPath),
          m_receivingTables(std::move(receivingTables)), m_incomingTables(std::move(incomingTables)),
          m_receiving([this] { m_receivingPassed = checkQuietly(m_receivingPath, m_receivingTables); }),
          m_incoming([this] { m_incomingPassed = checkQuietly(m_incomingPath, m_incomingTables); })
    {
    }
    ~MidpointChecks() override { join(); }
    MidpointChecks(const MidpointChecks &) = delete;
    MidpointChecks &operator=(const MidpointChecks &) = delete;

    bool passed() override
    {
        join();
        return m_receivingPassed && m_incomingPassed;
    }

    void reportFailure() override
    {
        if (!m_receivingPassed) {
            std::ignore =
                quickCheckWritten(m_run.database(), "main", m_receivingTables, true); // for its errors
            QVLog(QStringLiteral("Database failed midpoint integrity check."), m_receivingPath);
            addFileError("unableToMergeDamagedDatabase", m_receivingPath);
        } else if (!m_incomingPassed) {
            std::ignore = quickCheckWritten(m_run.database(), attachName, m_incomingTables, true);
            QVLog(QStringLiteral("Sync database failed midpoint integrity check."), m_incomingPath);
            addFileError("unableToMergeDamagedDatabase", m_incomingPath);
        }
    }

private:
    // An exception must not leave a thread's function: it would end the program.
    static bool checkQuietly(const QString &path, const WrittenTables &tables)
    {
        try {
            sqlite3 *database = nullptr;
            bool passed = false;
            if (QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY) == SQLITE_OK &&
                QVsqlite3_exec(database, "PRAGMA mmap_size = 1073741824") == SQLITE_OK)
                passed = quickCheckWritten(database, "main", tables, false);
            std::ignore = QVsqlite3_close(database); // best effort: read-only, nothing to lose
            return passed;
        } catch (...) {
            return false;
        }
    }

    void join()
    {
        for (std::thread *thread : {&m_receiving, &m_incoming}) {
            if (thread->joinable())
                thread->join();
        }
    }

    TLMMergeRun &m_run;
    const QString m_receivingPath;
    const QString m_incomingPath;
    const WrittenTables m_receivingTables;
    const WrittenTables m_incomingTables;
    bool m_receivingPassed = false;
    bool m_incomingPassed = false;
    std::thread m_receiving;
    std::thread m_incoming;
};

// Journaling in memory rather than off: a connection that distrusts its files' schema ignores a
// journal turned off, and with a journal every transaction of the merge rolls back whole when one
// of its steps fails. The incoming file, which the run reads whole and writes little of, is read
// through a map (SQLite maps no more than a file holds) rather than copied into the cache first;
// the receiving file's pages go through the cache, where the classification leaves the entries'
// pages that the replacement of changed records then writes. While checks read the files beside
// the run, no page of its may reach them, however many it writes: the cache keeps them all.
constexpr const char *speedSettings =
    "PRAGMA JOURNAL_MODE = MEMORY; PRAGMA CACHE_SIZE = -32768; PRAGMA SYNCHRONOUS = 0; "
    "PRAGMA TEMP_STORE = MEMORY; "
    "PRAGMA syncDatabase.JOURNAL_MODE = MEMORY; PRAGMA syncDatabase.CACHE_SIZE = -32768; "
    "PRAGMA syncDatabase.SYNCHRONOUS = 0; PRAGMA syncDatabase.TEMP_STORE = MEMORY; "
    "PRAGMA syncDatabase.MMAP_SIZE = 1073741824; PRAGMA CACHE_SPILL = OFF;";

// Once no check runs beside it any more: the run holds both files to itself, and a large
// transaction may write pages before it ends.
constexpr const char *settingsAfterChecksAside =
    "PRAGMA CACHE_SPILL = ON; PRAGMA LOCKING_MODE = EXCLUSIVE; PRAGMA syncDatabase.LOCKING_MODE = EXCLUSIVE;";

// Runs `settings` (when given) and `work` in one transaction while `checks` run, and keeps what
// it wrote only when they all passed. The transaction keeps its pages in memory, so that the
// checks read the files as they were when it began. A failed check ends the run as if the work
// had never started: the transaction rolls back with nothing of it written to either file, and
// what the work reported, or its cancellation, gives way to the check's failure.
bool runBesideChecks(TLMMergeRun &run, ChecksAside &checks, const char *settings,
                     const std::function<bool()> &work)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    QSet<const QVErrorEntry *> entriesBefore;
    collectEntries(errors.errors(), entriesBefore);
    const bool worked = (!settings || run.exec(settings)) && run.exec("BEGIN") && work();
    if (!checks.passed()) {
        // Best effort: no page of the transaction has reached either file.
        if (!sqlite3_get_autocommit(run.database()))
            std::ignore = QVsqlite3_exec(run.database(), "ROLLBACK");
        removeEntriesAddedSince(errors.errors(), entriesBefore);
        run.forgetCancellation();
        checks.reportFailure();
        return false;
    }
    return worked && run.exec("COMMIT");
}

// An index of the receiving database that the run drops again unless it was there before, and the
// same index of the incoming file, which is a scratch copy.
bool makeIndexOnBothSides(TLMMergeRun &run, const TLMOpeningIndex &index)
{
    QByteArray incoming(index.statement);
    incoming.replace("IF NOT EXISTS ", "IF NOT EXISTS syncDatabase.");
    return run.makeIndex(index.name, index.statement) && run.exec(incoming.constData());
}

// The lookup indexes of the receiving database, each after a checkpoint. An entry is found by its
// identifier and a split line by its entry on both sides, so that no copy or delete scans a table.
// The index of entries by type waits for the steps that read it (the removal and restoration of
// types), which most merges never reach: building it costs a pass over every entry.
bool makeLookupIndexes(TLMMergeRun &run)
{
    struct LookupIndex
    {
        const char *name;
        // Null for an index made later by the steps that read it; its checkpoint stays.
        const char *statement;
        // Dropped first when it exists, so that the run's own definition holds.
        bool replace;
    };
    const LookupIndex lookupIndexes[] = {
        {"typesIdee", "CREATE INDEX typesIdee on types(creator,number)", true},
        {TLMMergeEntriesTypeIndexName, nullptr, false},
        {"schedulesTypeIdee", "CREATE INDEX schedulesTypeIdee on schedules(typeCreator,typeNumber)", true},
        {"accountsTypeIdee",
         "CREATE INDEX accountsTypeIdee on accounts(defaultDepositTypeCreator,defaultDepositTypeNumber,"
         "defaultDebitTypeCreator,defaultDebitTypeNumber)",
         true},
    };
    for (const LookupIndex &index : lookupIndexes) {
        if (!run.checkpoint() ||
            (index.statement && !run.makeIndex(index.name, index.statement, index.replace)))
            return false;
    }
    // A category too is found by its identifier on both sides, from its classification to its
    // unification, copy, removal and restoration: a document with thousands of categories would
    // otherwise scan the table once per category.
    const TLMOpeningIndex categoriesIndex{
        "categoriesIdee", "CREATE INDEX IF NOT EXISTS categoriesIdee on categories(creator,number)"};
    for (const TLMOpeningIndex &index : TLMOpeningIndexes) {
        const QByteArray name(index.name);
        if (name != "entriesIdee" && name != "splitLineItemsEntryIdee")
            continue;
        if (!makeIndexOnBothSides(run, index))
            return false;
    }
    if (!makeIndexOnBothSides(run, categoriesIndex))
        return false;
    return run.checkpoint();
}

using Step = std::function<bool()>;

bool runSteps(std::initializer_list<Step> steps)
{
    for (const Step &step : steps) {
        if (!step())
            return false;
    }
    return true;
}

void logListSizes(TLMMergeRun &run)
{
    const std::pair<const char *, std::vector<TLMMergeKey> TLMMergeDecisionLists::*> lists[] = {
        {"new", &TLMMergeDecisionLists::newKeys},
        {"changed", &TLMMergeDecisionLists::changedKeys},
        {"removed", &TLMMergeDecisionLists::removedKeys},
    };
    for (const auto &[prefix, list] : lists) {
        for (const TLMMergeKindDescription &kind : TLMMergeKinds) {
            QVLog(QStringLiteral("%s%s:  %i"), prefix, kind.logName,
                  int((run.decisions().of(kind.kind).*list).size()));
        }
    }
}

// One kind's rows, a checkpoint, its tombstones, a checkpoint.
bool classifyKind(TLMMergeRun &run, TLMMergeKind kind)
{
    return TLMMergeClassifyRows(run, kind) && run.checkpoint() && TLMMergeClassifyTombstones(run, kind) &&
           run.checkpoint();
}

bool classifyEntries(TLMMergeRun &run)
{
    QVLog(QStringLiteral("Began syncing entries"));
    const bool classified = runSteps({
        [&] { return run.checkpoint(); },
        [&] {
            return run.exec("CREATE INDEX IF NOT EXISTS syncDatabase.schedulecommittedentriesEntryIdee on "
                            "schedulecommittedentries(entryCreator,entryNumber)");
        },
        [&] { return run.checkpoint(); },
        [&] {
            // Read only when an occurrence committed on both sides is unified, which needs
            // committed occurrences in both files; building it costs a pass over every entry.
            const int receivingCommitted = run.findsRow("SELECT 1 FROM schedulecommittedentries LIMIT 1");
            const int bothCommitted =
                receivingCommitted == 1
                    ? run.findsRow("SELECT 1 FROM syncDatabase.schedulecommittedentries LIMIT 1")
                    : receivingCommitted;
            return bothCommitted == 0 ||
                   (bothCommitted == 1 &&
                    run.exec("CREATE INDEX IF NOT EXISTS syncDatabase.entriesLinkedEntryIdee on "
                             "entries(linkedEntryCreator,linkedEntryNumber)"));
        },
        [&] { return run.checkpoint(); },
        [&] {
            return run.exec("CREATE INDEX IF NOT EXISTS syncDatabase.removedEntriesIdee on "
                            "removedentries(creator,number)");
        },
        [&] { return run.checkpoint(); },
        [&] { return TLMMergeUnifyCommittedEntries(run); },
        [&] { return run.checkpoint(); },
        [&] {
            QVLog(QStringLiteral("Began syncing actual Entries"));
            return TLMMergeClassifyRows(run, TLMMergeKind::entries);
        },
        [&] { return run.checkpoint(); },
        [&] { return TLMMergeClassifyTombstones(run, TLMMergeKind::entries); },
    });
    if (classified) {
        QVLog(QStringLiteral("Finished syncing actual Entries"));
        QVLog(QStringLiteral("Finished syncing entries"));
    }
    return classified;
}

bool applyDecisions(TLMMergeRun &run)
{
    return runSteps({
        [&] {
            QVLog(QStringLiteral("Add"));
            return TLMMergeAddNewRecords(run);
        },
        [&] { return run.checkpoint(); },
        [&] {
            QVLog(QStringLiteral("Change"));
            return TLMMergeReplaceChangedRecords(run);
        },
        [&] {
            QVLog(QStringLiteral("Remove"));
            return run.checkpoint();
        },
        [&] { return TLMMergeRemoveRemovedRecords(run); },
        [&] { return run.checkpoint(); },
        [&] {
            QVLog(QStringLiteral("Misc"));
            return TLMMergeRestoreReferencedRecords(run);
        },
        [&] { return run.checkpoint(); },
    });
}

// Every phase from the integrity checks to the dropping of the work indexes.
bool runPhases(TLMMergeRun &run, const QString &receivingPath, const QString &incomingPath)
{
    // Ends before the midpoint checks: a repair after them may replace the connection.
    std::optional<TLMMergeWrittenTables> written;
    written.emplace(run.database());
    WrittenTables receivingTables, incomingTables;
    return runSteps({
        [&] {
            return written->start({QByteArrayLiteral("main"), QByteArray(attachName)});
        },
        [&] {
            InputChecks checks(receivingPath, incomingPath);
            return runBesideChecks(run, checks, speedSettings, [&] {
                return runSteps({
                    [&] { return TLMMergeRenumberCreators(run); },
                    [&] { return makeLookupIndexes(run); },
                    [&] { return classifyKind(run, TLMMergeKind::accounts); },
                    [&] { return classifyEntries(run); },
                });
            });
        },
        [&] {
            const bool told = written->tablesWrittenIn("main", receivingTables) &&
                              written->tablesWrittenIn(attachName, incomingTables);
            written.reset();
            return told;
        },
        [&] {
            MidpointChecks checks(run, receivingPath, incomingPath, receivingTables, incomingTables);
            return runBesideChecks(run, checks, nullptr, [&] {
                return runSteps({
                    [&] { return run.checkpoint(); },
                    [&] { return TLMMergeUnifyTypes(run) && run.checkpoint(); },
                    [&] {
                        return classifyKind(run, TLMMergeKind::types) &&
                               classifyKind(run, TLMMergeKind::schedules) &&
                               classifyKind(run, TLMMergeKind::summaries);
                    },
                    [&] { return TLMMergeUnifyCategories(run) && run.checkpoint(); },
                    [&] {
                        return classifyKind(run, TLMMergeKind::categories) &&
                               classifyKind(run, TLMMergeKind::currencies) &&
                               classifyKind(run, TLMMergeKind::folders) &&
                               classifyKind(run, TLMMergeKind::smartFolders);
                    },
                    [&] { return TLMMergeUnifyCheckAddresses(run) && run.checkpoint(); },
                    [&] { return classifyKind(run, TLMMergeKind::checkAddresses); },
                    [&] {
                        logListSizes(run);
                        return applyDecisions(run);
                    },
                });
            });
        },
        [&] { return run.exec(settingsAfterChecksAside); },
        [&] { return TLMMergeCarryOverBookkeeping(run); },
        [&] { return run.dropMadeIndexes(); },
    });
}

TLMDatabaseMergeResult mergeFiles(const QString &receivingPath, const QString &incomingPath,
                                  const TLMDatabaseMergeOptions &options)
{
    if (!acceptInput(receivingPath, "Database") || !acceptInput(incomingPath, "Sync database"))
        return TLMDatabaseMergeResult::failed;
    sqlite3 *database = TLMMergeOpenConnection(receivingPath, incomingPath, attachName);
    if (!database)
        return TLMDatabaseMergeResult::failed;
    QVLog(QStringLiteral("Attached to %@"), incomingPath);
    TLMMergeRun run(database, options.saveOrSyncID, options.saveOrSyncShouldContinue);
    if (!runPhases(run, receivingPath, incomingPath)) {
        // A repair along the way may have closed the connection for good.
        sqlite3 *connection = run.database();
        // A step that failed inside a transaction has rolled it back; one left open would keep
        // the attached file from being detached.
        if (connection && !sqlite3_get_autocommit(connection))
            std::ignore = QVsqlite3_exec(connection, "ROLLBACK"); // best effort: the close ends it anyway
        if (connection && !TLMMergeCloseConnection(attachName, connection))
            QVLog(QStringLiteral("Couldn't detach syncDatabase or close theDatabase"));
        return run.wasCancelled() ? TLMDatabaseMergeResult::cancelled : TLMDatabaseMergeResult::failed;
    }
    // A repair along the way may have replaced the connection.
    if (!TLMMergeCloseConnection(attachName, run.database())) {
        QVLog(QStringLiteral("Couldn't detach syncDatabase or close theDatabase"));
        return TLMDatabaseMergeResult::failed;
    }
    if (!TLMMergeCheckFileIntegrity(receivingPath, false, true)) {
        QVLog(QStringLiteral("Database at %@ failed final integrity check."), receivingPath);
        addFileError("unableToMergeDamagedDatabase", receivingPath);
        return TLMDatabaseMergeResult::failed;
    }
    return TLMDatabaseMergeResult::merged;
}

} // namespace

TLMDatabaseMergeOptions TLMDatabaseMergeOptions::withJob(const QVariantMap &job,
                                                         std::function<bool(qint64)> saveOrSyncShouldContinue)
{
    const QVariant generation = job.value(QStringLiteral("saveOrSyncID"));
    return {generation.isValid() ? generation.toLongLong() : -1, std::move(saveOrSyncShouldContinue)};
}

TLMDatabaseMergeResult TLMDatabaseMerge::syncDatabase(const QString &receivingPath,
                                                      const QString &incomingPath,
                                                      const TLMDatabaseMergeOptions &options)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const QVErrorEntryRef mergeScope = errors.beginErrorScope(QStringLiteral("syncingDatabase"));
    QVLog(QStringLiteral("Began syncDatabaseAtPath:%@ withDatabaseAtPath:%@ options: for sync %i"),
          receivingPath, incomingPath, int(options.saveOrSyncID));
    const TLMDatabaseMergeResult result = mergeFiles(receivingPath, incomingPath, options);
    if (result == TLMDatabaseMergeResult::cancelled)
        QVLog(QStringLiteral("Canceled syncDatabaseAtPath:%@ withDatabaseAtPath:%@ options:"), receivingPath,
              incomingPath);
    else
        QVLog(QStringLiteral("Finished syncDatabaseAtPath:%@ withDatabaseAtPath:%@ options:  (%.2f) (%i)"),
              receivingPath, incomingPath, double(elapsed.elapsed()) / 1000.0,
              int(result == TLMDatabaseMergeResult::merged));
    // Every failing step reports its own error; should one ever fail without, the user is still
    // told that the merge did not happen.
    if (result == TLMDatabaseMergeResult::failed && !QVErrorController::errorScopeContainsError(mergeScope))
        errors.addErrorNamed(QStringLiteral("unableToMergeDatabases"), incomingPath);
    errors.endErrorScope(scope);
    if (result == TLMDatabaseMergeResult::failed && options.displaysErrors)
        errors.displayErrorsForParentWindow(nullptr);
    return result;
}
