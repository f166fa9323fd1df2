// Writing and reading a register's rows against raw SQLite doing the same rows: the record layer may
// cost a small constant factor over prepared statements, and must grow linearly with the register.
// One entry in five is split in three lines, as in a household register.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchTemplateDatabase.h"

#include <sqlite3.h>

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;

using namespace BenchEntries;

// The call is qualified because this one-parameter function hides the helper of the same name that
// the using-directive brings in. Every benchmark here shares this mix: 10,000 entries give 2,000
// split ones and 6,000 line rows.
Entries makeEntries(int count)
{
    return BenchEntries::makeEntries(count, 5, 3);
}

using Database = BenchTemplateDatabase;

// Callers open the transaction first, so that the rows are committed together. A failed write ends
// the process, since a time taken over part of the rows would say nothing.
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
            // the floor stays low. The type is asked per value because SQLite lets it differ from
            // row to row. NULL falls to the default, as there is nothing to fetch.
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
    Entries entries;
    Database database;
    // New entries every round: a reopened database may come back at the address of the last one,
    // and entries that wrote there would take their rows for known.
    BenchRatio::compare(
        state,
        [&] {
            database.reset();
            entries = makeEntries(int(state.range(0)));
        },
        [&] {
            // Both sides put all their rows in one transaction, so the commit is paid once each
            // and the ratio compares the work per row.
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
void fill(Database &database, const Entries &entries)
{
    // The rows go in through the entries' own writer and not through rawInsert, so that the
    // objects passed in know afterwards that they are stored. The rewriting benchmark depends on
    // this.
    database.reset();
    database.exec("BEGIN");
    writeEach(database.handle(), entries);
    database.exec("COMMIT");
}

// The entries are dropped when this returns; the reading benchmarks need only the rows they leave
// behind.
void fill(Database &database, int count)
{
    fill(database, makeEntries(count));
}

// The UPDATE of every column of the entry's row and the rewrite of its lines, bound from the entry
// through statements prepared once: the baseline of rewriting stored entries.
void rawRewrite(sqlite3 *database, const Entries &entries)
{
    // The three statements are compiled and finalized within the call, so each timed round of the
    // baseline pays for that once, however many entries it rewrites.
    sqlite3_stmt *update = nullptr, *remove = nullptr, *line = nullptr;
    sqlite3_prepare_v2(database, TLMAccountEntry::SQLite3UpdateSQL, -1, &update, nullptr);
    sqlite3_prepare_v2(database, "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?", -1,
                       &remove, nullptr);
    // Naming no columns, this insert needs the table to have exactly eight, in the order bound
    // below: entry identity (two), category (two), payee, description, amount and exchanged
    // amount.
    sqlite3_prepare_v2(database, "INSERT INTO splitlineitems VALUES (?,?,?,?,?,?,?,?)", -1, &line, nullptr);
    // A stepped statement must be reset before it can be bound again for the next record. The
    // reset keeps the old bindings, so every parameter that changes has to be bound anew.
    const auto step = [](sqlite3_stmt *statement) {
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("the raw rewrite failed");
        sqlite3_reset(statement);
    };
    for (const auto &record : entries) {
        // An identity takes two parameters: the account fills 1 and 2, and the date follows at 3.
        // The positions must keep to the order of SQLite3UpdateSQL; a column added in its middle
        // shifts all the numbers after it.
        bindUIID(update, 1, theAccount().idee());
        sqlite3_bind_int(update, 3, record->date());
        sqlite3_bind_double(update, 4, record->amount());
        sqlite3_bind_int(update, 5, record->checkNumber());
        sqlite3_bind_int(update, 6, record->entryFlags());
        bindUIID(update, 7, record->category());
        bindUIID(update, 9, record->type());
        bindText(update, 11, record->description());
        bindText(update, 12, record->toFrom());
        bindText(update, 13, record->notes());
        bindUIID(update, 14, record->schedule());
        bindUIID(update, 16, record->linkedEntry());
        bindUIID(update, 18, record->linkedAccount());
        sqlite3_bind_double(update, 20, record->linkedExchangedAmount());
        // From here some columns get constants instead of values of the entry: 21 and 22 a null
        // identity, 28 to 31 zeros and 32 NULL. They are bound all the same, so that the statement
        // writes its full width.
        bindUIID(update, 21, QVUIIDMake(QVUIIDNullCreator, 0));
        sqlite3_bind_double(update, 23, record->modifiedDate());
        sqlite3_bind_double(update, 24, record->userModifiedDate());
        bindUIID(update, 25, record->checkAddress());
        sqlite3_bind_double(update, 27, record->createdDate());
        for (int column : {28, 29, 30})
            sqlite3_bind_int(update, column, 0);
        sqlite3_bind_double(update, 31, 0.0);
        sqlite3_bind_null(update, 32);
        // The entry's own identity comes last, at 33 and 34, after the 32 parameters for the other
        // values.
        bindUIID(update, 33, record->idee());
        step(update);
        // The rounds never change how an entry is split, so an unsplit one has no stored lines and
        // is spared the DELETE.
        if (record->splitLineItems().isEmpty())
            continue;
        // The old lines go before the new ones are inserted, so a split entry still has three
        // lines after any number of rounds.
        bindUIID(remove, 1, record->idee());
        step(remove);
        for (const auto &split : record->splitLineItems()) {
            bindUIID(line, 1, record->idee());
            bindUIID(line, 3, split->category());
            bindText(line, 5, split->toFrom());
            bindText(line, 6, split->description());
            sqlite3_bind_double(line, 7, split->amount());
            sqlite3_bind_double(line, 8, split->exchangedAmount());
            step(line);
        }
    }
    sqlite3_finalize(update);
    sqlite3_finalize(remove);
    sqlite3_finalize(line);
}

// Entries that know their rows (written once before) rewritten one call each, as edits store them.
void BM_RewriteEntriesOneCallEach(benchmark::State &state)
{
    const Entries entries = makeEntries(int(state.range(0)));
    Database database;
    fill(database, entries);
    // The same entry objects serve fill and both sides; fresh ones would not know their rows.
    // Rewriting leaves as many rows as it found, so nothing has to be prepared between rounds.
    BenchRatio::compare(
        state, [] {},
        [&] {
            database.exec("BEGIN");
            rawRewrite(database.handle(), entries);
            database.exec("COMMIT");
        },
        [&] {
            database.exec("BEGIN");
            writeEach(database.handle(), entries);
            database.exec("COMMIT");
        });
}

// Both tables are read whole and separately, without matching lines to their entries. This is the
// floor for both reading benchmarks.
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
            // The result lives only inside the timed function, so letting go of the list counts as
            // part of the reading.
            const auto read =
                TLMAccountEntry::entriesOfAccountWithSQLite3(database.handle(), theAccount().idee());
            // The count is checked in every round, so that a failed or partial read cannot pass
            // for a fast one. It covers entries only, not their split lines.
            if (!read || read->size() != state.range(0))
                qFatal("the register was not read whole");
        });
}

void BM_ReadEntriesOneAtATime(benchmark::State &state)
{
    Database database;
    fill(database, int(state.range(0)));
    // The columns are named through the record class's own list, as entryWithSQLite3 gets nothing
    // but the statement and must find them where it expects them.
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

// With UseManualTime the library reports the time set for each round, not its own clock around the
// whole round, which would count the preparation and the baseline too. The sizes are ten times
// apart, so linear growth shows as about ten times the time.
BENCHMARK(BM_WriteEntriesOneCallEach)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteEntriesOneCallEach)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntriesOneAtATime)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAccountTogether)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
