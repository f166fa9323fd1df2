// Switching the window between two accounts, on the offscreen platform and in the same run as its
// baseline. The work: choosing the other account (which empties the register, resets the account's
// quick filters, fills the register with the account's entries in its stored sort and writes the
// selected account) and painting the register into an image. The baseline: resetting a plain
// QTableView over a std::vector model of as many rows and painting it into an image of the same
// size. Goals: the switch at most 3× the baseline ("ratio"); at 50,000 entries per account at most
// 12× the time at 5,000.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchOpenWindow.h"
#include "bench/support/BenchPlainRegister.h"
#include "bench/support/BenchRatio.h"

#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using bench::PlainModel;
using bench::PlainRow;

// A document of two accounts of `count` entries each, with its window open and filled.
struct Document
{
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;

    explicit Document(int count)
    {
        const QString package = folder.filePath(QStringLiteral("Bench.tlaccounts"));
        if (!TLMAccountsDocument::createAccountsPackageAtPath(package))
            return;
        sqlite3 *database = nullptr;
        sqlite3_open(QFile::encodeName(QDir(package).filePath(QStringLiteral("Accounts.db"))).constData(),
                     &database);
        sqlite3_exec(database,
                     "BEGIN;INSERT INTO accounts (name,creator,number,version) VALUES "
                     "('Checking',0,10001,28),('Savings',0,10002,28);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database,
                           "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                           "entryFlags,folderCreator) VALUES (0,?,0,?,?,?,0,2147483647)",
                           -1, &insert, nullptr);
        for (int account = 0; account < 2; ++account)
            for (int entry = 0; entry < count; ++entry) {
                sqlite3_bind_int(insert, 1, 10001 + account);
                sqlite3_bind_int(insert, 2, 100000 + account * count + entry);
                // Five entries a day, in date order, as a register mostly is.
                const QDate day = QDate(2000, 1, 1).addDays(entry / 5);
                sqlite3_bind_int(insert, 3, day.year() * 10000 + day.month() * 100 + day.day());
                sqlite3_bind_double(insert, 4, double(entry % 997) - 500.0);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        sqlite3_finalize(insert);
        sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(database);

        document =
            BenchReadPackageWithWindow(package, folder.filePath(QStringLiteral("Bench.working.db")), 20000);
        if (!document)
            return;
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }
    TLMAccount *account(int index) const { return document->accounts().at(index).get(); }
};

using bench::paint;

void BM_SwitchAccount(benchmark::State &state)
{
    const int count = int(state.range(0));
    Document document(count);
    if (!document.window || document.document->accounts().size() != 2) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccountEntryOutlineViewController *entries = document.window->entryOutlineViewController();
    QTreeView *outline = entries->outlineView();
    // The document's window is on screen, as a user sees it and as the plain table is.
    outline->window()->show();

    PlainModel model;
    QTableView plain;
    plain.setModel(&model);
    plain.resize(outline->size());
    plain.show();
    std::vector<PlainRow> plainRows;
    plainRows.reserve(size_t(count));
    for (int row = 0; row < count; ++row)
        plainRows.push_back({20200101 + row, double(row % 997) - 500.0, double(row)});

    int next = 0;
    qint64 painted = 0;
    BenchRatio::compare(
        state, [] {},
        [&] {
            model.reset(plainRows);
            painted += paint(plain.viewport()).width();
        },
        [&] {
            document.window->selectAccount(document.account(next), std::monostate());
            next = 1 - next;
            painted += paint(outline->viewport()).width();
        });
    benchmark::DoNotOptimize(painted);
    if (entries->entries().size() != count)
        state.SkipWithError("the register does not show the account's entries");
}

} // namespace

BENCHMARK(BM_SwitchAccount)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv, [](ZARNApplication &) { TLMAccountsDocumentController::install(); });
}
