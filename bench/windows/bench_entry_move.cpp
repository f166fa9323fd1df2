// Moving 1% of an account's entries by dropping their drag onto another account of the accounts
// list, from the drop to the refreshed register and list, in accounts of 10,000 and 100,000
// entries, against what the same work costs done plainly in the same run: the rows' account columns
// updated with the SQLite C API in one transaction, in a copy of the document's database, and the
// rows taken out of a plain QTableView's std::vector model, which is reset and painted. The drag's
// data is made before each round, as the drag's start makes it. Both sides lose the same rows each
// round, so the accounts shrink alike; a fixed number of rounds keeps them near their size.
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "bench/support/BenchDocumentRows.h"
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "foundation/identifiers/QVUIID.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using bench::OpenDocument;

// The plain work: the rows' account columns in one transaction in a copy of the document's
// database, the vector and the table, which lists the register's entries in its order.
struct PlainMove
{
    bench::PlainDatabase plain;
    bench::PlainTable table;
    const QVUIID target;

    PlainMove(sqlite3 *document, const TLMAccountEntryOutlineViewController &list, const TLMAccount &target)
        : plain(document), table(bench::plainEntriesOf(list.entries())), target(target.idee())
    {
    }
    void move()
    {
        const std::vector<qint64> rows = bench::everyRow(100, qint64(table.entries.size()));
        plain.inTransaction([&] {
            plain.eachStep(
                "UPDATE entries SET accountCreator=?, accountNumber=? WHERE creator=? AND number=?", rows,
                [&](sqlite3_stmt *update, qint64 row) {
                    const bench::PlainEntry &entry = table.entries[size_t(row)];
                    sqlite3_bind_int(update, 1, target.creator);
                    sqlite3_bind_int(update, 2, target.number);
                    sqlite3_bind_int(update, 3, entry.creator);
                    sqlite3_bind_int64(update, 4, entry.number);
                });
        });
        table.removeRows(rows);
        table.repaint();
    }
};

void BM_MoveOnePercent(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    TLMAccountsOutlineView &accounts = *window.accountsListView();
    TLMAccount *savings = open.document->accounts().at(1).get();
    PlainMove plain(open.document->database(), list, *savings);
    std::unique_ptr<QMimeData> dragged;
    const auto prepare = [&] {
        bench::settleEvents();
        if (dragged)
            return;
        QModelIndexList rows;
        for (const qint64 row : bench::everyRow(100, list.rowCount()))
            rows.append(list.index(int(row), 0));
        dragged.reset(list.mimeData(rows));
    };
    const auto move = [&] {
        const QPoint at = accounts.visualRect(window.accountsListModel()->indexForItem(savings)).center();
        // The drop arrives as a drag does: entering the list, moving over the row, dropped.
        QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(accounts.viewport(), &enter);
        QDragMoveEvent over(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(accounts.viewport(), &over);
        QDropEvent drop(QPointF(at), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(accounts.viewport(), &drop);
        bench::settleEvents();
        dragged.reset();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.move(); }, move);
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
    state.counters["moved"] = double(savings->entries().size());
}

} // namespace

// The argument is the number of entries in the account; each round moves 1% of what is left.
BENCHMARK(BM_MoveOnePercent)->Apply(bench::inRegisterSizes)->Iterations(10);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
