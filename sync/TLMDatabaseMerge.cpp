#include "sync/TLMDatabaseMerge.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMOpeningIndexes.h"
#include "store/upgrade/TLMDataVersion.h"
#include "sync/TLMMergeBookkeeping.h"
#include "sync/TLMMergeChecksAside.h"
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

#include <optional>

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
    TLMMergeWrittenTableNames receivingTables, incomingTables;
    return runSteps({
        [&] {
            return written->start({QByteArrayLiteral("main"), QByteArray(attachName)});
        },
        [&] {
            const std::unique_ptr<TLMMergeChecksAside> checks =
                TLMMergeStartInputChecks(receivingPath, incomingPath);
            return TLMMergeRunBesideChecks(run, *checks, speedSettings, [&] {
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
            const std::unique_ptr<TLMMergeChecksAside> checks = TLMMergeStartMidpointChecks(
                run, receivingPath, incomingPath, attachName, receivingTables, incomingTables);
            return TLMMergeRunBesideChecks(run, *checks, nullptr, [&] {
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
