// Voiding 10% of an account's entries, selected in the register, from the command to the refreshed
// register, balances and stored account row, in accounts of 10,000 and 100,000 entries, against
// what the same work costs done plainly in the same run: the entries' flags updated with the SQLite
// C API in one transaction, in a copy of the document's database, and the flags flipped in a plain
// QTableView's std::vector model, which is reset and painted. The selection stays, so rounds void
// and make valid in turn on both sides.
#include "bench/support/BenchDocumentRows.h"
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <vector>

namespace {

using bench::OpenDocument;

// The plain work: the flags in one transaction in a copy of the document's database, the vector and
// the table, which lists the register's entries in its order.
struct PlainVoid
{
    bench::PlainDatabase plain;
    bench::PlainTable table;
    std::vector<int> flags;

    PlainVoid(sqlite3 *document, const TLMAccountEntryOutlineViewController &list)
        : plain(document), table(bench::plainEntriesOf(list.entries()))
    {
        for (const auto &entry : list.entries())
            flags.push_back(entry->entryFlags());
    }
    void toggle()
    {
        plain.inTransaction([&] {
            plain.eachStep("UPDATE entries SET entryFlags=? WHERE creator=? AND number=?",
                           bench::everyRow(10, qint64(table.entries.size())),
                           [&](sqlite3_stmt *update, qint64 row) {
                               const bench::PlainEntry &entry = table.entries[size_t(row)];
                               int &flag = flags[size_t(row)];
                               flag ^= TLMAccountEntry::VoidFlag;
                               sqlite3_bind_int(update, 1, flag);
                               sqlite3_bind_int(update, 2, entry.creator);
                               sqlite3_bind_int64(update, 3, entry.number);
                           });
        });
        table.repaint();
    }
};

void BM_VoidTenPercent(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    PlainVoid plain(open.document->database(), list);
    const std::vector<qint64> rows = bench::everyRow(10, list.outlineView()->numberOfRows());
    const auto prepare = [&] {
        bench::settleEvents();
        if (list.selectedEntries().size() != qsizetype(rows.size()))
            list.selectRows(rows);
    };
    const auto toggle = [&] {
        window.Entry_Void();
        bench::settleEvents();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.toggle(); }, toggle);
    state.counters["selected"] = double(rows.size());
}

} // namespace

// The argument is the number of entries in the account; each round voids or makes valid 10% of them.
BENCHMARK(BM_VoidTenPercent)->Apply(bench::inRegisterSizes)->Iterations(10);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
