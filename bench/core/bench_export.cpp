// File > Export of one account of 10,000 and 100,000 entries, one in ten split in two lines: the
// account's QIF text, and its tab-separated text with split rows, each encoded and written to a
// file atomically. The floor: a plain loop over the same entries, held as plain structs, writing the
// same lines with std::snprintf into one std::string, and one write of it.
//
// The goal: at most 3x the floor at both sizes, and 100,000 entries at most 12x the time of 10,000.
#include "bench/support/BenchRatio.h"

#include "interchange/export/TLMAccountExport.h"
#include "interchange/export/TLMExportFile.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The text is held as UTF-8 already, so the floor converts nothing while it is timed.
struct PlainSplit
{
    std::string description;
    double amount;
};

struct PlainEntry
{
    int year, month, day;
    int id;
    std::string toFrom, description;
    double amount, balance;
    std::vector<PlainSplit> splits;
};

// Days stop at 28, so every month of 2020 gives valid dates. Index 0 is 20200101, 27 is 20200128,
// 28 is 20200201 and 335 is 20201228; 336 starts again at 20200101.
int32_t dateOf(int index)
{
    return 20200000 + (index / 28 % 12 + 1) * 100 + index % 28 + 1;
}

void fillAccount(TLMAccount &account, int count)
{
    account.setName(QStringLiteral("Checking"));
    account.setIdee(QVUIIDMake(1, 1));
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto entry = TLMAccountEntry::make();
        entry->setAccount(&account);
        entry->setIdee(QVUIIDMake(1, i + 10));
        entry->setDate(dateOf(i));
        entry->setDescription(QStringLiteral("Groceries %1").arg(i % 97));
        entry->setToFrom(QStringLiteral("Market %1").arg(i % 13));
        entry->setIsDebit(true);
        // Entries 0, 10, 20 and so on get two lines, of -10 and -11, and no amount set directly.
        // The others get one that varies with the index: entry 7 has -19.5.
        if (i % 10 == 0) {
            entry->setSplit(true);
            for (int line = 0; line < 2; ++line)
                entry->addSplitLineItemWithCategory(QVUIID(), QStringLiteral("Line %1").arg(line), QString(),
                                                    -10.0 - line);
        } else {
            entry->setAmount(-12.5 - i % 100);
        }
        entries.append(entry);
    }
    account.setEntries(entries);
    // This has to follow setEntries, and to come before plainEntries, which copies the cached
    // balances into the floor's rows.
    account.cacheRunningBalances();
}

// The entries are taken from the exporter's own list, so the floor follows its selection and
// order.
std::vector<PlainEntry> plainEntries(TLMAccount &account)
{
    std::vector<PlainEntry> plain;
    for (const auto &entry : TLMAccountExport::exportedEntries(account, {})) {
        // The values must stand in the order of PlainEntry's fields; payee and description are
        // both strings, so swapping them would still compile. The date is cut by division:
        // 20200214 gives 2020, 202002 % 100 = 2 and 14.
        PlainEntry row{
            entry->date() / 10000, entry->date() / 100 % 100,     entry->date() % 100,
            entry->idee().number,  entry->toFrom().toStdString(), entry->description().toStdString(),
            entry->amount(),       entry->cachedRunningBalance(), {}};
        for (const auto &line : entry->splitLineItems())
            row.splits.push_back({line->description().toStdString(), line->amount()});
        plain.push_back(std::move(row));
    }
    return plain;
}

void writeOnce(const std::string &text, const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    // The result of fclose counts too, because buffered bytes may reach the file only then.
    // Opening with "wb" empties the file, so each round writes it afresh.
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
        qFatal("the floor's write failed");
}

void plainQIF(const std::vector<PlainEntry> &entries, const QString &path)
{
    std::string text;
    char line[512];
    // The length is snprintf's return value, so each piece must fit in the 512 bytes with its
    // terminator. Texts like "Groceries 96" and "Market 12" stay far below that.
    const auto add = [&](int length) { text.append(line, size_t(length)); };
    add(std::snprintf(line, sizeof line, "!Account\nNChecking\nTBank\nB%.2f\n^\n!Type:Bank\n", 0.0));
    for (const PlainEntry &entry : entries) {
        // Month and day are unpadded and the year has two digits, to match the M/d/yy given to the
        // exporter: the first entry gives D1/1/20.
        add(std::snprintf(line, sizeof line, "D%d/%d/%02d\nP%s\nM%s\n", entry.month, entry.day,
                          entry.year % 100, entry.toFrom.c_str(), entry.description.c_str()));
        add(std::snprintf(line, sizeof line, "T%.2f\nL\n", entry.amount));
        // Each split line adds an empty category (S), its memo (E) and its amount ($). They must
        // come before the "^", which closes the record.
        for (const PlainSplit &split : entry.splits)
            add(std::snprintf(line, sizeof line, "S\nE%s\n$%.2f\n", split.description.c_str(), split.amount));
        add(std::snprintf(line, sizeof line, "^\n"));
    }
    writeOnce(text, path);
}

void plainText(const std::vector<PlainEntry> &entries, const QString &path)
{
    std::string text;
    char line[512];
    const auto add = [&](int length) { text.append(line, size_t(length)); };
    for (const PlainEntry &entry : entries) {
        // Fourteen fields. The fixed ones repeat what fillAccount sets on every entry: the
        // account's name, a debit, and an identity whose creator is 1.
        add(std::snprintf(line, sizeof line,
                          "%d/%d/%02d\tChecking\t\t%s\t%s\t\t\tNo\tNo\t%.2f\tDebit\t\t1-%d\t%.2f\n",
                          entry.month, entry.day, entry.year % 100, entry.description.c_str(),
                          entry.toFrom.c_str(), entry.amount, entry.id, entry.balance));
        // A split line repeats its entry's date, payee, identity and balance, and changes only
        // description and amount. Ten entries, one of them split, thus make twelve rows.
        for (const PlainSplit &split : entry.splits)
            add(std::snprintf(line, sizeof line,
                              "%d/%d/%02d\tChecking\t\t%s\t%s\t\t\tNo\tNo\t%.2f\tDebit\t\t1-%d\t%.2f\n",
                              entry.month, entry.day, entry.year % 100, split.description.c_str(),
                              entry.toFrom.c_str(), split.amount, entry.id, entry.balance));
    }
    writeOnce(text, path);
}

void run(benchmark::State &state, bool qif)
{
    int argc = 0;
    // Qt allows one application object at a time, so both benchmarks and all sizes share this one,
    // made on the first call.
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    // Fixed thresholds keep the C library from adapting them to what ran before, so that one size
    // does not pay for fresh pages while the other reuses memory. They hold for the whole process.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    TLMAccount account;
    fillAccount(account, int(state.range(0)));
    // The conversion to plain structs is done here, before anything is timed.
    const std::vector<PlainEntry> plain = plainEntries(account);
    QTemporaryDir folder;
    const QString floorPath = QDir(folder.path()).filePath(QStringLiteral("floor.out"));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("export.out"));

    TLMAccountExportOptions options;
    options.dateFormat = QStringLiteral("M/d/yy");
    options.dataFormat = 10;
    options.includeSplitLineItems = true;
    // Both sides are timed from building the text to the written file, each with a file of its own
    // in the temporary folder, which is removed when this function returns.
    BenchRatio::compare(
        state, [] {}, [&] { qif ? plainQIF(plain, floorPath) : plainText(plain, floorPath); },
        [&] {
            const QString text = qif ? TLMAccountExport::asQIFStringWithOptions(account, options)
                                     : TLMAccountExport::asTextStringWithOptions(account, options);
            if (!TLMWriteExportFile(text, QVUTF8StringEncoding, path).written())
                qFatal("the export's write failed");
        });
}

void BM_ExportQIF(benchmark::State &state)
{
    run(state, true);
}

void BM_ExportText(benchmark::State &state)
{
    run(state, false);
}

} // namespace

// The argument is the number of entries.
BENCHMARK(BM_ExportQIF)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// The number of rounds is fixed at five for each size, where the library would otherwise choose it
// from the time a round takes.
BENCHMARK(BM_ExportText)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
