// The kit's table against Qt's plain table over the same model of 10,000 and 100,000 rows of six
// columns, on the offscreen platform, in the same run; the counter "ratio" is the kit's time over
// the baseline's:
// - Select All and the selection as text, against a plain loop over the rows with the same quoting
//   (goal: at most 1.5);
// - the width a text column needs, against Qt's own measure of every row (at most 1.5);
// - one click on a row while every row is selected, against the same click on the plain table (at
//   most 2).
// Each should take at most 12 times as long at 100,000 rows as at 10,000.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchRegisterModel.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNTableView.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>

#include <array>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>

namespace {

// One model with a kit table and a plain table over it, both shown, per size.
struct Tables
{
    BenchRegisterModel model;
    ZARNTableView kit;
    QTableView plain;
    explicit Tables(int count) : model(count)
    {
        for (QTableView *table : {static_cast<QTableView *>(&kit), &plain}) {
            table->setModel(&model);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->resize(800, 600);
            table->show();
        }
        // Qt measures a column over the rows the horizontal header's precision names: -1 is every row.
        plain.horizontalHeader()->setResizeContentsPrecision(-1);
        QCoreApplication::processEvents();
    }
};

// Made on first use and gone before the application object.
std::map<int, std::unique_ptr<Tables>> madeTables;

Tables &tables(int count)
{
    auto &entry = madeTables[count];
    if (!entry)
        entry = std::make_unique<Tables>(count);
    return *entry;
}

QString plainLoopText(const std::vector<BenchRegisterRow> &rows)
{
    using QVComboBoxCellAdditions::stringByFormattingAsDataFieldWithDelimiter;
    const QString tab = QStringLiteral("\t");
    QString text;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row > 0)
            text += QLatin1Char('\n');
        for (int column = 0; column < benchRegisterColumns; ++column) {
            if (column > 0)
                text += QLatin1Char('\t');
            text += stringByFormattingAsDataFieldWithDelimiter(rows[row][size_t(column)], tab);
        }
    }
    return text;
}

void BM_SelectAllAndCopyText(benchmark::State &state)
{
    Tables &t = tables(int(state.range(0)));
    BenchRatio::compare(
        state, [&] { t.kit.clearSelection(); },
        [&] { benchmark::DoNotOptimize(plainLoopText(t.model.rows)); },
        [&] {
            t.kit.selectAll();
            benchmark::DoNotOptimize(t.kit.stringFromSelection());
        });
}

void BM_DataWidthOfATextColumn(benchmark::State &state)
{
    Tables &t = tables(int(state.range(0)));
    BenchRatio::compare(
        state, [] {},
        [&] { benchmark::DoNotOptimize(static_cast<QAbstractItemView &>(t.plain).sizeHintForColumn(1)); },
        [&] { benchmark::DoNotOptimize(ZARNNSTableColumnAdditions::dataWidth(&t.kit, 1)); });
}

void click(QTableView &table, int row)
{
    const QPointF at = table.visualRect(table.model()->index(row, 1)).center();
    const QPointF global = table.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &press);
    QCoreApplication::sendEvent(table.viewport(), &release);
}

void BM_ClickWhileEveryRowIsSelected(benchmark::State &state)
{
    Tables &t = tables(int(state.range(0)));
    BenchRatio::compare(
        state,
        [&] {
            t.kit.selectAll();
            t.plain.selectAll();
        },
        [&] { click(t.plain, 3); }, [&] { click(t.kit, 3); });
}

} // namespace

BENCHMARK(BM_SelectAllAndCopyText)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataWidthOfATextColumn)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickWhileEveryRowIsSelected)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The texts run to megabytes; fixed thresholds keep the C library from deciding by what ran
    // before whether a round gets fresh pages (see bench_delimited_text).
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    return BenchRunOffscreen(argc, argv, {}, [] { madeTables.clear(); });
}
