// Deleting 1% of an account's entries, selected in the register, from the command to the
// refreshed register and selection, in accounts of 10,000 and 100,000 entries, against what the
// same work costs done plainly in the same run: the rows deleted and their tombstones inserted with
// the SQLite C API in one transaction, and the rows taken out of a plain QTableView's std::vector
// model, which is reset and painted. Both sides lose the same rows each round, so the accounts
// shrink alike; a fixed number of rounds keeps them near their size.
#include "BenchEntryRegister.h"
#include "BenchOffscreenMain.h"
#include "BenchOpenWindow.h"
#include "BenchRatio.h"
#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/QVAlert.h"
#include "widgets/ZARNOutlineView.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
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

// The plain work: the rows and tombstones in one transaction, the vector and the table.
struct PlainDelete
{
    QTemporaryDir folder;
    sqlite3 *database = nullptr;
    std::vector<PlainEntry> entries;
    PlainModel model{entries};
    QTableView view;

    explicit PlainDelete(int count)
    {
        sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("plain.db"))).constData(), &database);
        sqlite3_exec(database,
                     "CREATE TABLE entries (number INTEGER, date INTEGER, amount REAL);"
                     "CREATE INDEX entriesNumber ON entries(number);"
                     "CREATE TABLE removedentries (creator INTEGER, number INTEGER, removedDate REAL);",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO entries VALUES (?,?,?)", -1, &insert, nullptr);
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
    ~PlainDelete() { sqlite3_close(database); }
    void remove()
    {
        const std::vector<qint64> rows = onePercent(qint64(entries.size()));
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *erase = nullptr, *tombstone = nullptr;
        sqlite3_prepare_v2(database, "DELETE FROM entries WHERE number=?", -1, &erase, nullptr);
        sqlite3_prepare_v2(database, "INSERT INTO removedentries VALUES (0,?,?)", -1, &tombstone, nullptr);
        for (qint64 row : rows) {
            sqlite3_bind_int64(erase, 1, entries[size_t(row)].number);
            sqlite3_step(erase);
            sqlite3_reset(erase);
            sqlite3_bind_int64(tombstone, 1, entries[size_t(row)].number);
            sqlite3_bind_double(tombstone, 2, 1.0);
            sqlite3_step(tombstone);
            sqlite3_reset(tombstone);
        }
        sqlite3_finalize(erase);
        sqlite3_finalize(tombstone);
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

void BM_DeleteOnePercent(benchmark::State &state)
{
    const bool confirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    TLMAccountsDocumentController::setEntryDeleteAlertRunner([](QVAlert &) { return qint64(0); });
    OpenDocument open(int(state.range(0)));
    if (!open.window) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    PlainDelete plain(int(state.range(0)));
    const auto prepare = [&] {
        if (list.selectedEntries().size() <= 1)
            list.selectRows(onePercent(list.outlineView()->numberOfRows()));
    };
    const auto remove = [&] {
        window.Entry_Delete();
        QCoreApplication::processEvents();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.remove(); }, remove);
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
    TLMAccountsDocumentController::setEntryDeleteAlertRunner(nullptr);
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(confirm);
}

} // namespace

// The argument is the number of entries in the account; each round removes 1% of what is left.
BENCHMARK(BM_DeleteOnePercent)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
