// Inserting a large register in one batch against raw SQLite inserting the same rows with its two
// statements prepared once in one transaction: the document's batch writer may cost at most 1.3
// times as much. One entry in ten is split in two lines, as an import of a long statement gives.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchTemplateDatabase.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "store/document/TLMAccountsDocument.h"

#include <sqlite3.h>

namespace {

using namespace BenchEntries;

void BM_WriteEntriesInOneBatch(benchmark::State &state)
{
    const TLMAccountEntryList entries = makeEntries(int(state.range(0)), 10, 2);
    BenchTemplateDatabase database;
    TLMAccountsDocument document;
    BenchRatio::compare(
        state, [&] { database.reset(); },
        [&] {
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
