// Voiding 10% of an account's entries, selected in the register, from the command to the refreshed
// register, balances and stored account row, in accounts of 10,000 and 100,000 entries, against what
// the same work costs done plainly in the same run: the entries' flags updated with the SQLite C
// API in one transaction, and the flags flipped in a plain QTableView's std::vector model, which is
// reset and painted. The selection stays, so rounds void and make valid in turn on both sides.
#include "BenchEntryRegister.h"
#include "BenchOffscreenMain.h"
#include "BenchOpenWindow.h"
#include "BenchRatio.h"
#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/ZARNOutlineView.h"

#include <QCoreApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <vector>

namespace {

using bench::OpenDocument;
using bench::PlainEntry;
using bench::PlainModel;

// Every tenth row of `count`.
std::vector<qint64> tenPercent(qint64 count)
{
    std::vector<qint64> rows;
    for (qint64 row = 0; row < count; row += 10)
        rows.push_back(row);
    return rows;
}

// The plain work: the flags in one transaction, the vector and the table.
struct PlainVoid
{
    QTemporaryDir folder;
    sqlite3 *database = nullptr;
    std::vector<PlainEntry> entries;
    std::vector<int> flags;
    PlainModel model{entries};
    QTableView view;

    explicit PlainVoid(int count)
    {
        sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("plain.db"))).constData(), &database);
        sqlite3_exec(database,
                     "CREATE TABLE entries (number INTEGER, date INTEGER, amount REAL, entryFlags INTEGER);"
                     "CREATE INDEX entriesNumber ON entries(number);",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO entries VALUES (?,?,?,1)", -1, &insert, nullptr);
        for (int i = 0; i < count; ++i) {
            entries.push_back({20200101 + (i % 28), i, double((i % 7) - 3)});
            flags.push_back(1);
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
    ~PlainVoid() { sqlite3_close(database); }
    void toggle()
    {
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *update = nullptr;
        sqlite3_prepare_v2(database, "UPDATE entries SET entryFlags=? WHERE number=?", -1, &update, nullptr);
        for (const qint64 row : tenPercent(qint64(entries.size()))) {
            int &flag = flags[size_t(row)];
            flag ^= 0x80;
            sqlite3_bind_int(update, 1, flag);
            sqlite3_bind_int64(update, 2, entries[size_t(row)].number);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        model.reset();
        view.viewport()->repaint();
    }
};

void BM_VoidTenPercent(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.window) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    PlainVoid plain(int(state.range(0)));
    const std::vector<qint64> rows = tenPercent(list.outlineView()->numberOfRows());
    const auto prepare = [&] {
        if (list.selectedEntries().size() != qsizetype(rows.size()))
            list.selectRows(rows);
    };
    const auto toggle = [&] {
        window.Entry_Void();
        QCoreApplication::processEvents();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.toggle(); }, toggle);
    state.counters["selected"] = double(rows.size());
}

} // namespace

// The argument is the number of entries in the account; each round voids or makes valid 10% of them.
BENCHMARK(BM_VoidTenPercent)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
