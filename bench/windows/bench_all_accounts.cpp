// Filling the All Accounts view, on the offscreen platform and in the same run as its baseline.
// The work: choosing All Accounts (which drops the document's joined entries, resets the quick
// filter, joins the entries of its 20 member accounts again, fills the register in its stored sort
// and writes the selection) and painting the register's first page into an image. The baseline:
// sorting a std::vector of as many rows by date, resetting a plain QTableView over it and painting
// it into an image of the same size. Goals: at most 3× the baseline ("ratio"); 100,000 entries at
// most 12× the time of 10,000.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchOpenWindow.h"
#include "bench/support/BenchPlainRegister.h"
#include "bench/support/BenchRatio.h"

#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int accountCount = 20;

using bench::PlainModel;
using bench::PlainRow;

// The date of an account's `entry`th entry: five a day, in date order within each account.
int dateOfEntry(int entry)
{
    const QDate day = QDate(2000, 1, 1).addDays(entry / 5);
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// A document of 20 accounts holding `count` entries in all, with its window open on All Accounts.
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
        sqlite3_exec(database, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt *account = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO accounts (name,creator,number,version) VALUES (?,0,?,28)",
                           -1, &account, nullptr);
        for (int index = 0; index < accountCount; ++index) {
            const QByteArray name = "Account " + QByteArray::number(index + 1);
            sqlite3_bind_text(account, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(account, 2, 10001 + index);
            sqlite3_step(account);
            sqlite3_reset(account);
        }
        sqlite3_finalize(account);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database,
                           "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                           "entryFlags,folderCreator) VALUES (0,?,0,?,?,?,0,2147483647)",
                           -1, &insert, nullptr);
        for (int entry = 0; entry < count; ++entry) {
            sqlite3_bind_int(insert, 1, 10001 + entry % accountCount);
            sqlite3_bind_int(insert, 2, 100000 + entry);
            sqlite3_bind_int(insert, 3, dateOfEntry(entry / accountCount));
            sqlite3_bind_double(insert, 4, double(entry % 997) - 500.0);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(database);

        document =
            BenchReadPackageWithWindow(package, folder.filePath(QStringLiteral("Bench.working.db")), 60000);
        if (!document)
            return;
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }
};

using bench::paint;

void BM_FillAllAccounts(benchmark::State &state)
{
    const int count = int(state.range(0));
    Document document(count);
    if (!document.window || document.document->accounts().size() != accountCount) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccountEntryOutlineViewController *entries =
        document.window->allAccountsEntries_OutlineViewController();
    QTreeView *outline = entries->outlineView();
    // The document's window is on screen, as a user sees it and as the plain table is.
    outline->window()->show();
    document.window->selectAllAccountsWithSubAccount(std::monostate());

    PlainModel model;
    QTableView plain;
    plain.setModel(&model);
    plain.resize(outline->size());
    plain.show();
    std::vector<PlainRow> plainRows;
    plainRows.reserve(size_t(count));
    for (int entry = 0; entry < count; ++entry)
        plainRows.push_back({dateOfEntry(entry / accountCount), double(entry % 997) - 500.0, double(entry)});
    qint64 painted = 0;
    BenchRatio::compare(
        state, [] {},
        [&] {
            std::vector<PlainRow> rows = plainRows;
            std::stable_sort(rows.begin(), rows.end(),
                             [](const PlainRow &a, const PlainRow &b) { return a.date < b.date; });
            model.reset(std::move(rows));
            painted += paint(plain.viewport()).width();
        },
        [&] {
            document.window->selectAllAccountsWithSubAccount(std::monostate());
            painted += paint(outline->viewport()).width();
        });
    benchmark::DoNotOptimize(painted);
    if (entries->entries().size() != count)
        state.SkipWithError("the register does not show every entry");
}

} // namespace

BENCHMARK(BM_FillAllAccounts)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv, [](ZARNApplication &) { TLMAccountsDocumentController::install(); });
}
