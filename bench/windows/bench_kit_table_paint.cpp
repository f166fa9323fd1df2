// Drawing one 800 × 600 page of the kit's table against Qt's plain table over the same model of
// 10,000 and 100,000 rows, on the offscreen platform, in the same run. The kit's table draws the
// default look (style 81: gradient selection with an outline, bold white shadowed text) with
// alternating rows, focused in the active window; the plain table has Qt's alternating row colours.
// Both are scrolled to the middle with every row selected, and the plain table shows no row numbers,
// so that both pages are the same size. A page is what the table draws in its viewport, the rows;
// the column header is left out (Qt's header asks of every column whether all its rows are
// selected, which both tables pay alike and only when the selection changes). The counter "ratio"
// is the kit's time over the plain table's (goal: at most 1.5), and a page should cost the same
// whatever the row count (100,000 rows at most twice 10,000).

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchRegisterModel.h"

#include "widgets/application/ZARNApplication.h"
#include "widgets/tables/ZARNTableView.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

struct Page
{
    BenchRegisterModel model;
    ZARNTableView kit;
    QTableView plain;
    QImage image{800, 600, QImage::Format_ARGB32_Premultiplied};

    explicit Page(int count) : model(count)
    {
        for (QTableView *table : {static_cast<QTableView *>(&kit), &plain}) {
            table->setModel(&model);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setAlternatingRowColors(true);
            table->resize(800, 600);
            table->show();
            table->selectAll();
            table->scrollTo(model.index(count / 2, 0), QAbstractItemView::PositionAtTop);
        }
        plain.verticalHeader()->hide();
        QApplication::setActiveWindow(&kit);
        kit.setFocus();
        QCoreApplication::processEvents();
    }

    void render(QTableView &table) { table.viewport()->render(&image); }
};

std::map<int, std::unique_ptr<Page>> madePages;

Page &page(int count)
{
    auto &entry = madePages[count];
    if (!entry)
        entry = std::make_unique<Page>(count);
    return *entry;
}

void BM_PaintOnePageWithEveryRowSelected(benchmark::State &state)
{
    Page &p = page(int(state.range(0)));
    BenchRatio::compare(
        state, [] {}, [&] { p.render(p.plain); }, [&] { p.render(p.kit); });
}

} // namespace

BENCHMARK(BM_PaintOnePageWithEveryRowSelected)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv, {}, [] { madePages.clear(); });
}
