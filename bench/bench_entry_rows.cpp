// Writing and reading a register's rows against raw SQLite doing the same rows: the record layer may
// cost a small constant factor over prepared statements, and must grow linearly with the register.
// One entry in five is split in three lines, as in a household register.
#include "bench/BenchEntries.h"
#include "bench/BenchRatio.h"
#include "bench/BenchTemplateDatabase.h"

#include <sqlite3.h>

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;

using namespace BenchEntries;

Entries makeEntries(int count)
{
    return BenchEntries::makeEntries(count, 5, 3);
}

using Database = BenchTemplateDatabase;

// The same rows as the entry writer stores, through two statements prepared once.
void rawInsert(sqlite3 *database, const Entries &entries)
{
    sqlite3_stmt *entry = nullptr, *line = nullptr;
    sqlite3_prepare_v2(
        database,
        "INSERT INTO entries VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?)",
        -1, &entry, nullptr);
    sqlite3_prepare_v2(database, "INSERT INTO splitlineitems VALUES (?,?,?,?,?,?,?,?)", -1, &line, nullptr);
    for (const auto &record : entries) {
        sqlite3_bind_int64(entry, 1, theAccount().idee().creator);
        sqlite3_bind_int64(entry, 2, theAccount().idee().number);
        sqlite3_bind_int64(entry, 3, record->idee().creator);
        sqlite3_bind_int64(entry, 4, record->idee().number);
        sqlite3_bind_int64(entry, 5, record->date());
        sqlite3_bind_double(entry, 6, record->amount());
        sqlite3_bind_int64(entry, 8, record->entryFlags());
        bindText(entry, 13, record->description());
        bindText(entry, 14, record->toFrom());
        bindText(entry, 15, record->notes());
        for (int column : {9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 30, 31, 32})
            sqlite3_bind_int64(entry, column, 0);
        for (int column : {7, 22, 25, 26, 29, 33})
            sqlite3_bind_double(entry, column, 0);
        sqlite3_bind_null(entry, 34);
        sqlite3_step(entry);
        sqlite3_reset(entry);
        for (const auto &split : record->splitLineItems()) {
            sqlite3_bind_int64(line, 1, record->idee().creator);
            sqlite3_bind_int64(line, 2, record->idee().number);
            sqlite3_bind_int64(line, 3, split->category().creator);
            sqlite3_bind_int64(line, 4, split->category().number);
            bindText(line, 5, split->toFrom());
            bindText(line, 6, split->description());
            sqlite3_bind_double(line, 7, split->amount());
            sqlite3_bind_double(line, 8, split->exchangedAmount());
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(entry);
    sqlite3_finalize(line);
}

void writeEach(sqlite3 *database, const Entries &entries)
{
    for (const auto &entry : entries) {
        if (!entry->writeToSQLite3(database))
            qFatal("the entry writer failed");
    }
}

// Steps every column of every row of a table, as the least any reader must do.
void rawSelectAll(sqlite3 *database, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, column));
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, column));
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
}

void BM_WriteEntriesOneCallEach(benchmark::State &state)
{
    const Entries entries = makeEntries(int(state.range(0)));
    Database database;
    BenchRatio::compare(
        state, [&] { database.reset(); },
        [&] {
            database.exec("BEGIN");
            rawInsert(database.handle(), entries);
            database.exec("COMMIT");
        },
        [&] {
            database.exec("BEGIN");
            writeEach(database.handle(), entries);
            database.exec("COMMIT");
        });
}

// A database holding the register, written once for all rounds.
void fill(Database &database, int count)
{
    database.reset();
    database.exec("BEGIN");
    writeEach(database.handle(), makeEntries(count));
    database.exec("COMMIT");
}

void rawSelectRegister(sqlite3 *database)
{
    rawSelectAll(database, "SELECT * FROM entries");
    rawSelectAll(database, "SELECT * FROM splitlineitems");
}

void BM_ReadAccountTogether(benchmark::State &state)
{
    Database database;
    fill(database, int(state.range(0)));
    BenchRatio::compare(
        state, [] {}, [&] { rawSelectRegister(database.handle()); },
        [&] {
            const auto read =
                TLMAccountEntry::entriesOfAccountWithSQLite3(database.handle(), theAccount().idee());
            if (!read || read->size() != state.range(0))
                qFatal("the register was not read whole");
        });
}

void BM_ReadEntriesOneAtATime(benchmark::State &state)
{
    Database database;
    fill(database, int(state.range(0)));
    const QByteArray select = QByteArray("SELECT ") + TLMAccountEntry::SQLite3ColumnList + " FROM entries";
    BenchRatio::compare(
        state, [] {}, [&] { rawSelectRegister(database.handle()); },
        [&] {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(database.handle(), select.constData(), -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW)
                benchmark::DoNotOptimize(TLMAccountEntry::entryWithSQLite3(statement));
            sqlite3_finalize(statement);
        });
}

} // namespace

BENCHMARK(BM_WriteEntriesOneCallEach)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntriesOneAtATime)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAccountTogether)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
