// Printing a register of 10,000 and 100,000 rows (every column, split line items on) into a PDF
// file through the print operation, without the panel, against a plain PDF writer loop that draws
// the same cell texts at the same places with the same page breaks. Goal: at most 2× the loop, and
// 100,000 rows at most 12× the time of 10,000.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "platform/QVPrintInfo.h"
#include "reports/TLMAccountEntryPrintView.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QStringList everyColumn{"date",     "check",         "type",    "description", "toFrom",
                              "category", "amount",        "deposit", "debit",       "balance",
                              "cleared",  "taxDeductible", "notes",   "account"};

QVariantMap letter(const QString &pdf)
{
    return {{QVPrintInfo::paperWidthKey, 612.0},  {QVPrintInfo::paperHeightKey, 792.0},
            {QVPrintInfo::leftMarginKey, 54.0},   {QVPrintInfo::rightMarginKey, 54.0},
            {QVPrintInfo::topMarginKey, 54.0},    {QVPrintInfo::bottomMarginKey, 54.0},
            {QVPrintInfo::scalingFactorKey, 1.0}, {QVPrintInfo::pdfFileKey, pdf}};
}

struct Register
{
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    QList<TLMRegisterPrintRow> rows;
};

// About `count` rows: every fifth entry split in three lines.
Register makeRegister(int count)
{
    Register made;
    made.entries = BenchEntries::makeEntries(count * 5 / 8, 5, 3);
    for (const auto &entry : made.entries) {
        made.rows.append({entry.get(), nullptr});
        for (const auto &item : entry->splitLineItems())
            made.rows.append({entry.get(), item.get()});
    }
    return made;
}

QList<TLMRegisterPrintColumn> columns()
{
    QList<TLMRegisterPrintColumn> result;
    for (const QString &identifier : everyColumn) {
        TLMRegisterPrintColumn column;
        column.identifier = identifier;
        column.title = identifier;
        column.titleFont = QGuiApplication::font();
        result.append(column);
    }
    return result;
}

// One cell of the floor: its text, already cut to its width, and its baseline's place on the page.
struct Cell
{
    QString text;
    QPointF baseline;
};

void BM_RegisterPrint(benchmark::State &state)
{
    QTemporaryDir folder;
    const Register data = makeRegister(int(state.range(0)));
    TLMAccountEntryPrintView view(nullptr);
    view.setRegisterFont(QGuiApplication::font());
    view.setRowData(data.rows);
    view.setColumnsFromTableColumns(columns());
    view.setPrintSplitLineItems(true);
    const QString workFile = folder.filePath(QStringLiteral("work.pdf"));
    const QString floorFile = folder.filePath(QStringLiteral("floor.pdf"));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, letter(workFile));
    operation->setShowsPrintPanel(false);

    // The floor's pages: the view's page breaks, its columns and its row places.
    const auto [firstPage, lastPage] = operation->paginate();
    const double s = view.scalingFactor();
    const QFont font = view.rowFont();
    const QFontMetricsF metrics(font, ZARNPointsPaintDevice());
    QList<QList<Cell>> pages;
    TLMAccountEntryPrintView &texts = view;
    for (int page = firstPage; page <= lastPage; ++page) {
        QList<Cell> cells;
        const auto [start, count] = view.rowsForPage(page);
        for (qsizetype i = 0; i < count; ++i) {
            const double rowTop = 54 + s * (view.headerHeight() + (i * view.rowHeight()));
            double x = 54;
            for (const TLMPrintColumn &column : view.columns()) {
                const QString text = texts.cellText(data.rows.at(start + i), column.identifier);
                if (!text.isEmpty())
                    cells.append({metrics.elidedText(text, Qt::ElideRight, column.printWidth - 4),
                                  QPointF((x + 2) / s, rowTop / s + metrics.ascent())});
                x += column.printWidth * s;
            }
        }
        pages.append(cells);
    }

    const auto floor = [&] {
        QPdfWriter writer(floorFile);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        bool first = true;
        for (const QList<Cell> &cells : std::as_const(pages)) {
            if (!first)
                writer.newPage();
            first = false;
            painter.save();
            painter.scale(s, s);
            painter.setFont(font);
            for (const Cell &cell : cells)
                painter.drawText(cell.baseline, cell.text);
            painter.restore();
        }
    };
    const auto work = [&] {
        if (operation->runOperation() != ZARNPrintOperation::Result::printed)
            state.SkipWithError("the print failed");
    };
    BenchRatio::compare(
        state, [] {}, floor, work);
    state.counters["pages"] = double(lastPage - firstPage + 1);
    state.counters["rows"] = double(data.rows.size());
}

} // namespace

BENCHMARK(BM_RegisterPrint)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
