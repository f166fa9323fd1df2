// Repairing a document's database: a register of 10,000 and then 100,000 entries, one in five
// split in three lines, each round on a fresh copy, against SQLite's own rebuild of the same file
// into a new one (VACUUM INTO) in the same round. Goals: at most 3× the rebuild, and at most 12×
// the time for 10× the entries (compare the two sizes' times).
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchSQL.h"

#include "sqlite/QVsqlite3Repair.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr const char *registerRows = R"sql(
BEGIN;
INSERT INTO accounts (name,creator,number,modifiedDate) VALUES ('Checking',0,1,100);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?1)
INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,description,toFrom,modifiedDate)
    SELECT 0,1,0,i,20200101+i%1000,-12.5-i%100,'Groceries ' || i%97,'Market ' || i%13,100 FROM n;
INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,amount)
    SELECT 0,number,0,line,-10 FROM entries, (SELECT 1 AS line UNION ALL SELECT 2 UNION ALL SELECT 3)
    WHERE number%5=0;
INSERT INTO modifications VALUES ('bench',100);
COMMIT;
)sql";

// The caller owns the returned connection and must close it. Without SQLITE_OPEN_CREATE, a missing
// file ends the run instead of opening as a new, empty database.
sqlite3 *openOrDie(const QString &path)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open the benchmark's database");
    return database;
}

void BM_RepairRegister(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("original.db"));
    if (!TLMCopyTemplateDatabaseToPath(original))
        qFatal("cannot make the benchmark's database");
    sqlite3 *database = openOrDie(original);
    BenchExecOrDie(database, registerRows, state.range(0));
    // Closed before the rounds start, so no connection is open on the original while they copy it.
    sqlite3_close(database);

    const QString copy = folder.filePath(QStringLiteral("Accounts.db"));
    const QString rebuilt = folder.filePath(QStringLiteral("rebuilt.db"));
    // The tables a document's repair may lose.
    const QVariantMap options{
        {k_QVsqlite3_DatabaseRepair_OptionalTables,
         QStringList{QStringLiteral("accountpreferences"), QStringLiteral("folders"),
                     QStringLiteral("modifications"), QStringLiteral("preferreddebitdescriptions"),
                     QStringLiteral("preferreddepositdescriptions"), QStringLiteral("preferredfroms"),
                     QStringLiteral("preferredtos"), QStringLiteral("synceddocuments"),
                     QStringLiteral("types")}}};
    BenchRatio::compareElapsed(
        state,
        [&] {
            // QFile::copy refuses to overwrite, so the last round's copy must go first. In the
            // first round there is nothing to remove, hence the unchecked results.
            QFile::remove(copy);
            // VACUUM INTO fails if its target already exists with content.
            QFile::remove(rebuilt);
            if (!QFile::copy(original, copy))
                qFatal("cannot copy the benchmark's database");
        },
        [&] {
            sqlite3 *source = openOrDie(copy);
            sqlite3_stmt *vacuum = nullptr;
            // SQLITE_STATIC makes SQLite keep the pointer without copying the bytes, so target
            // must live until the step is done.
            const QByteArray target = QFile::encodeName(rebuilt);
            sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &vacuum, nullptr);
            sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_STATIC);
            // A failed prepare ends here too, since stepping a null statement returns
            // SQLITE_MISUSE.
            if (sqlite3_step(vacuum) != SQLITE_DONE)
                qFatal("VACUUM INTO failed: %s", sqlite3_errmsg(source));
            // Finalized before the close, because sqlite3_close refuses with SQLITE_BUSY while a
            // statement remains.
            sqlite3_finalize(vacuum);
            sqlite3_close(source);
        },
        [&] {
            // A result that lacks the success key reads as false and counts as a failed repair.
            if (!QVSQLite3RepairDatabase(copy, options).value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool())
                state.SkipWithError("the repair failed");
        });
}

} // namespace

BENCHMARK(BM_RepairRegister)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
