// Merging a register's database into its other copy: one entry in twenty changed on the other
// side, one in twenty new there and one in a hundred removed, one entry in five split in three
// lines. Every copy and removal finds its rows through an index, so the merge grows linearly with
// the register.
#include "bench/support/BenchSQL.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "sync/TLMDatabaseMerge.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Runs each statement of `sql` with the register's size bound wherever it names ?1.
void execWithCount(const QString &path, const char *sql, qint64 count)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open the benchmark's database");
    BenchExecOrDie(database, sql, count);
    sqlite3_close(database);
}

constexpr const char *registerRows = R"sql(
BEGIN;
INSERT INTO accounts (name,creator,number,modifiedDate) VALUES ('Checking',0,1,100);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?1)
INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,description,toFrom,modifiedDate)
    SELECT 0,1,0,i,20200101+i%1000,-12.5-i%100,'Groceries','Market',100 FROM n;
INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,amount)
    SELECT 0,number,0,line,-10 FROM entries, (SELECT 1 AS line UNION ALL SELECT 2 UNION ALL SELECT 3)
    WHERE number%5=0;
COMMIT;
)sql";

constexpr const char *otherSidesChanges = R"sql(
BEGIN;
UPDATE entries SET modifiedDate=200, description='Changed' WHERE number%20=0;
WITH RECURSIVE n(i) AS (SELECT ?1+1 UNION ALL SELECT i+1 FROM n WHERE i<?1+?1/20)
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) SELECT 0,1,0,i,-1,200 FROM n;
INSERT INTO splitlineitems (entryCreator,entryNumber,amount)
    SELECT 0,number,-0.5 FROM entries WHERE number>?1 AND number%5=0;
INSERT INTO removedentries (creator,number,removedDate) SELECT 0,number,300 FROM entries WHERE number%100=1;
DELETE FROM splitlineitems WHERE entryNumber%100=1;
DELETE FROM entries WHERE number%100=1;
COMMIT;
)sql";

void BM_MergeRegister(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString receivingOriginal = folder.filePath(QStringLiteral("receiving.db"));
    const QString incomingOriginal = folder.filePath(QStringLiteral("incoming.db"));
    if (!TLMCopyTemplateDatabaseToPath(receivingOriginal))
        qFatal("cannot make the benchmark's database");
    execWithCount(receivingOriginal, registerRows, state.range(0));
    QFile::copy(receivingOriginal, incomingOriginal);
    execWithCount(incomingOriginal, otherSidesChanges, state.range(0));
    const QString receiving = folder.filePath(QStringLiteral("receiving copy.db"));
    const QString incoming = folder.filePath(QStringLiteral("incoming copy.db"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(receiving);
        QFile::remove(incoming);
        QFile::copy(receivingOriginal, receiving);
        QFile::copy(incomingOriginal, incoming);
        state.ResumeTiming();
        if (TLMDatabaseMerge::syncDatabase(receiving, incoming) != TLMDatabaseMergeResult::merged)
            state.SkipWithError("the merge failed");
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_MergeRegister)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
