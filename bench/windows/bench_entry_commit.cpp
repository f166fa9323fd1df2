// OK on a new deposit, from the click to the refreshed register, in an account of 10,000 and of
// 100,000 entries, against what the same work costs done plainly in the same run: one row inserted
// with the SQLite C API, the account's entries re-sorted with std::sort and their balances summed,
// and a plain QTableView over a std::vector model reset and painted.
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "entries/TLMEntrySheet.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/speech/ZARNSpeakingTextField.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

using bench::OpenDocument;
using bench::PlainEntry;

// The plain work: one row inserted, the entries sorted and summed, a table reset and painted.
struct PlainCommit
{
    bench::PlainDatabase plain;
    bench::PlainTable table;
    int64_t next = 1;

    explicit PlainCommit(int count)
        : plain("CREATE TABLE entries (number INTEGER, date INTEGER, amount REAL)", "", count), table(count)
    {
    }
    void commit()
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(plain.database, "INSERT INTO entries VALUES (?,?,?)", -1, &statement, nullptr);
        sqlite3_bind_int64(statement, 1, next);
        sqlite3_bind_int(statement, 2, 20240309);
        sqlite3_bind_double(statement, 3, 25);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        std::vector<PlainEntry> &entries = table.entries;
        entries.push_back({20240309, next++, 25});
        std::sort(entries.begin(), entries.end(), [](const PlainEntry &a, const PlainEntry &b) {
            return a.date != b.date ? a.date < b.date : a.number < b.number;
        });
        double balance = 0;
        for (const PlainEntry &entry : entries)
            balance += entry.amount;
        benchmark::DoNotOptimize(balance);
        table.repaint();
    }
};

void BM_CommitNewDeposit(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    PlainCommit plain(int(state.range(0)));
    const auto sheet = [&window] { return static_cast<TLMEntrySheet *>(window.depositSheet()); };
    // A deposit sheet open with an amount typed, once before each timed OK. What opening the sheet
    // left to the event loop (its repaints) is handled here, untimed, so that OK does not pay for it.
    const auto prepare = [&] {
        bench::settleEvents();
        if (sheet()->isOpen())
            return;
        window.Entry_Deposit(false);
        sheet()->Amount_Field()->setText(QStringLiteral("25.00"));
        bench::settleEvents();
    };
    const auto commit = [&] {
        if (!sheet()->OK())
            state.SkipWithError("OK refused the deposit");
        bench::settleEvents();
    };
    // One round of each first, so that neither pays for first use in the timing.
    plain.commit();
    prepare();
    commit();
    BenchRatio::compare(
        state, prepare, [&] { plain.commit(); }, commit);
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
}

} // namespace

// The argument is the number of entries in the account.
BENCHMARK(BM_CommitNewDeposit)->Apply(bench::inRegisterSizes);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
