// Voiding 10% of an account's entries, selected in the register, from the command to the refreshed
// register, balances and stored account row, in accounts of 10,000 and 100,000 entries, against what
// the same work costs done plainly in the same run: the entries' flags updated with the SQLite C
// API in one transaction, and the flags flipped in a plain QTableView's std::vector model, which is
// reset and painted. The selection stays, so rounds void and make valid in turn on both sides.
#include "BenchEntryRegister.h"
#include "BenchOffscreenMain.h"
#include "BenchPlainEntries.h"
#include "BenchRatio.h"
#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/ZARNOutlineView.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <vector>

namespace {

using bench::OpenDocument;

// The plain work: the flags in one transaction, the vector and the table.
struct PlainVoid
{
    bench::PlainDatabase plain;
    bench::PlainTable table;
    std::vector<int> flags;

    explicit PlainVoid(int count)
        : plain("CREATE TABLE entries (number INTEGER, date INTEGER, amount REAL, entryFlags INTEGER);"
                "CREATE INDEX entriesNumber ON entries(number);",
                "INSERT INTO entries VALUES (?,?,?,1)", count),
          table(count), flags(size_t(count), 1)
    {
    }
    void toggle()
    {
        plain.inTransaction([&] {
            plain.eachStep("UPDATE entries SET entryFlags=? WHERE number=?",
                           bench::everyRow(10, qint64(table.entries.size())),
                           [&](sqlite3_stmt *update, qint64 row) {
                               int &flag = flags[size_t(row)];
                               flag ^= 0x80;
                               sqlite3_bind_int(update, 1, flag);
                               sqlite3_bind_int64(update, 2, table.entries[size_t(row)].number);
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
    PlainVoid plain(int(state.range(0)));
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
