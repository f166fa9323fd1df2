// Moving 1% of an account's entries by dropping their drag onto another account of the accounts
// list, from the drop to the refreshed register and list, in accounts of 10,000 and 100,000
// entries, against what the same work costs done plainly in the same run: the rows' account
// columns updated with the SQLite C API in one transaction, and the rows taken out of a plain
// QTableView's std::vector model, which is reset and painted. The drag's data is made before each
// round, as the drag's start makes it. Both sides lose the same rows each round, so the accounts
// shrink alike; a fixed number of rounds keeps them near their size.
#include "BenchEntryRegister.h"
#include "BenchOffscreenMain.h"
#include "BenchOpenWindow.h"
#include "BenchRatio.h"
#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMAccountsDocumentController.h"
#include "mainwindow/TLMAccountsListModel.h"
#include "mainwindow/TLMAccountsOutlineView.h"
#include "model/accounts/TLMAccount.h"
#include "store/TLMAccountsDocument.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using bench::OpenDocument;
using bench::PlainEntry;
using bench::PlainModel;

// Every hundredth row of `count`.
std::vector<qint64> onePercent(qint64 count)
{
    std::vector<qint64> rows;
    for (qint64 row = 0; row < count; row += 100)
        rows.push_back(row);
    return rows;
}

// The plain work: the rows' account columns in one transaction, the vector and the table.
struct PlainMove
{
    QTemporaryDir folder;
    sqlite3 *database = nullptr;
    std::vector<PlainEntry> entries;
    PlainModel model{entries};
    QTableView view;

    explicit PlainMove(int count)
    {
        sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("plain.db"))).constData(), &database);
        sqlite3_exec(
            database,
            "CREATE TABLE entries (number INTEGER, date INTEGER, amount REAL, accountCreator INTEGER,"
            " accountNumber INTEGER);"
            "CREATE INDEX entriesNumber ON entries(number);",
            nullptr, nullptr, nullptr);
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO entries VALUES (?,?,?,0,10001)", -1, &insert, nullptr);
        for (int i = 0; i < count; ++i) {
            entries.push_back({20200101 + (i % 28), i, double((i % 7) - 3)});
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_int(insert, 2, entries.back().date);
            sqlite3_bind_double(insert, 3, entries.back().amount);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        view.setModel(&model);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
    }
    ~PlainMove() { sqlite3_close(database); }
    void move()
    {
        const std::vector<qint64> rows = onePercent(qint64(entries.size()));
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *update = nullptr;
        sqlite3_prepare_v2(database, "UPDATE entries SET accountCreator=?, accountNumber=? WHERE number=?",
                           -1, &update, nullptr);
        for (qint64 row : rows) {
            sqlite3_bind_int(update, 1, 0);
            sqlite3_bind_int(update, 2, 10002);
            sqlite3_bind_int64(update, 3, entries[size_t(row)].number);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        size_t next = 0, kept = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (next < rows.size() && qint64(i) == rows[next]) {
                ++next;
                continue;
            }
            entries[kept++] = entries[i];
        }
        entries.resize(kept);
        model.reset();
        view.viewport()->repaint();
    }
};

void BM_MoveOnePercent(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.window) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    TLMAccountsOutlineView &accounts = *window.accountsListView();
    TLMAccount *savings = open.document->accounts().at(1).get();
    PlainMove plain(int(state.range(0)));
    std::unique_ptr<QMimeData> dragged;
    const auto prepare = [&] {
        if (dragged)
            return;
        QModelIndexList rows;
        for (const qint64 row : onePercent(list.rowCount()))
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
        QCoreApplication::processEvents();
        dragged.reset();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.move(); }, move);
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
    state.counters["moved"] = double(savings->entries().size());
}

} // namespace

// The argument is the number of entries in the account; each round moves 1% of what is left.
BENCHMARK(BM_MoveOnePercent)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
