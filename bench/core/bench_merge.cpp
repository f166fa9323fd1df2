// Merging two copies of one document of 100,000 entries (and of 10,000) in 20 accounts (one entry
// in five split in two lines), each copy opened on its own device: each side edits one entry in a
// hundred (1,000) and adds 500 under its own creator, and the incoming side removes one in a
// thousand (100). Each round merges fresh scratch copies made outside the timing. The baseline,
// in the same run, is what copying the incoming document costs at least: ATTACH it to an empty
// template copy and INSERT … SELECT every row of its record tables. Goal: the merge within 3× of
// it. Also measured: the save after one edit (the incoming file is the same document one edit
// older), and the share of the merge that its five integrity checks take. And the merge of a document whose categories form one chain 10,000 deep, against
// the same document with its categories all at the top: goal within 2× of it.
//
// Baseline and merge are both timed in elapsed (wall-clock) time, not CPU time: the merge is
// something the user waits for, and it checks its two inputs at once, each on a connection and
// thread of its own, while its own work goes on beside them, which shortens the wait but not the
// CPU time spent.
#include "bench/support/BenchRatio.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "sync/TLMDatabaseMerge.h"
#include "sync/TLMMergeInputCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <thread>

namespace {

constexpr qint64 entryCount = 100000;

void execOn(const QString &path, const char *sql)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open the benchmark's database");
    char *message = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("cannot run the benchmark's SQL: %s", message);
    sqlite3_close(database);
}

constexpr const char *sharedDocumentOf100000 = R"sql(
BEGIN;
INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',0);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20)
INSERT INTO accounts (name,creator,number,currency,modifiedDate) SELECT 'Account ' || i,0,i,'USD',100 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000)
INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,description,toFrom,modifiedDate)
    SELECT 0,1+i%20,0,i,20200101+i%1000,-12.5-i%100,'Groceries','Market',100 FROM n;
INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,amount)
    SELECT 0,number,0,line,-10 FROM entries, (SELECT 1 AS line UNION ALL SELECT 2) WHERE number%5=0;
COMMIT;
)sql";

// The shared document with `entries` entries rather than 100,000.
QByteArray sharedDocument(qint64 entries)
{
    return QByteArray(sharedDocumentOf100000).replace("i<100000", "i<" + QByteArray::number(entries));
}

// Each side's own creator is its index 1; the sides edit different entries.
constexpr const char *receivingSide = R"sql(
BEGIN;
INSERT INTO creators VALUES (x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb',1);
UPDATE entries SET modifiedDate=200, description='Mine' WHERE number%100=0;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500)
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) SELECT 0,1+i%20,1,i,-1,200 FROM n;
COMMIT;
)sql";

constexpr const char *incomingSide = R"sql(
BEGIN;
INSERT INTO creators VALUES (x'cccccccccccccccccccccccccccccccc',1);
UPDATE entries SET modifiedDate=200, description='Theirs' WHERE number%100=50;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500)
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) SELECT 0,1+i%20,1,i,-2,200 FROM n;
INSERT INTO removedentries (creator,number,removedDate) SELECT 0,number,300 FROM entries WHERE number%1000=7;
DELETE FROM splitlineitems WHERE entryNumber%1000=7;
DELETE FROM entries WHERE creator=0 AND number%1000=7;
COMMIT;
)sql";

constexpr const char *oneEdit =
    "UPDATE entries SET modifiedDate=200, description='Edited' WHERE number=12345;";

constexpr const char *recordTables[] = {
    "accounts",         "entries",       "splitlineitems", "types",   "schedules", "schedulesplitlineitems",
    "summaries",        "categories",    "currencies",     "folders", "filters",   "filterconditiongroups",
    "filterconditions", "checkaddresses"};

// The two documents of a round, made once, and the scratch copies each round starts from.
struct MergeFiles
{
    QTemporaryDir folder;
    QString receivingOriginal = folder.filePath(QStringLiteral("receiving.db"));
    QString incomingOriginal = folder.filePath(QStringLiteral("incoming.db"));
    QString emptyOriginal = folder.filePath(QStringLiteral("empty.db"));
    QString receiving = folder.filePath(QStringLiteral("receiving copy.db"));
    QString incoming = folder.filePath(QStringLiteral("incoming copy.db"));
    QString empty = folder.filePath(QStringLiteral("empty copy.db"));

    MergeFiles(const char *receivingSQL, const char *incomingSQL, const char *documentSQL)
    {
        if (!TLMCopyTemplateDatabaseToPath(receivingOriginal) ||
            !TLMCopyTemplateDatabaseToPath(emptyOriginal))
            qFatal("cannot make the benchmark's database");
        execOn(receivingOriginal, documentSQL);
        QFile::copy(receivingOriginal, incomingOriginal);
        execOn(receivingOriginal, receivingSQL);
        execOn(incomingOriginal, incomingSQL);
    }

    void freshCopies() const
    {
        for (const auto &[original, copy] :
             {std::pair{receivingOriginal, receiving}, std::pair{incomingOriginal, incoming},
              std::pair{emptyOriginal, empty}}) {
            QFile::remove(copy);
            QFile::copy(original, copy);
        }
    }

    void copyEveryRow() const
    {
        sqlite3 *database = nullptr;
        if (sqlite3_open_v2(empty.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open the baseline's database");
        sqlite3_stmt *attach = nullptr;
        sqlite3_prepare_v2(database, "ATTACH DATABASE ? AS incoming", -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, incoming.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach) != SQLITE_DONE)
            qFatal("cannot attach the baseline's input");
        sqlite3_finalize(attach);
        QByteArray sql("BEGIN;");
        for (const char *table : recordTables)
            sql += QByteArray("INSERT INTO main.") + table + " SELECT * FROM incoming." + table + ";";
        sql += "COMMIT;";
        if (sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot copy the baseline's rows: %s", sqlite3_errmsg(database));
        sqlite3_close(database);
    }

    void merge() const
    {
        if (TLMDatabaseMerge::syncDatabase(receiving, incoming) != TLMDatabaseMergeResult::merged)
            qFatal("the merge failed");
    }
};

void BM_MergeTwoCopies(benchmark::State &state)
{
    const MergeFiles files(receivingSide, incomingSide, sharedDocument(state.range(0)).constData());
    BenchRatio::compareElapsed(
        state, [&] { files.freshCopies(); }, [&] { files.copyEveryRow(); }, [&] { files.merge(); });
}

void BM_MergeSaveAfterOneEdit(benchmark::State &state)
{
    const MergeFiles files(oneEdit, "", sharedDocument(state.range(0)).constData());
    BenchRatio::compareElapsed(
        state, [&] { files.freshCopies(); }, [&] { files.copyEveryRow(); }, [&] { files.merge(); });
}

// The ratio is the share of the merge that its five integrity checks would take if each read its
// file whole: the full checks of the two inputs at once, each on a thread and mapped read-only
// connection of its own, then the two quick checks one after the other, then the full check of the
// result. The merge's own midpoint checks read only the tables written since the full checks, so
// its checks cost at most this.
void BM_MergeIntegrityCheckShare(benchmark::State &state)
{
    const MergeFiles files(receivingSide, incomingSide, sharedDocument(state.range(0)).constData());
    const auto check = [](const QString &path, bool quick) {
        if (!TLMMergeCheckFileIntegrity(path, quick, false))
            qFatal("an integrity check failed");
    };
    BenchRatio::compareElapsed(
        state, [&] { files.freshCopies(); }, [&] { files.merge(); },
        [&] {
            std::thread incoming([&] { check(files.incoming, false); });
            check(files.receiving, false);
            incoming.join();
            check(files.receiving, true);
            check(files.incoming, true);
            check(files.receiving, false);
        });
}

// A document of 1,000 entries whose `categories` categories are one chain, each the child of the
// one before, or, for the flat list, all top-level; its entries use the categories spread over
// the whole list.
QByteArray categoryDocument(qint64 categories, bool chain)
{
    const QByteArray count = QByteArray::number(categories);
    return QByteArray("BEGIN;"
                      "INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',0);"
                      "INSERT INTO accounts (name,creator,number,currency,modifiedDate) "
                      "VALUES ('Checking',0,1,'USD',100);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<") +
           count +
           ") INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) "
           "SELECT 'Category ' || i,0,i," +
           (chain ? "CASE WHEN i=1 THEN 2147483647 ELSE 0 END,i-1" : "2147483647,0") +
           ",100 FROM n;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
           "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,categoryCreator,"
           "categoryNumber,modifiedDate) SELECT 0,1,0,i,20200101+i,-10,0,1+(i*7)%" +
           count + ",100 FROM n;COMMIT;";
}

constexpr const char *categoryReceivingSide =
    "INSERT INTO creators VALUES (x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb',1);"
    "UPDATE entries SET modifiedDate=200, description='Mine' WHERE number%10=0;";
constexpr const char *categoryIncomingSide =
    "INSERT INTO creators VALUES (x'cccccccccccccccccccccccccccccccc',1);"
    "UPDATE entries SET modifiedDate=200, description='Theirs' WHERE number%10=5;"
    "UPDATE categories SET modifiedDate=200, name='Renamed' WHERE number%1000=1;";

// A peer copy whose categories form one chain as deep as the list is long: the category paths are
// built once each and bounded at the depth the document reads, so the merge costs what the same
// document costs with its categories all at the top. The baseline is that flat document's merge.
void BM_MergeDeepCategoryChain(benchmark::State &state)
{
    const QByteArray flatDocument = categoryDocument(state.range(0), false);
    const QByteArray chainDocument = categoryDocument(state.range(0), true);
    const MergeFiles flat(categoryReceivingSide, categoryIncomingSide, flatDocument.constData());
    const MergeFiles chain(categoryReceivingSide, categoryIncomingSide, chainDocument.constData());
    BenchRatio::compareElapsed(
        state,
        [&] {
            flat.freshCopies();
            chain.freshCopies();
        },
        [&] { flat.merge(); }, [&] { chain.merge(); });
}

} // namespace

BENCHMARK(BM_MergeTwoCopies)
    ->Arg(entryCount / 10)
    ->Arg(entryCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MergeSaveAfterOneEdit)
    ->Arg(entryCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MergeIntegrityCheckShare)
    ->Arg(entryCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MergeDeepCategoryChain)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
