// Reading the other finance program's document runs over stores of years of transactions; it
// should cost what reading the rows costs. The store holds one account's transactions with a user
// payee each, one in five split over two cash-flow rows, the others with one row and a category.
// The work is the readers' whole parse (the private copy of the store, the lists, one statement of
// cash-flow rows per transaction, the digests). The floor is raw SQLite reading the same rows with
// one joined query into plain structs.
//
// The goal: at most 4x the floor at both sizes, and 100,000 transactions at most 12x the time of
// 10,000.
//
// As in the QIF benchmark, the thresholds of the C library's memory are fixed, so that both sizes
// are measured alike.
#include "bench/support/BenchRatio.h"
#include "interchange/documents/TLMQEMImport.h"
#include "interchange/documents/TLMQuickenImport.h"

#include <QDir>
#include <QTemporaryDir>

#include <malloc.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

struct PlainRow
{
    int64_t number;
    int64_t date;
    double amount;
    std::string note;
    std::string payee;
    int64_t category;
    double lineAmount;
};

void exec(sqlite3 *database, const char *sql)
{
    sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

// A store of `count` transactions in the layout both readers read.
QString makeStore(const QTemporaryDir &folder, int64_t count)
{
    const QString path = folder.filePath(QStringLiteral("store-%1.sqlite").arg(count));
    sqlite3 *database = nullptr;
    sqlite3_open(path.toUtf8().constData(), &database);
    exec(
        database,
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
        "CREATE TABLE ZTRANSACTION (Z_PK INTEGER PRIMARY KEY, ZACCOUNT INTEGER, ZENTEREDDATE TIMESTAMP, "
        "ZAMOUNT DECIMAL, ZUSERPAYEE INTEGER, ZFIPAYEE INTEGER, ZACTION INTEGER, ZNOTE VARCHAR, "
        "ZRECONCILESTATUS INTEGER, ZCHECKNUMBER INTEGER, ZCREATIONDATE TIMESTAMP, ZCREATIONTIMESTAMP "
        "TIMESTAMP, "
        "ZCHECKPAYCHECK INTEGER, ZQUICKPAYPAYMENT INTEGER);"
        "CREATE INDEX ZTRANSACTION_ZACCOUNT ON ZTRANSACTION (ZACCOUNT, ZCREATIONDATE);"
        "CREATE TABLE ZCASHFLOWTRANSACTIONENTRY (Z_PK INTEGER PRIMARY KEY, ZPARENT INTEGER, ZCATEGORYTAG "
        "INTEGER, "
        "ZNOTE VARCHAR, ZAMOUNT DECIMAL, ZSEQUENCENUMBER INTEGER);"
        "CREATE INDEX ZCASHFLOW_ZPARENT ON ZCASHFLOWTRANSACTIONENTRY (ZPARENT, ZSEQUENCENUMBER);"
        "CREATE TABLE ZTAG (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME VARCHAR, ZPARENTCATEGORY INTEGER, "
        "ZTAXRELATED INTEGER, ZUSERASSIGNABLE INTEGER);"
        "CREATE INDEX ZTAG_ZPARENT ON ZTAG (ZPARENTCATEGORY);"
        "CREATE TABLE ZUSERPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
        "CREATE TABLE ZFIPAYEE (Z_PK INTEGER PRIMARY KEY, ZALIAS INTEGER, ZNAME VARCHAR);"
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR, Z_PLIST BLOB);"
        "INSERT INTO ZACCOUNT VALUES (1, 'Checking');");
    exec(database,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
         "INSERT INTO ZTAG SELECT i, 37, 'Category ' || i, CASE WHEN i > 8 THEN i % 8 + 1 END, 0, 1 "
         "FROM n;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO ZUSERPAYEE SELECT i, 'Payee ' || i FROM n;");
    const std::string rows =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
        ") INSERT INTO ZTRANSACTION SELECT i, 1, 700000000 + i * 3600, -(i % 997) - 0.25, i % 200 + 1, 0, 0, "
        "'Transaction ' || i, i % 2, CASE WHEN i % 7 = 0 THEN i ELSE 0 END, 600000000 + i, 600000000 + i, 0, "
        "0 "
        "FROM n;"
        "INSERT INTO ZCASHFLOWTRANSACTIONENTRY (ZPARENT, ZCATEGORYTAG, ZNOTE, ZAMOUNT, ZSEQUENCENUMBER) "
        "SELECT Z_PK, Z_PK % 40 + 1, 'line', ZAMOUNT, 0 FROM ZTRANSACTION;"
        "INSERT INTO ZCASHFLOWTRANSACTIONENTRY (ZPARENT, ZCATEGORYTAG, ZNOTE, ZAMOUNT, ZSEQUENCENUMBER) "
        "SELECT Z_PK, Z_PK % 39 + 1, 'second', 1, 1 FROM ZTRANSACTION WHERE Z_PK % 5 = 0; COMMIT;";
    exec(database, rows.c_str());
    sqlite3_close(database);
    return path;
}

std::vector<PlainRow> plainRead(const QString &path)
{
    std::vector<PlainRow> rows;
    sqlite3 *database = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        database,
        "SELECT t.Z_PK, t.ZENTEREDDATE, t.ZAMOUNT, t.ZNOTE, p.ZNAME, c.ZCATEGORYTAG, c.ZAMOUNT "
        "FROM ZTRANSACTION t LEFT JOIN ZUSERPAYEE p ON p.Z_PK = t.ZUSERPAYEE "
        "LEFT JOIN ZCASHFLOWTRANSACTIONENTRY c ON c.ZPARENT = t.Z_PK WHERE t.ZACCOUNT = ? "
        "ORDER BY t.ZCREATIONDATE, c.ZSEQUENCENUMBER",
        -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, 1);
    const auto text = [&](int column) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return bytes ? std::string(bytes) : std::string();
    };
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                        sqlite3_column_double(statement, 2), text(3), text(4),
                        sqlite3_column_int64(statement, 5), sqlite3_column_double(statement, 6)});
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

template <typename Reader> QVariantMap readerRead(const QString &path)
{
    std::unique_ptr<Reader> reader = Reader::initWithFile(path);
    return reader ? reader->parse() : QVariantMap();
}

template <typename Reader> void BM_ReadStore(benchmark::State &state)
{
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    QTemporaryDir folder;
    const QString path = makeStore(folder, state.range(0));
    const QVariantList entries = readerRead<Reader>(path)
                                     .value(TLMImportAccountsKey)
                                     .toList()
                                     .value(0)
                                     .toMap()
                                     .value(TLMImportEntriesKey)
                                     .toList();
    if (entries.size() != state.range(0)) {
        state.SkipWithError("the reader did not read every transaction");
        return;
    }
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(plainRead(path)); },
        [&] { benchmark::DoNotOptimize(readerRead<Reader>(path)); });
}

void BM_ReadLighterEditionStore(benchmark::State &state)
{
    BM_ReadStore<TLMQEMImport>(state);
}

void BM_ReadFullEditionStore(benchmark::State &state)
{
    BM_ReadStore<TLMQuickenImport>(state);
}

} // namespace

BENCHMARK(BM_ReadLighterEditionStore)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity();
BENCHMARK(BM_ReadFullEditionStore)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity();
