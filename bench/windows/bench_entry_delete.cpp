// Deleting 1% of an account's entries, selected in the register, from the command to the refreshed
// register and selection, in accounts of 10,000 and 100,000 entries, against what the same work
// costs done plainly in the same run: the rows deleted and their tombstones inserted with the
// SQLite C API in one transaction, in a copy of the document's database, and the rows taken out of
// a plain QTableView's std::vector model, which is reset and painted. Both sides lose the same rows
// each round, so the accounts shrink alike; a fixed number of rounds keeps them near their size.
#include "bench/support/BenchDocumentRows.h"
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/windows/QVAlert.h"

#include <QCoreApplication>

#include <vector>

namespace {

using bench::OpenDocument;

// The plain work: the rows and tombstones in one transaction in a copy of the document's database,
// the vector and the table, which lists the register's entries in its order.
struct PlainDelete
{
    bench::PlainDatabase plain;
    bench::PlainTable table;

    PlainDelete(sqlite3 *document, const TLMAccountEntryOutlineViewController &list)
        : plain(document), table(bench::plainEntriesOf(list.entries()))
    {
    }
    void remove()
    {
        const std::vector<qint64> rows = bench::everyRow(100, qint64(table.entries.size()));
        plain.inTransaction([&] {
            bench::PlainEraser eraser(plain.database);
            for (qint64 row : rows)
                eraser.remove(table.entries[size_t(row)]);
        });
        table.removeRows(rows);
        table.repaint();
    }
};

void BM_DeleteOnePercent(benchmark::State &state)
{
    const bool confirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    TLMAccountsDocumentController::setEntryDeleteAlertRunner([](QVAlert &) { return qint64(0); });
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    PlainDelete plain(open.document->database(), list);
    const auto prepare = [&] {
        bench::settleEvents();
        if (list.selectedEntries().size() <= 1)
            list.selectRows(bench::everyRow(100, list.outlineView()->numberOfRows()));
    };
    const auto remove = [&] {
        window.Entry_Delete();
        bench::settleEvents();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.remove(); }, remove);
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
    TLMAccountsDocumentController::setEntryDeleteAlertRunner(nullptr);
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(confirm);
}

} // namespace

// The argument is the number of entries in the account; each round removes 1% of what is left.
BENCHMARK(BM_DeleteOnePercent)->Apply(bench::inRegisterSizes)->Iterations(10);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
