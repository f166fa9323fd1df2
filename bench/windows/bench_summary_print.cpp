// Printing a summary that lists its entries, over 10,000 and 100,000 entries, into a PDF file
// through the print operation, against a plain PDF writer loop that draws the same rows' texts in
// the entry columns with the same page breaks. Goal: at most 2× the loop, and 100,000 entries at
// most 12× the time of 10,000.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryReport.h"
#include "platform/QVPrintInfo.h"
#include "reports/TLMAccountSummaryView.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Works on its own copy of the shared print settings, so changes made here stay with this job. 612
// by 792 points is 8.5 by 11 inches at 72 points to the inch.
QVariantMap letter(const QString &pdf)
{
    QVariantMap info = QVPrintInfo::sharedPrintInfo();
    info.insert(QVPrintInfo::paperWidthKey, 612.0);
    info.insert(QVPrintInfo::paperHeightKey, 792.0);
    info.insert(QVPrintInfo::scalingFactorKey, 1.0);
    info.insert(QVPrintInfo::pdfFileKey, pdf);
    return info;
}

// A text already cut to its column and its place in points from the page's corner, worked out
// beforehand so that the floor's loop has only drawing to do.
struct Cell
{
    QString text;
    QPointF baseline;
};

void BM_SummaryPrint(benchmark::State &state)
{
    QTemporaryDir folder;
    TLMAccount &account = BenchEntries::theAccount();
    account.setName(QStringLiteral("Checking"));
    const auto entries = BenchEntries::makeEntries(int(state.range(0)), 1000000, 0);
    for (const auto &entry : entries)
        entry->setIsDebit(true);
    TLMAccountSummary summary;
    summary.setName(QStringLiteral("Untitled Summary"));
    summary.setAccounts({&account});
    summary.setEntries(entries);
    summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
    summary.setStartDate(20200101);
    summary.setEndDate(20221231);
    summary.setShowStyle(TLMAccountSummary::ShowEntries);
    summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalWholeRange);
    TLMAccountSummaryReport report;
    report.setSummary(&summary);
    // Must run before the report's summary data is handed to the view below, and after the summary
    // is fully set up.
    report.refresh();

    const QString workFile = folder.filePath(QStringLiteral("work.pdf"));
    const QString floorFile = folder.filePath(QStringLiteral("floor.pdf"));
    const QVariantMap info = letter(workFile);
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    view.setPrinting(true);
    view.setXIndentation(0);
    view.setSummaryData(report.summaryData());
    // The paper's width less 72 points on either side, which leaves 468.
    view.setFrameSize(QSizeF(612 - 72 - 72, 0));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, info);
    // With the panel off, the operation can run over and over without anyone to answer it.
    operation->setShowsPrintPanel(false);

    // The floor's pages: the view's page breaks, each row's texts in the entry columns.
    const auto [firstPage, lastPage] = operation->paginate();
    const QFont font = TLMAccountSummaryView::plainFont();
    const QFontMetricsF metrics(font, ZARNPointsPaintDevice());
    const double toFrom = view.columns().entryToFrom;
    // Offsets from the left margin, with 4 points between most columns. If toFrom were 90, the
    // columns would start at 0, 80, 128, 222 and 316.
    const double columnX[] = {0, 80, 128, 132 + toFrom, 136 + 2 * toFrom};
    const double columnWidth[] = {76, 48, toFrom, toFrom, 143};
    QList<QList<Cell>> pages;
    for (int page = firstPage; page <= lastPage; ++page) {
        QList<Cell> cells;
        const auto [start, count] = view.rowsForPage(page);
        // The first page's rows begin 120 points lower, at 210 instead of 90.
        const double top = 90 + (page == 1 ? 120 : 0);
        for (qsizetype i = 0; i < count; ++i) {
            const QStringList texts = view.rowTexts(start + i);
            // Texts past the fifth column are ignored, as the two arrays above have five places.
            // The font's ascent is added because drawText takes a baseline: the third row of page
            // 1 lies at 210 + 36 + ascent.
            for (qsizetype column = 0; column < texts.size() && column < 5; ++column)
                if (!texts.at(column).isEmpty())
                    cells.append({metrics.elidedText(texts.at(column), Qt::ElideRight, columnWidth[column]),
                                  QPointF(72 + columnX[column], top + 18 * double(i) + metrics.ascent())});
        }
        pages.append(cells);
    }

    const auto floor = [&] {
        QPdfWriter writer(floorFile);
        // At 72 dots per inch one unit is one point, so the cells' positions apply unscaled. The
        // margins are set to zero below because those positions already include the 72-point
        // margin.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        bool first = true;
        for (const QList<Cell> &cells : std::as_const(pages)) {
            // The writer starts out on its first page, so a new one is begun only between pages;
            // otherwise the file would open with a blank sheet.
            if (!first)
                writer.newPage();
            first = false;
            painter.setFont(font);
            for (const Cell &cell : cells)
                painter.drawText(cell.baseline, cell.text);
        }
    };
    // Runs the same operation each round, over the same output file, and marks the benchmark as
    // failed on any result but a finished print.
    const auto work = [&] {
        if (operation->runOperation() != ZARNPrintOperation::Result::printed)
            state.SkipWithError("the print failed");
    };
    BenchRatio::compare(
        state, [] {}, floor, work);
    state.counters["pages"] = double(lastPage - firstPage + 1);
    state.counters["rows"] = double(view.summaryData().size());
}

} // namespace

BENCHMARK(BM_SummaryPrint)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
