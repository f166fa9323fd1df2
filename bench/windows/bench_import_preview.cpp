// The import preview window over previews of 10,000 and 100,000 entries, on the offscreen platform.
// - Opening: the preview's entries filled into the window's list and its first paint, against a
//   plain QTreeView over a plain model of the same rows, reset and painted.
// - Import All, one entry's Import box toggled with the total shown again, and 1,000 selected
//   entries removed, each against a plain loop that sets the same flags and sums the same amounts
//   and then redraws a plain QTreeView of the rows (reset first when rows left), as the list must.
//
// The goal: at most 3x the floor; 100,000 entries at most 12x the time of 10,000.
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchEvents.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainRegister.h"
#include "bench/support/BenchRatio.h"

#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "importpreview/TLMImportPreviewController.h"
#include "interchange/TLMImport.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/ZARNWindow.h"

#include <QPushButton>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

struct BenchImport : TLMImport
{
    QVariantMap result;
    QVariantMap parse() override { return result; }
    QString sourceName() const override { return QStringLiteral("bench.qif"); }
    void setSourceName(const QString &) override {}
    int32_t importAccount() const override { return -1; }
    QVariantList categories() const override { return {}; }
    bool findDuplicates() const override { return false; }
    void setFindDuplicates(bool) override {}
    int32_t findDuplicatesStyle() const override { return 0; }
    void setFindDuplicatesStyle(int32_t) override {}
    int32_t findDuplicatesCompareTo() const override { return 0; }
    void setFindDuplicatesCompareTo(int32_t) override {}
};

double amountOf(qsizetype i)
{
    return -double(i % 9973 + 1) / 4.0;
}

QVariantMap recordsOf(qsizetype count)
{
    QVariantList records;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype day = i % (3 * 365);
        records.append(QVariantMap{
            {TLMImportDateKey, int32_t(20220101 + (day / 28 % 12) * 100 + day % 28 + (day / 336) * 10000)},
            {TLMImportAmountKey, amountOf(i)},
            {TLMImportIsDepositKey, false},
            {TLMImportToFromKey, QStringLiteral("Payee %1").arg(i % 500)}});
    }
    return {{TLMImportEntriesKey, records}, {TLMImportAccountsKey, QVariantList()}};
}

// A preview window of `count` entries, not yet filled.
struct Preview
{
    TLMAccountsDocument document;
    TLMAccount account;
    BenchImport reader;
    std::unique_ptr<TLMImportPreviewController> controller;

    explicit Preview(qsizetype count)
    {
        reader.result = recordsOf(count);
        // An open document's registers show their rows.
        document.setAuthenticated(true);
        make();
    }
    void make()
    {
        controller.reset();
        controller = std::make_unique<TLMImportPreviewController>(reader, document, account);
        controller->preview().Import_Init(reader.result);
        controller->import_Window()->resize(900, 520);
        controller->import_Window()->show();
    }
    QWidget *viewport() const { return controller->importEntries_OutlineView()->viewport(); }
};

// The floor of the commands: the same flags set and the same amounts summed in a plain loop, and
// the rows shown in a plain QTreeView.
struct PlainEntries
{
    std::vector<double> amounts;
    std::vector<uint8_t> ticked;
    explicit PlainEntries(qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i)
            amounts.push_back(amountOf(i));
        ticked.assign(amounts.size(), 1);
    }
    double total() const
    {
        double sum = 0;
        for (size_t i = 0; i < amounts.size(); ++i)
            if (ticked[i])
                sum += amounts[i];
        return sum;
    }
};

void BM_OpenPreview(benchmark::State &state)
{
    const qsizetype count = state.range(0);
    Preview preview(count);
    bench::PlainModel plainModel;
    QTreeView plainView;
    plainView.setModel(&plainModel);
    plainView.resize(900, 420);
    plainView.show();
    std::vector<bench::PlainRow> rows;
    for (qsizetype i = 0; i < count; ++i)
        rows.push_back({int(i), amountOf(i), 0});
    BenchRatio::compare(
        state,
        [&] {
            preview.make();
            plainModel.reset({});
            bench::settleEvents();
        },
        [&] {
            plainModel.reset(rows);
            benchmark::DoNotOptimize(bench::paint(plainView.viewport()));
        },
        [&] {
            preview.controller->showEntries();
            benchmark::DoNotOptimize(bench::paint(preview.viewport()));
        });
}

// The command named by the second argument: 0 Import All, 1 one box toggled, 2 1,000 removed.
void BM_PreviewCommand(benchmark::State &state)
{
    const qsizetype count = state.range(0);
    const int command = int(state.range(1));
    const bool confirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    Preview preview(count);
    PlainEntries plain(count);
    bench::PlainModel plainModel;
    QTreeView plainView;
    plainView.setModel(&plainModel);
    plainView.resize(900, 420);
    plainView.show();
    const auto plainRows = [&plain] {
        std::vector<bench::PlainRow> rows;
        for (size_t i = 0; i < plain.amounts.size(); ++i)
            rows.push_back({int(i), plain.amounts[i], 0});
        return rows;
    };
    const std::vector<qint64> removed = [&] {
        std::vector<qint64> rows;
        for (qint64 row = 0; row < count && rows.size() < 1000; row += count / 1000)
            rows.push_back(row);
        return rows;
    }();
    BenchRatio::compare(
        state,
        [&] {
            if (command == 2 || preview.controller->preview().entries().size() != count) {
                preview.make();
                preview.controller->showEntries();
            }
            bench::settleEvents();
            // The rows are laid out before they are selected, as a user's would be.
            preview.controller->importEntries_OutlineView()->doItemsLayout();
            if (command == 2)
                preview.controller->importEntries_OutlineViewController()->selectRows(removed);
            plain = PlainEntries(count);
            plainModel.reset(plainRows());
            bench::settleEvents();
        },
        [&] {
            if (command == 0) {
                std::fill(plain.ticked.begin(), plain.ticked.end(), uint8_t(0));
            } else if (command == 1) {
                plain.ticked[size_t(count / 2)] ^= 1;
            } else {
                // The removed rows leave the list.
                std::vector<bench::PlainRow> left;
                left.reserve(plain.amounts.size());
                size_t next = 0;
                for (size_t i = 0; i < plain.amounts.size(); ++i) {
                    if (next < removed.size() && size_t(removed[next]) == i) {
                        plain.ticked[i] = 0;
                        ++next;
                        continue;
                    }
                    left.push_back({int(i), plain.amounts[i], 0});
                }
                plainModel.reset(std::move(left));
            }
            benchmark::DoNotOptimize(plain.total());
            benchmark::DoNotOptimize(bench::paint(plainView.viewport()));
        },
        [&] {
            TLMImportPreviewController &controller = *preview.controller;
            if (command == 0) {
                controller.importAll_Button()->click();
            } else if (command == 1) {
                auto *list = controller.importEntries_OutlineViewController();
                list->selectRows({count / 2});
                controller.importEntry_Button()->click();
            } else {
                controller.ImportEntry_Remove();
            }
            bench::settleEvents();
        });
    state.counters["entries_left"] = double(preview.controller->preview().entries().size());
    state.counters["ticked"] = double(preview.controller->preview().entriesToImport().size());
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(confirm);
}

void commands(benchmark::internal::Benchmark *registered)
{
    for (const int count : {10000, 100000})
        for (const int command : {0, 1, 2})
            registered->Args({count, command});
    registered->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenPreview)->Apply(bench::inRegisterSizes)->Iterations(5);
BENCHMARK(BM_PreviewCommand)->Apply(commands)->Iterations(5);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
