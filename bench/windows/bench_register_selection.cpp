// The register's selection against plain Qt, on the offscreen platform and in the same run. The
// counter "ratio" is the register's time over the baseline's; goals:
// - Select All (Ctrl+A sent as a key) and then reading the selected entries, over 10,000 and
//   100,000 entries of which 1% are split in two lines and shown expanded: at most 3× a plain
//   QTableView over a vector answering the same key and then its selected rows; at 100,000 entries
//   at most 12× the time at 10,000;
// - restoring a stored selection of 10,000 identifiers in 100,000 rows: at most 3× sorting and
//   merging the same pairs of integers in plain vectors.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

namespace Keys = TLMAccountPreferencesKeys;

// The least a table can do: each of the six columns shows the row's second value, unformatted, so
// the baseline's time goes into selection rather than into its data.
class PlainModel : public QAbstractTableModel
{
public:
    std::vector<std::pair<int, double>> rows;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rows[size_t(index.row())].second) : QVariant();
    }
};

// A register of `count` entries, 1% split in two lines and expanded, in a shown view.
struct Register
{
    // Members are destroyed in reverse order, so the view goes first, and the account, to which
    // the entries hold a plain pointer, outlives the controller.
    TLMAccountsDocument document;
    TLMAccount account;
    std::shared_ptr<TLMAccountPreferences> preferences = std::make_shared<TLMAccountPreferences>();
    TLMAccountEntryOutlineViewController controller;
    TLMAccountEntryOutlineView view;

    explicit Register(int count)
    {
        document.setAuthenticated(true);
        account.setIdee(QVUIIDMake(1, 1));
        preferences->setSelectedColumnIdentifier(TLMEntryColumn::date, Keys::entryTable);
        controller.setDocument(&document);
        controller.setTableIdentifier(Keys::entryTable);
        view.resize(1000, 600);
        controller.setOutlineView(&view);
        view.show();
        TLMAccountEntryOutlineViewController::Entries entries;
        entries.reserve(count);
        for (int number = 1; number <= count; ++number) {
            auto entry = TLMAccountEntry::make();
            entry->setAccount(&account);
            entry->setIdee(QVUIIDMake(1, number));
            // Dates stay within January 2024 and repeat every 28 entries: number 27 gets 20240128
            // and number 28 gets 20240101. Date order therefore differs from number order.
            entry->setDate(20240101 + number % 28);
            // The minus applies first and the remainder keeps its sign, so amounts run from -499
            // to 0: number 499 gives -499, number 500 gives 0 and number 501 gives -1.
            entry->setAmount(-number % 500);
            entry->setIsDebit(true);
            // Every hundredth entry is split, so 10,000 entries carry 100 splits with 200 line
            // items between them.
            if (number % 100 == 0) {
                entry->setSplit(true);
                entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("a"), QString(), -1);
                entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("b"), QString(), -2);
                entry->setIsExpandedInEntry(true);
            }
            entries.append(entry);
        }
        // The entries arrive last, when the controller already has its document, table identifier
        // and a shown view.
        controller.setEntries(entries, preferences);
    }
};

// The model is declared before the view, so it is destroyed after the view that points to it.
struct Plain
{
    PlainModel model;
    QTableView view;
    explicit Plain(int count)
    {
        model.rows.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            model.rows.emplace_back(row, -double(row % 500));
        view.setModel(&model);
        // Whole rows are selected, which selectedRows() depends on: it lists only rows selected in
        // all columns.
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(1000, 600);
        view.show();
    }
};

void BM_SelectAllThenSelectedEntries(benchmark::State &state)
{
    const int count = int(state.range(0));
    Register entries(count);
    Plain plain(count);
    // Both sides add their result here, and the sum is used after the loop, so neither reading can
    // be optimized away.
    size_t read = 0;
    BenchRatio::compare(
        state,
        [&] {
            // Without this, a later round would select what is already selected and have less to
            // do.
            entries.view.selectionModel()->clearSelection();
            plain.view.selectionModel()->clearSelection();
        },
        [&] {
            // The key event goes to the widget itself, so key handling counts on both sides.
            QTest::keyClick(&plain.view, Qt::Key_A, Qt::ControlModifier);
            read += size_t(plain.view.selectionModel()->selectedRows().size());
        },
        [&] {
            QTest::keyClick(&entries.view, Qt::Key_A, Qt::ControlModifier);
            read += size_t(entries.controller.selectedEntries().size());
        });
    benchmark::DoNotOptimize(read);
    // Counts entries, not rows: with 10,000 entries the answer must be 10,000 although the 200
    // expanded line items are selected too. It looks at the selection the last round left behind.
    if (entries.controller.selectedEntries().size() != count)
        state.SkipWithError("Select All did not select every entry");
}

void BM_RestoreSelection(benchmark::State &state)
{
    constexpr int rows = 100000, stored = 10000;
    Register entries(rows);
    // A fixed seed makes the choice of identifiers repeatable from run to run.
    std::mt19937 random(7);
    std::vector<int> numbers(rows);
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), random);
    // Cutting a shuffled list of 1 to 100,000 leaves 10,000 distinct numbers in random order. A
    // duplicate would make the final count fall short of `stored`.
    numbers.resize(stored);
    QVariantList idees;
    for (int number : numbers)
        idees.append(QVUIIDAdditions::dataWithUIID(QVUIIDMake(1, number)));
    // restoreSelectionFromPreferences() takes no argument, so the wanted identifiers have to be in
    // the preferences before the comparison starts.
    entries.preferences->setSelectedIdees(idees, Keys::entryTable);

    // The baseline: the same pairs of (creator, number), the rows' with their positions.
    std::vector<std::pair<int64_t, int64_t>> rowPairs;
    for (qsizetype i = 0; i < entries.controller.entries().size(); ++i) {
        const QVUIID idee = entries.controller.entries()[i]->idee();
        // Creator in the upper 32 bits, number in the lower, so integer order is order by creator,
        // then number. Creator 1 with number 5 gives 4294967301. The unsigned cast keeps a
        // negative number from spreading its sign into the creator's half.
        rowPairs.emplace_back((int64_t(idee.creator) << 32) | uint32_t(idee.number), i);
    }
    std::vector<int64_t> wantedPairs;
    for (int number : numbers)
        wantedPairs.push_back((int64_t(1) << 32) | uint32_t(number));
    size_t matched = 0;
    BenchRatio::compare(
        state, [&] { entries.view.selectionModel()->clearSelection(); },
        [&] {
            // Fresh copies each round, because sorting changes them; otherwise later rounds would
            // sort vectors already in order.
            std::vector<int64_t> wanted = wantedPairs;
            std::vector<std::pair<int64_t, int64_t>> shown = rowPairs;
            std::sort(wanted.begin(), wanted.end());
            std::sort(shown.begin(), shown.end());
            std::vector<int64_t> positions;
            auto row = shown.begin();
            for (int64_t key : wanted) {
                // Both lists are sorted, so each search resumes where the last one ended.
                // Positions start at 0, so the pair (key, 0) lands on the first row with that key.
                row = std::lower_bound(row, shown.end(), std::pair{key, int64_t(0)});
                // The end is tested before the dereference, since a key above all the rows' keys
                // leaves nothing to look at.
                if (row != shown.end() && row->first == key)
                    positions.push_back(row->second);
            }
            matched += positions.size();
        },
        [&] { entries.controller.restoreSelectionFromPreferences(); });
    benchmark::DoNotOptimize(matched);
    if (entries.controller.selectedEntries().size() != stored)
        state.SkipWithError("the stored selection was not restored");
}

} // namespace

BENCHMARK(BM_SelectAllThenSelectedEntries)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The argument only labels the result: the function sets its own row count, so a change here has
// to be made there too.
BENCHMARK(BM_RestoreSelection)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
