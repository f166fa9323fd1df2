// The reconcile tab in accounts of 10,000 and 100,000 entries, half of them resolved, against what
// the same work costs done plainly in the same run: the rows updated by one prepared SQLite
// statement in one transaction, in a copy of the document's database, and a loop over a std::vector
// of {amount, flags} that sums the resolved balance.
//   - Select All in the reconcile list and the resolve toggle, through the list's reload and the
//     balances; rounds resolve and unresolve the whole list in turn.
//   - The Reconcile command through the refresh, its question answered at once; rounds reconcile
//     and unreconcile in turn.
//   - One keystroke's value in the statement field: read, balances, button state and the account's
//     row; rounds type two amounts in turn. Floor: the loop and one prepared UPDATE.
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchEvents.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "reconcile/TLMReconcileController.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <sqlite3.h>

#include <vector>

namespace {

using bench::OpenDocument;

constexpr int cleared = TLMAccountEntry::ClearedFlag;
constexpr int reconciledFlag = TLMAccountEntry::ReconciledFlag;

// The account of `count` entries with every other one resolved, on its reconcile tab.
struct ReconcileDocument
{
    OpenDocument open;
    TLMAccount *account = nullptr;

    explicit ReconcileDocument(int count) : open(count)
    {
        if (!open.window)
            return;
        account = open.window->currentAccount();
        TLMAccountEntryList half;
        int place = 0;
        for (const auto &entry : account->allEntries())
            if (place++ % 2 == 0) {
                entry->setCleared(true);
                half.append(entry);
            }
        std::ignore = open.document->updateEntryFlagsInEntries(half); // a failure shows in the floor's rows
        open.window->Reconcile_Enter();
        bench::settleEvents();
    }
    TLMReconcileController *pane() const
    {
        return dynamic_cast<TLMReconcileController *>(open.window->reconcilePane());
    }
};

// The plain side: the rows of a copy of the document's database and the vector of amounts and flags.
struct PlainReconcile
{
    struct Row
    {
        double amount;
        int flags;
        int32_t creator;
        int32_t number;
    };
    bench::PlainDatabase plain;
    std::vector<Row> rows;

    PlainReconcile(sqlite3 *document, TLMAccount &account) : plain(document)
    {
        for (const TLMAccountEntry *entry : account.allEntries_NoRetain())
            rows.push_back(
                {entry->amount(), entry->entryFlags(), entry->idee().creator, entry->idee().number});
    }
    double resolvedBalance() const
    {
        double sum = 0;
        for (const Row &row : rows)
            if (row.flags & cleared)
                sum += row.amount;
        return sum;
    }
    // Every row's flags changed by `change` where `concerned` says, and written.
    template <typename Concerned, typename Change>
    void update(const Concerned &concerned, const Change &change)
    {
        std::vector<size_t> changed;
        for (size_t index = 0; index < rows.size(); ++index)
            if (concerned(rows[index])) {
                change(rows[index]);
                changed.push_back(index);
            }
        plain.inTransaction([&] {
            plain.eachStep("UPDATE entries SET entryFlags=?,modifiedDate=? WHERE creator=? AND number=?",
                           changed, [&](sqlite3_stmt *statement, size_t index) {
                               sqlite3_bind_int(statement, 1, rows[index].flags);
                               sqlite3_bind_double(statement, 2, 1.0);
                               sqlite3_bind_int(statement, 3, rows[index].creator);
                               sqlite3_bind_int(statement, 4, rows[index].number);
                           });
        });
        benchmark::DoNotOptimize(resolvedBalance());
    }
};

void BM_ResolveSelectAll(benchmark::State &state)
{
    ReconcileDocument reconcile(int(state.range(0)));
    if (!reconcile.open.opened(state))
        return;
    TLMAccountsDocumentController &window = *reconcile.open.window;
    TLMAccountEntryOutlineViewController &list = *window.reconcileOutlineViewController();
    PlainReconcile plain(reconcile.open.document->database(), *reconcile.account);
    bool resolve = true;
    const auto prepare = [&] {
        bench::settleEvents();
        if (list.outlineView())
            list.outlineView()->selectAll();
    };
    const auto plainToggle = [&] {
        plain.update([](const PlainReconcile::Row &row) { return !(row.flags & reconciledFlag); },
                     [&](PlainReconcile::Row &row) {
                         row.flags = resolve ? row.flags | cleared : row.flags & ~cleared;
                     });
    };
    const auto toggle = [&] {
        window.Entry_ReconcileToggle();
        bench::settleEvents();
        resolve = !resolve;
    };
    BenchRatio::compare(state, prepare, plainToggle, toggle);
    state.counters["entries"] = double(list.entries().size());
}

void BM_ReconcileCommand(benchmark::State &state)
{
    ReconcileDocument reconcile(int(state.range(0)));
    if (!reconcile.open.opened(state))
        return;
    TLMAccountsDocumentController &window = *reconcile.open.window;
    TLMAccountsDocumentController::setReconcileAlertRunner([](QVAlert &) { return qint64(0); });
    PlainReconcile plain(reconcile.open.document->database(), *reconcile.account);
    bool reconcileNext = true;
    const auto plainCommand = [&] {
        plain.update([](const PlainReconcile::Row &row) { return (row.flags & cleared) != 0; },
                     [&](PlainReconcile::Row &row) {
                         row.flags = reconcileNext ? row.flags | reconciledFlag : row.flags & ~reconciledFlag;
                     });
    };
    const auto command = [&] {
        if (reconcileNext)
            window.reconcile_ReconcileAccount_MenuItem();
        else
            window.reconcile_ResetReconciled_MenuItem();
        bench::settleEvents();
        reconcileNext = !reconcileNext;
    };
    BenchRatio::compare(
        state, [] { bench::settleEvents(); }, plainCommand, command);
    TLMAccountsDocumentController::setReconcileAlertRunner(nullptr);
}

void BM_StatementKeystroke(benchmark::State &state)
{
    ReconcileDocument reconcile(int(state.range(0)));
    if (!reconcile.open.opened(state))
        return;
    TLMReconcileController *pane = reconcile.pane();
    if (!pane) {
        state.SkipWithError("the reconcile tab is missing");
        return;
    }
    PlainReconcile plain(reconcile.open.document->database(), *reconcile.account);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(plain.plain.database,
                       "UPDATE accounts SET statementBalance=? WHERE creator=? AND number=?", -1, &update,
                       nullptr);
    int round = 0;
    const auto plainKeystroke = [&] {
        benchmark::DoNotOptimize(plain.resolvedBalance());
        sqlite3_bind_double(update, 1, 70.0 + round % 2);
        sqlite3_bind_int(update, 2, 0);
        sqlite3_bind_int(update, 3, 10001);
        sqlite3_step(update);
        sqlite3_reset(update);
    };
    const auto keystroke = [&] {
        pane->reconcile_Statement_StatementBalanceWhileEditing_Field(QString::number(70 + round % 2));
        ++round;
    };
    BenchRatio::compare(
        state, [] {}, plainKeystroke, keystroke);
    sqlite3_finalize(update);
}

} // namespace

// The argument is the number of entries in the account, half of them resolved.
BENCHMARK(BM_ResolveSelectAll)->Apply(bench::inRegisterSizes)->Iterations(6);
BENCHMARK(BM_ReconcileCommand)->Apply(bench::inRegisterSizes)->Iterations(6);
BENCHMARK(BM_StatementKeystroke)->Apply(bench::inRegisterSizes)->Iterations(20);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
