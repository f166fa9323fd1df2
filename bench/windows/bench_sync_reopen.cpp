// The window's reload in place after a merge, on the offscreen platform and in the same run as its
// baseline. The work: the reload (the creators and every document table read again, the unlocked
// accounts and the shown account found again by encoded identifier, the accounts list redrawn, the
// account chosen again with its date-range filter) and painting the filtered register into an image.
// The baseline: every table of the same database read into plain structs with the SQLite C API, then
// a plain QTableView over a std::vector model of the register's rows reset and painted into an image
// of the same size. Both are timed on the wall clock: the user waits for the reload. Goals: at most
// 3× the baseline ("ratio"); 100,000 entries at most 12× the time of 10,000.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchOpenWindow.h"
#include "bench/support/BenchPlainRegister.h"
#include "bench/support/BenchRatio.h"

#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::PlainModel;
using bench::PlainRow;

int dateOfEntry(int entry)
{
    const QDate day = QDate(2000, 1, 1).addDays(entry / 5);
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// One value of a row as the C API gives it; texts and blobs are kept in their table's bytes.
struct PlainValue
{
    int32_t type = SQLITE_NULL;
    int32_t length = 0;
    union {
        int64_t integer = 0;
        double real;
        uint64_t offset;
    };
};

// A table's values row after row.
struct PlainTable
{
    int columns = 0;
    std::vector<PlainValue> values;
    std::string bytes;
};

int64_t rowCount(sqlite3 *database, const std::string &table)
{
    sqlite3_stmt *statement = nullptr;
    int64_t count = 0;
    if (sqlite3_prepare_v2(database, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &statement,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// Every table of the database, each row's values copied out into `tables`, whose storage is used
// again from one read to the next (as the program's allocator hands back what the last load freed).
void readEveryTable(const QString &path, std::vector<PlainTable> &tables)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(database);
        return;
    }
    std::vector<std::string> names;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    tables.resize(names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string &name = names[index];
        PlainTable &table = tables[index];
        table.values.clear();
        table.bytes.clear();
        const int64_t rows = rowCount(database, name);
        sqlite3_prepare_v2(database, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        table.columns = columns;
        table.values.reserve(size_t(rows * columns));
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < columns; ++column) {
                PlainValue &value = table.values.emplace_back();
                value.type = sqlite3_column_type(statement, column);
                if (value.type == SQLITE_INTEGER) {
                    value.integer = sqlite3_column_int64(statement, column);
                } else if (value.type == SQLITE_FLOAT) {
                    value.real = sqlite3_column_double(statement, column);
                } else if (value.type != SQLITE_NULL) {
                    const char *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
                    value.length = sqlite3_column_bytes(statement, column);
                    value.offset = table.bytes.size();
                    table.bytes.append(bytes ? bytes : "", size_t(value.length));
                }
            }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
}

// A document of two accounts; Checking holds `count` entries and shows the middle half of them
// through a date-range filter, Savings is locked and unlocked.
struct Document
{
    QTemporaryDir folder;
    QString workingDatabase;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;

    explicit Document(int count)
    {
        const QString package = folder.filePath(QStringLiteral("Bench.tlaccounts"));
        workingDatabase = folder.filePath(QStringLiteral("Bench.working.db"));
        if (!TLMAccountsDocument::createAccountsPackageAtPath(package))
            return;
        sqlite3 *database = nullptr;
        sqlite3_open(QFile::encodeName(QDir(package).filePath(QStringLiteral("Accounts.db"))).constData(),
                     &database);
        sqlite3_exec(
            database,
            "BEGIN;INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
            "INSERT INTO accounts (name,creator,number,version,password) VALUES "
            "('Savings',0,10002,28,x'01');",
            nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database,
                           "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                           "entryFlags,folderCreator) VALUES (0,10001,0,?,?,?,0,2147483647)",
                           -1, &insert, nullptr);
        for (int entry = 0; entry < count; ++entry) {
            sqlite3_bind_int(insert, 1, 100000 + entry);
            sqlite3_bind_int(insert, 2, dateOfEntry(entry));
            sqlite3_bind_double(insert, 3, double(entry % 997) - 500.0);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(database);

        document = BenchReadPackageWithWindow(package, workingDatabase, 60000);
        if (!document)
            return;
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }
};

using bench::paint;

void BM_SyncReopen(benchmark::State &state)
{
    const int count = int(state.range(0));
    Document document(count);
    if (!document.window || document.document->accounts().size() != 2) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccount *checking = document.document->accounts().at(0).get();
    document.document->accounts().at(1)->setAuthenticated(true);
    document.window->selectAccount(checking, std::monostate());
    checking->setEntryDateFilterType(61);
    checking->setEntryDateFilterStartDate(dateOfEntry(count / 4));
    checking->setEntryDateFilterEndDate(dateOfEntry(count * 3 / 4) - 1);
    document.window->Search();
    TLMAccountEntryOutlineViewController *entries = document.window->entryOutlineViewController();
    const qsizetype shown = entries->entries().size();
    QTreeView *outline = entries->outlineView();
    // The document's window is on screen, as a user sees it and as the plain table is.
    outline->window()->show();

    PlainModel model;
    QTableView plain;
    plain.setModel(&model);
    plain.resize(outline->size());
    plain.show();
    qint64 painted = 0;
    size_t read = 0;
    std::vector<PlainTable> tables;
    // One round of each first: both sides then run on memory their first round touched.
    readEveryTable(document.workingDatabase, tables);
    document.window->syncReopenDocumentInline();
    BenchRatio::compareElapsed(
        state, [] {},
        [&] {
            readEveryTable(document.workingDatabase, tables);
            read += tables.size();
            std::vector<PlainRow> rows;
            rows.reserve(size_t(shown));
            for (qsizetype row = 0; row < shown; ++row)
                rows.push_back({dateOfEntry(count / 4 + int(row)), double(row % 997) - 500.0, double(row)});
            model.reset(std::move(rows));
            painted += paint(plain.viewport()).width();
        },
        [&] {
            document.window->syncReopenDocumentInline();
            painted += paint(outline->viewport()).width();
        });
    benchmark::DoNotOptimize(painted);
    benchmark::DoNotOptimize(read);
    if (entries->entries().size() != shown || shown == 0 || shown == count)
        state.SkipWithError("the register does not show the filtered entries again");
    else if (!document.document->accounts().at(1)->authenticated())
        state.SkipWithError("the unlocked account was locked by the reload");
}

} // namespace

BENCHMARK(BM_SyncReopen)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv, [](ZARNApplication &) { TLMAccountsDocumentController::install(); });
}
