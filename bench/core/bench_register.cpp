// The register of one account against plain baselines in the same run, on a household register
// of three years: one entry in a hundred void, one in twenty split in two lines.
// - Running balances (cacheRunningBalances) against plain structs {date, creator, number, amount,
//   void} sorted by date then identifier and summed with QVRoundToCents: at most 1.5x.
// - The register sort by date (TLMSortEntries, dateIsGreaterThan) against that baseline's sort
//   alone: at most 2x.
// - Reading the register from a database file (the account's entries) against a raw read of the
//   same rows and lines through the SQLite C API into plain structs: at most 1.5x, and the
//   100,000-entry read at most 12x the 10,000-entry one.
#include "bench/support/BenchDocument.h"
#include "bench/support/BenchRatio.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVsqlite3.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using Entry = TLMAccountEntry;
using Entries = QList<std::shared_ptr<Entry>>;

// The register's entries, made in the order they were entered, not in date order.
Entries makeEntries(int count, TLMAccount *account)
{
    QRandomGenerator random(11);
    const QDate first(2021, 1, 1);
    const QStringList payees{QStringLiteral("Grocery"), QStringLiteral("Fuel"), QStringLiteral("Rent"),
                             QStringLiteral("Pharmacy"), QString::fromUtf8("Café")};
    Entries entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_shared<Entry>();
        entry->setAccount(account);
        entry->setIdee(QVUIIDMake(1 + int(random.bounded(3)), i));
        const QDate date = first.addDays(random.bounded(3 * 365));
        entry->setDate(date.year() * 10000 + date.month() * 100 + date.day());
        entry->setDescription(payees.at(int(random.bounded(payees.size()))) + QLatin1Char(' ') +
                              QString::number(random.bounded(500)));
        entry->setToFrom(payees.at(int(random.bounded(payees.size()))) + QStringLiteral(" Inc."));
        const double amount = random.bounded(100000) / 100.0 - 700.0;
        if (i % 20 == 0) {
            entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Food"), QString(), -12.5);
            entry->addSplitLineItemWithCategory(QVUIIDMake(2, 2), QStringLiteral("Other"), QString(),
                                                amount + 12.5);
        }
        entry->setAmount(amount);
        if (amount < 0)
            entry->setIsDebit(true);
        else
            entry->setIsDeposit(true);
        entry->setVoid(i % 100 == 7);
        entries.append(entry);
    }
    return entries;
}

// What the plain baseline keeps of an entry.
struct PlainEntry
{
    int32_t date;
    int32_t creator;
    int32_t number;
    double amount;
    bool isVoid;
    double runningBalance;
};

std::vector<PlainEntry> plainEntries(const Entries &entries)
{
    std::vector<PlainEntry> plain;
    plain.reserve(size_t(entries.size()));
    for (const auto &entry : entries)
        plain.push_back({entry->date(), entry->idee().creator, entry->idee().number, entry->amount(),
                         entry->isVoid(), 0});
    return plain;
}

void sortPlain(std::vector<PlainEntry> &plain)
{
    std::sort(plain.begin(), plain.end(), [](const PlainEntry &a, const PlainEntry &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.creator != b.creator)
            return a.creator < b.creator;
        return a.number < b.number;
    });
}

void sumPlain(std::vector<PlainEntry> &plain, double start)
{
    double balance = start;
    for (PlainEntry &entry : plain) {
        if (!entry.isVoid)
            balance += entry.amount;
        entry.runningBalance = QVRoundToCents(balance);
    }
    benchmark::DoNotOptimize(QVRoundToCents(balance));
}

void BM_CacheRunningBalances(benchmark::State &state)
{
    TLMAccount account;
    account.setStartingBalance(1000);
    account.setEntries(makeEntries(int(state.range(0)), &account));
    const std::vector<PlainEntry> source = plainEntries(account.entries());
    std::vector<PlainEntry> plain;
    BenchRatio::compare(
        state, [&] { plain = source; },
        [&] {
            sortPlain(plain);
            sumPlain(plain, 1000);
        },
        [&] {
            account.cacheRunningBalances();
            benchmark::DoNotOptimize(account.balance());
        });
}

void BM_SortEntriesByDate(benchmark::State &state)
{
    TLMAccount account;
    const Entries source = makeEntries(int(state.range(0)), &account);
    const std::vector<PlainEntry> sourcePlain = plainEntries(source);
    Entries entries;
    std::vector<PlainEntry> plain;
    BenchRatio::compare(
        state,
        [&] {
            entries = source;
            entries.detach();
            plain = sourcePlain;
        },
        [&] {
            sortPlain(plain);
            benchmark::DoNotOptimize(plain.data());
        },
        [&] {
            TLMSortEntries(entries, &Entry::dateIsGreaterThan);
            benchmark::DoNotOptimize(entries.data());
        });
}

// A register written once into a copy of the template database in a private folder.
class RegisterFile
{
public:
    explicit RegisterFile(int count)
    {
        const QString path = m_folder.filePath(QStringLiteral("Accounts.db"));
        if (!TLMCopyTemplateDatabaseToPath(path) ||
            QVsqlite3_open_v2(path, &document.handle, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot make the benchmark's database");
        account.setIdee(QVUIIDMake(1, 1));
        account.setAccountsController(&document);
        sqlite3_exec(document.handle, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto &entry : makeEntries(count, &account)) {
            if (!entry->writeToSQLite3(document.handle))
                qFatal("the entry writer failed");
        }
        sqlite3_exec(document.handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~RegisterFile() { std::ignore = QVsqlite3_close(document.handle); }

    QTemporaryDir m_folder;
    BenchDocument document;
    TLMAccount account;
};

// The rows as plain structs: every column of the entry row and of its split lines.
struct PlainRow
{
    int64_t integers[24];
    double reals[7];
    QString description, toFrom, notes;
    QByteArray hash;
};

struct PlainLine
{
    int64_t entryCreator, entryNumber, categoryCreator, categoryNumber;
    QString toFrom, description;
    double amount, exchangedAmount;
};

QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// The same rows as the account reads, through the C API: its entries filed in no folder, then the
// split lines of its entries.
void rawReadRegister(sqlite3 *database, std::vector<PlainRow> &rows, std::vector<PlainLine> &lines)
{
    static const QByteArray entriesSQL = QByteArray("SELECT ") + Entry::SQLite3ColumnList +
                                         " FROM entries WHERE accountCreator=1 AND accountNumber=1 AND "
                                         "folderCreator=2147483647";
    constexpr int realColumns[] = {5, 21, 24, 25, 28, 32};
    constexpr int textColumns[] = {12, 13, 14};
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, entriesSQL.constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        PlainRow row;
        int integer = 0, real = 0;
        for (int column = 0; column < 33; ++column) {
            if (std::find(std::begin(textColumns), std::end(textColumns), column) != std::end(textColumns))
                continue;
            if (std::find(std::begin(realColumns), std::end(realColumns), column) != std::end(realColumns))
                row.reals[real++] = sqlite3_column_double(statement, column);
            else
                row.integers[integer++] = sqlite3_column_int64(statement, column);
        }
        row.description = columnText(statement, 12);
        row.toFrom = columnText(statement, 13);
        row.notes = columnText(statement, 14);
        row.hash = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 33)),
                              sqlite3_column_bytes(statement, 33));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(database,
                       "SELECT s.entryCreator,s.entryNumber,s.categoryCreator,s.categoryNumber,s.toFrom,"
                       "s.description,s.amount,s.exchangedAmount FROM splitlineitems s JOIN entries e ON "
                       "s.entryCreator=e.creator AND s.entryNumber=e.number WHERE e.accountCreator=1 AND "
                       "e.accountNumber=1",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                         sqlite3_column_int64(statement, 2), sqlite3_column_int64(statement, 3),
                         columnText(statement, 4), columnText(statement, 5),
                         sqlite3_column_double(statement, 6), sqlite3_column_double(statement, 7)});
    sqlite3_finalize(statement);
}

void BM_LoadRegister(benchmark::State &state)
{
    RegisterFile file(int(state.range(0)));
    std::vector<PlainRow> rows;
    std::vector<PlainLine> lines;
    BenchRatio::compare(
        state,
        [&] {
            rows = {};
            lines = {};
            file.account.uncacheEntries();
        },
        [&] {
            rawReadRegister(file.document.handle, rows, lines);
            if (rows.size() != size_t(state.range(0)))
                qFatal("the raw read missed rows");
        },
        [&] {
            if (file.account.entries().size() != state.range(0))
                qFatal("the register was not read whole");
        });
}

} // namespace

BENCHMARK(BM_CacheRunningBalances)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortEntriesByDate)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRegister)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
