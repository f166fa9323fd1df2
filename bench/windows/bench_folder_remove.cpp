// Removing a folder that holds 10% of an account's entries, from the command (its question answered
// OK) to the refreshed accounts list and register, in accounts of 10,000 and 100,000 entries,
// against what the same work costs done plainly in the same run: the same rows deleted and their
// tombstones inserted with the SQLite C API in one transaction, in a copy of the document's
// database, and the rows taken out of
// a plain QTableView's std::vector model, which is reset and painted. Before each round a new
// folder is filled, untimed, with every tenth entry of the account; both sides lose the same share
// each round, so the accounts shrink alike.
#include "accountslist/TLMAccountsListModel.h"
#include "bench/support/BenchDocumentRows.h"
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVAlert.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using bench::OpenDocument;

constexpr size_t share = 10;

// The plain work: the rows and tombstones in one transaction in a copy of the document's database,
// the vector and the table, which lists the account's entries in the order the folder takes them.
struct PlainRemove
{
    bench::PlainDatabase plain;
    bench::PlainTable table;

    PlainRemove(sqlite3 *document, TLMAccount &account)
        : plain(document), table(bench::plainEntriesOf(account.entries()))
    {
    }
    void remove()
    {
        std::vector<bench::PlainEntry> &entries = table.entries;
        size_t kept = 0;
        plain.inTransaction([&] {
            bench::PlainEraser eraser(plain.database);
            for (size_t i = 0; i < entries.size(); ++i) {
                if (i % share != 0)
                    entries[kept++] = entries[i];
                else
                    eraser.remove(entries[i]);
            }
        });
        entries.resize(kept);
        table.repaint();
    }
};

// Files every tenth entry of the account's own list in a new folder, stored, and shows the folder;
// nothing when the account has a folder already.
void fileTenthInNewFolder(TLMAccountsDocument &document, TLMAccountsDocumentController &window)
{
    TLMAccount &account = *document.accounts().first();
    if (!account.folders().isEmpty())
        return;
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setIdee(document.nextIdee());
    folder->setName(QStringLiteral("Filed"));
    TLMAccountEntryList own = account.entries(), filed, kept;
    for (qsizetype i = 0; i < own.size(); ++i)
        (size_t(i) % share == 0 ? filed : kept).append(own[i]);
    folder->setEntries(filed);
    account.setEntries(kept);
    account.addFolder(folder);
    sqlite3 *database = document.database();
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(database,
                       "UPDATE entries SET folderCreator=?, folderNumber=? WHERE creator=? AND number=?", -1,
                       &update, nullptr);
    for (const auto &entry : filed) {
        sqlite3_bind_int(update, 1, folder->idee().creator);
        sqlite3_bind_int(update, 2, folder->idee().number);
        sqlite3_bind_int(update, 3, entry->idee().creator);
        sqlite3_bind_int(update, 4, entry->idee().number);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    std::ignore = account.writeFolder(*folder, database); // a bench without its folder row still removes
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    window.selectAccount(&account, folder.get());
    window.accountsListModel()->reloadData();
    window.AccountsList_SelectCurrentItem();
    bench::settleEvents();
}

void BM_RemoveFolderOfATenth(benchmark::State &state)
{
    TLMAccountsDocumentController::setSubAccountRemoveAlertRunner([](QVAlert &) { return qint64(0); });
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    PlainRemove plain(open.document->database(), *open.document->accounts().first());
    const auto prepare = [&] {
        bench::settleEvents();
        fileTenthInNewFolder(*open.document, window);
    };
    const auto remove = [&] {
        window.subAccount_Remove_MenuItem();
        bench::settleEvents();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.remove(); }, remove);
    if (!open.document->accounts().first()->folders().isEmpty())
        state.SkipWithError("the folder was not removed");
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
    TLMAccountsDocumentController::setSubAccountRemoveAlertRunner(nullptr);
}

} // namespace

// The argument is the number of entries in the account; each round removes a tenth of what is left.
BENCHMARK(BM_RemoveFolderOfATenth)->Apply(bench::inRegisterSizes)->Iterations(5);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
