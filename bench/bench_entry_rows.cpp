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

// The 5 and 3 set the split ratio for both the write and the read benchmarks. The inner call must
// stay qualified, since this one-argument function hides the three-argument one of the same name.
Entries makeEntries(int count)
{
    return BenchEntries::makeEntries(count, 5, 3);
}

using Database = BenchTemplateDatabase;

// Opens no transaction itself: callers put BEGIN and COMMIT around it, as otherwise SQLite would
// commit each statement on its own and the commits would dominate the cost. A failed write ends
// the whole run.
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
            // Each value is fetched in the type it is stored in, so SQLite converts nothing and
            // the baseline stays minimal. NULL falls to the default case, with nothing to fetch.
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
    // Built once, before the comparison, so both sides write the same entries and making them is
    // no part of either side's work.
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
    // Emptying first makes the register hold exactly `count` entries, which BM_ReadAccountTogether
    // checks against.
    database.reset();
    database.exec("BEGIN");
    writeEach(database.handle(), makeEntries(count));
    database.exec("COMMIT");
}

// The baseline for both read benchmarks: two separate scans, without matching split lines to their
// entries.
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
            // A short or failed read would pass for a fast one, so it stops the run instead.
            if (!read || read->size() != state.range(0))
                qFatal("the register was not read whole");
        });
}

void BM_ReadEntriesOneAtATime(benchmark::State &state)
{
    Database database;
    fill(database, int(state.range(0)));
    // The column list comes from TLMAccountEntry itself, so that the row reader, which gets only
    // the statement, finds the columns it expects.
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

// With sizes ten times apart, linear growth shows as about ten times the time. Manual timing makes
// the library report the durations handed to it, not those of its own clock.
BENCHMARK(BM_WriteEntriesOneCallEach)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntriesOneAtATime)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAccountTogether)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
