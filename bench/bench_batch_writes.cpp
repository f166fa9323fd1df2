// Inserting a large register in one batch against raw SQLite inserting the same rows with its two
// statements prepared once in one transaction: the document's batch writer may cost at most 1.3
// times as much. One entry in ten is split in two lines, as an import of a long statement gives.
#include "bench/BenchEntries.h"
#include "bench/BenchRatio.h"
#include "bench/BenchTemplateDatabase.h"
#include "model/TLMAccountEntrySplitLineItem.h"
#include "store/TLMAccountsDocument.h"

#include <sqlite3.h>

namespace {

using namespace BenchEntries;

// Fills two neighbouring parameters, creator then number, so an id bound at 1 leaves 3 as the next
// free index.
void bindUIID(sqlite3_stmt *statement, int index, const QVUIID &idee)
{
    sqlite3_bind_int(statement, index, idee.creator);
    sqlite3_bind_int(statement, index + 1, idee.number);
}

// The rows the batch writer stores, every column bound from the entry, through two statements
// prepared once.
void rawInsert(sqlite3 *database, const TLMAccountEntryList &entries)
{
    sqlite3_stmt *entry = nullptr, *line = nullptr;
    // Neither statement names columns, so parameter n goes to the table's nth column and the
    // indexes below must follow the table's order.
    sqlite3_prepare_v2(
        database,
        "INSERT INTO entries VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?)",
        -1, &entry, nullptr);
    sqlite3_prepare_v2(database, "INSERT INTO splitlineitems VALUES (?,?,?,?,?,?,?,?)", -1, &line, nullptr);
    for (const auto &record : entries) {
        bindUIID(entry, 1, theAccount().idee());
        bindUIID(entry, 3, record->idee());
        sqlite3_bind_int(entry, 5, record->date());
        sqlite3_bind_double(entry, 6, record->amount());
        sqlite3_bind_int(entry, 7, record->checkNumber());
        sqlite3_bind_int(entry, 8, record->entryFlags());
        bindUIID(entry, 9, record->category());
        bindUIID(entry, 11, record->type());
        bindText(entry, 13, record->description());
        bindText(entry, 14, record->toFrom());
        bindText(entry, 15, record->notes());
        bindUIID(entry, 16, record->schedule());
        bindUIID(entry, 18, record->linkedEntry());
        bindUIID(entry, 20, record->linkedAccount());
        sqlite3_bind_double(entry, 22, record->linkedExchangedAmount());
        // Constants fill columns 23 and 24 here and 30 to 34 below, the same in each row.
        bindUIID(entry, 23, QVUIIDMake(QVUIIDNullCreator, 0));
        sqlite3_bind_double(entry, 25, record->modifiedDate());
        sqlite3_bind_double(entry, 26, record->userModifiedDate());
        bindUIID(entry, 27, record->checkAddress());
        sqlite3_bind_double(entry, 29, record->createdDate());
        for (int column : {30, 31, 32})
            sqlite3_bind_int(entry, column, 0);
        sqlite3_bind_double(entry, 33, 0.0);
        sqlite3_bind_null(entry, 34);
        // qFatal ends the process, so a failed insert cannot pass for a fast one.
        if (sqlite3_step(entry) != SQLITE_DONE)
            qFatal("the raw insert failed");
        // A stepped statement takes no new bindings until it is reset; the reset keeps the old
        // values, which the next entry overwrites.
        sqlite3_reset(entry);
        for (const auto &split : record->splitLineItems()) {
            // The entry's id ties the line to its entry.
            bindUIID(line, 1, record->idee());
            bindUIID(line, 3, split->category());
            bindText(line, 5, split->toFrom());
            bindText(line, 6, split->description());
            sqlite3_bind_double(line, 7, split->amount());
            sqlite3_bind_double(line, 8, split->exchangedAmount());
            if (sqlite3_step(line) != SQLITE_DONE)
                qFatal("the raw insert failed");
            sqlite3_reset(line);
        }
    }
    // Both must be finalized, since an open statement would keep sqlite3_close from closing the
    // connection.
    sqlite3_finalize(entry);
    sqlite3_finalize(line);
}

// Builds the entries once, outside the timing, and gives both sides the same list. With 100000
// entries, numbers 0, 10, 20 and so on are split, so 10000 of them bring 20000 lines and the raw
// side inserts 120000 rows a round.
void BM_WriteEntriesInOneBatch(benchmark::State &state)
{
    const TLMAccountEntryList entries = makeEntries(int(state.range(0)), 10, 2);
    BenchTemplateDatabase database;
    TLMAccountsDocument document;
    // compare calls the reset untimed before each side, and each side asks for the handle
    // afterwards, so none is kept across a reset.
    BenchRatio::compare(
        state, [&] { database.reset(); },
        [&] {
            // Without this transaction SQLite would commit after each insert and make the baseline
            // far slower.
            database.exec("BEGIN");
            rawInsert(database.handle(), entries);
            database.exec("COMMIT");
        },
        [&] {
            if (!document.writeEntries(entries, database.handle()))
                qFatal("the batch writer failed");
        });
}

} // namespace

BENCHMARK(BM_WriteEntriesInOneBatch)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
