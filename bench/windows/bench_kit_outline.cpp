// The kit's outline against Qt's plain tree over the same tree model of 1,000 and 10,000 parents
// with 9 children each (10,000 and 100,000 rows), on the offscreen platform, in the same run; the
// counter "ratio" is the kit's time over the baseline's:
// - expanding every parent, selected, at once, against QTreeView::expandAll (goal: at most 1.5);
// - every row as indented text, against a plain walk of the model building the same text (at most
//   1.5).
// Each should take at most 12 times as long at 10,000 parents as at 1,000.
// The batch expand is also measured over a tree computed from row numbers, which holds nothing in
// memory: there Qt's row layout alone sets the growth, apart from where the tree model's items lie.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineViewDataSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <malloc.h>
#include <map>
#include <memory>
#include <numeric>

namespace {

constexpr int childrenPerParent = 9;
const QStringList columnIdentifiers = {"name", "memo", "amount"};

// One tree with a kit outline and a plain tree over it, both shown, per number of parents.
struct Outlines
{
    ZARNOutlineViewDataSource model;
    ZARNOutlineView kit;
    QTreeView plain;
    explicit Outlines(int parents)
    {
        model.setColumnIdentifiers(columnIdentifiers);
        for (int parent = 0; parent < parents; ++parent) {
            auto item = std::make_shared<ZARNOutlineViewItem>();
            fill(*item, parent, -1);
            for (int child = 0; child < childrenPerParent; ++child) {
                auto leaf = std::make_shared<ZARNOutlineViewItem>();
                fill(*leaf, parent, child);
                item->addChild(leaf);
            }
            model.root().addChild(item);
        }
        model.reloadData();
        for (QTreeView *tree : {static_cast<QTreeView *>(&kit), &plain}) {
            tree->setModel(&model);
            tree->setUniformRowHeights(true);
            tree->setSelectionBehavior(QAbstractItemView::SelectRows);
            tree->resize(800, 600);
            tree->show();
        }
        QCoreApplication::processEvents();
    }
    static void fill(ZARNOutlineViewItem &item, int parent, int child)
    {
        const QString name = child < 0 ? QStringLiteral("Account %1").arg(parent)
                                       : QStringLiteral("Entry %1.%2").arg(parent).arg(child);
        item.setObject(name, "name");
        item.setObject(QStringLiteral("Memo of %1").arg(name), "memo");
        item.setObject(QStringLiteral("%1.%2").arg(parent).arg(child + 1, 2, 10, QLatin1Char('0')), "amount");
    }
};

std::map<int, std::unique_ptr<Outlines>> madeOutlines;

Outlines &outlines(int parents)
{
    auto &entry = madeOutlines[parents];
    if (!entry)
        entry = std::make_unique<Outlines>(parents);
    return *entry;
}

void selectEveryParent(ZARNOutlineView &outline)
{
    const QAbstractItemModel &model = *outline.model();
    const QItemSelection parents(model.index(0, 0),
                                 model.index(model.rowCount() - 1, model.columnCount() - 1));
    outline.selectionModel()->select(parents, QItemSelectionModel::ClearAndSelect);
}

// Parents at the root, `childrenPerParent` leaves under each, every answer computed: an index's
// internal id is 0 at the root and its parent's row + 1 below.
class ComputedTree : public QAbstractItemModel
{
public:
    explicit ComputedTree(int parents) : parents(parents) {}
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column < 0 || column >= columnCount({}) || row < 0 || row >= rowCount(parent))
            return {};
        return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return parents;
        return parent.internalId() == 0 && parent.column() == 0 ? childrenPerParent : 0;
    }
    int columnCount(const QModelIndex &) const override { return int(columnIdentifiers.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QStringLiteral("%1.%2.%3").arg(index.internalId()).arg(index.row()).arg(index.column());
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.internalId() != 0)
            flags |= Qt::ItemNeverHasChildren;
        return flags;
    }

private:
    int parents;
};

struct ComputedOutlines
{
    ComputedTree model;
    ZARNOutlineView kit;
    QTreeView plain;
    explicit ComputedOutlines(int parents) : model(parents)
    {
        for (QTreeView *tree : {static_cast<QTreeView *>(&kit), &plain}) {
            tree->setModel(&model);
            tree->setUniformRowHeights(true);
            tree->setSelectionBehavior(QAbstractItemView::SelectRows);
            tree->resize(800, 600);
            tree->show();
        }
        QCoreApplication::processEvents();
    }
};

std::map<int, std::unique_ptr<ComputedOutlines>> madeComputedOutlines;

template <typename Trees> void compareExpandingEveryParent(benchmark::State &state, Trees &o)
{
    BenchRatio::compare(
        state,
        [&] {
            o.kit.collapseAll();
            o.plain.collapseAll();
            selectEveryParent(o.kit);
        },
        [&] { o.plain.expandAll(); }, [&] { o.kit.batchExpandOrCollapse(true, o.kit.selectedRowIndexes()); });
}

void BM_BatchExpandEveryParentOfComputedTree(benchmark::State &state)
{
    auto &entry = madeComputedOutlines[int(state.range(0))];
    if (!entry)
        entry = std::make_unique<ComputedOutlines>(int(state.range(0)));
    compareExpandingEveryParent(state, *entry);
}

void BM_BatchExpandEveryParent(benchmark::State &state)
{
    compareExpandingEveryParent(state, outlines(int(state.range(0))));
}

// The text the outline copies, by a walk of the model: four spaces a level before the first field.
QString plainWalkText(const QAbstractItemModel &model)
{
    using QVComboBoxCellAdditions::stringByFormattingAsDataFieldWithDelimiter;
    const QString tab = QStringLiteral("\t");
    QString text;
    bool first = true;
    const auto line = [&](const QModelIndex &parent, int row, int level) {
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        text += QString(level * 4, QLatin1Char(' '));
        for (int column = 0; column < model.columnCount(); ++column) {
            if (column > 0)
                text += QLatin1Char('\t');
            text += stringByFormattingAsDataFieldWithDelimiter(
                model.index(row, column, parent).data().toString(), tab);
        }
    };
    for (int parent = 0; parent < model.rowCount(); ++parent) {
        line({}, parent, 0);
        const QModelIndex parentIndex = model.index(parent, 0);
        for (int child = 0; child < model.rowCount(parentIndex); ++child)
            line(parentIndex, child, 1);
    }
    return text;
}

void BM_CopyEveryRow(benchmark::State &state)
{
    Outlines &o = outlines(int(state.range(0)));
    o.kit.expandAll();
    o.kit.selectAll();
    if (o.kit.stringFromSelection() != plainWalkText(o.model)) {
        state.SkipWithError("the outline's text differs from the plain walk's");
        return;
    }
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(plainWalkText(o.model)); },
        [&] { benchmark::DoNotOptimize(o.kit.stringFromSelection()); });
}

} // namespace

BENCHMARK(BM_BatchExpandEveryParent)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchExpandEveryParentOfComputedTree)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyEveryRow)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The texts run to megabytes; fixed thresholds keep the C library from deciding by what ran
    // before whether a round gets fresh pages (see bench_delimited_text).
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    return BenchRunOffscreen(argc, argv, {}, [] {
        madeOutlines.clear();
        madeComputedOutlines.clear();
    });
}
