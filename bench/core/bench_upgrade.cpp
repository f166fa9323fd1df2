// Upgrading a document of the oldest data version that the program takes (9): the fixture of the
// tests filled with a register of 10,000 and then 100,000 entries in its three accounts, one entry
// in ten split in two lines, each round on a fresh copy made outside the timing. The upgrade runs
// every step from 9 to 27. The baseline, in the same run, copies every table's rows of the same
// file into a fresh database with INSERT INTO … SELECT *, in one transaction. Goals: at most 3×
// the baseline, and at most 12× the time for 10× the entries (compare the two sizes' times).
//
// Both are timed in elapsed (wall-clock) time: the user waits for the upgrade, which reads and
// writes the file.
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchSQL.h"

#include "TestSourcePaths.h"
#include "store/document/TLMAccountsDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr const char *registerRows = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?1)
INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,
                     categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,
                     linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,
                     folderCreator,folderNumber,modifiedDate)
    SELECT 0,10001+i%3,1,i,20200101+(i%12)*100+i%28,-12.5-i%100,0,1,0,2100,0,2030,'Groceries ' || i%97,
           'Market ' || i%13,2147483647,0,2147483647,0,2147483647,5,700000000+i FROM n;
INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount)
    SELECT 1,number,0,2100+line,'Market','Line',-5 FROM entries, (SELECT 0 AS line UNION ALL SELECT 1)
    WHERE creator=1 AND number%10=0;
COMMIT;
)sql";

sqlite3 *openOrDie(const QString &path, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, flags, nullptr) != SQLITE_OK)
        qFatal("cannot open the benchmark's database");
    return database;
}

QByteArray fixtureScript()
{
    QFile script(QStringLiteral(TALLOMIR_SOURCE_DIR "/tests/store/fixtures/version9.sql"));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture of data version 9");
    return script.readAll();
}

// Every table of `source` made in a fresh file at `destination` from its own text, then filled
// with INSERT INTO … SELECT *.
void copyEveryTable(const QString &source, const QString &destination)
{
    sqlite3 *database = openOrDie(source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const QByteArray target = QFile::encodeName(destination);
    sqlite3_stmt *attach = nullptr;
    sqlite3_prepare_v2(database, "ATTACH DATABASE ? AS fresh", -1, &attach, nullptr);
    sqlite3_bind_text(attach, 1, target.constData(), int(target.size()), SQLITE_STATIC);
    if (sqlite3_step(attach) != SQLITE_DONE)
        qFatal("cannot attach the baseline's database: %s", sqlite3_errmsg(database));
    sqlite3_finalize(attach);
    QList<std::pair<QByteArray, QByteArray>> tables;
    sqlite3_stmt *schema = nullptr;
    sqlite3_prepare_v2(database, "SELECT name, sql FROM main.sqlite_master WHERE type='table'", -1, &schema,
                       nullptr);
    while (sqlite3_step(schema) == SQLITE_ROW)
        tables.append(std::pair(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(schema, 0))),
                                QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(schema, 1)))));
    sqlite3_finalize(schema);
    QByteArray copy = "BEGIN;";
    for (const auto &[name, sql] : tables) {
        QByteArray create = sql;
        create.replace("CREATE TABLE ", "CREATE TABLE fresh.");
        copy += create + ";INSERT INTO fresh." + name + " SELECT * FROM main." + name + ";";
    }
    copy += "COMMIT;";
    BenchExecOrDie(database, copy.constData());
    sqlite3_close(database);
}

void BM_UpgradeFromDataVersion9(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("original.db"));
    sqlite3 *database = openOrDie(original, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    BenchExecOrDie(database, fixtureScript().constData());
    BenchExecOrDie(database, registerRows, state.range(0));
    sqlite3_close(database);

    const QString copy = folder.filePath(QStringLiteral("Accounts.db"));
    const QString copied = folder.filePath(QStringLiteral("copied.db"));
    BenchRatio::compareElapsed(
        state,
        [&] {
            QFile::remove(copy);
            QFile::remove(copied);
            if (!QFile::copy(original, copy))
                qFatal("cannot copy the benchmark's database");
        },
        [&] { copyEveryTable(copy, copied); },
        [&] {
            if (!TLMAccountsDocument::upgrade(copy, false))
                state.SkipWithError("the upgrade failed");
        });
}

} // namespace

BENCHMARK(BM_UpgradeFromDataVersion9)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
