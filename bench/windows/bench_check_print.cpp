// Printing 1,000 and 10,000 checks on the shipped three-per-page template into a PDF file through
// the print operation, without the panel, against a plain PDF writer loop that draws the same texts
// at the same places on the same pages. Goal: at most 2× the loop, and 10,000 checks at most 12×
// the time of 1,000.
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "checks/TLMCheckElementLayout.h"
#include "checks/TLMCheckPrintingView.h"
#include "checks/TLMCheckTemplateStore.h"
#include "model/checks/TLMAmountInWords.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "platform/QVPrintInfo.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// US Letter in points with no margins, the same page the floor sets up, so both PDFs place their
// texts from the paper's corners. The file key carries the path of the PDF.
QVariantMap letter(const QString &pdf)
{
    return {{QVPrintInfo::paperWidthKey, 612.0}, {QVPrintInfo::paperHeightKey, 792.0},
            {QVPrintInfo::leftMarginKey, 0.0},   {QVPrintInfo::rightMarginKey, 0.0},
            {QVPrintInfo::topMarginKey, 0.0},    {QVPrintInfo::bottomMarginKey, 0.0},
            {QVPrintInfo::pdfFileKey, pdf}};
}

// Gives each check its own id, payee, description and check number, so texts differ from check to
// check. For i = 3: payee number 4, "Invoice 21", amount -36.37, check number 1004. Amounts start
// over after 5,000 checks, and the fixed date must agree with the literal "3/15/26" that the floor
// draws.
TLMCheckPrintingView::Entries makeChecks(int count)
{
    TLMCheckPrintingView::Entries made;
    for (int i = 0; i < count; ++i) {
        auto source = TLMAccountEntry::make();
        source->setIdee(QVUIIDMake(1, i + 1));
        source->setToFrom(QStringLiteral("Payee number %1").arg(i + 1));
        source->setDescription(QStringLiteral("Invoice %1").arg(i * 7));
        source->setAmount(-(12.0 * (i % 5000) + 0.37));
        source->setDate(20260315);
        auto row = TLMCheckChooserEntry::chooserEntryWithEntry(*source);
        row->setCheckNumberToPrint(1001 + i);
        made.append(row);
    }
    return made;
}

// One text of the floor and its baseline's place on the page, from the page's top left.
struct Text
{
    QString text;
    QFont font;
    QPointF baseline;
};

// Builds the floor's text list from the view's own page division before anything is timed. The
// floor's time therefore covers only drawing and PDF writing, without choosing texts, finding
// fonts or measuring them.
void BM_CheckPrint(benchmark::State &state)
{
    QTemporaryDir folder;
    TLMCheckTemplateStore::Environment environment;
    environment.supportFolder = folder.path();
    environment.applicationTemplatesPath = QStringLiteral(":/Check Templates.plist");
    const auto store = TLMCheckTemplateStore::load(environment);
    if (!store) {
        state.SkipWithError("the templates did not load");
        return;
    }
    TLMCheckDictionary &checkTemplate = *store->applicationTemplates().at(0);
    const TLMCheckPrintingView::Entries checks = makeChecks(int(state.range(0)));
    TLMCheckPrintingView view;
    view.setCheckTemplate(&checkTemplate);
    view.setCheckEntries(checks);
    const QString workFile = folder.filePath(QStringLiteral("work.pdf"));
    const QString floorFile = folder.filePath(QStringLiteral("floor.pdf"));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, letter(workFile));
    operation->setShowsPrintPanel(false);

    // The floor's pages: the same texts of the same checks at their boxes' tops.
    const auto [firstPage, lastPage] = operation->paginate();
    QList<QList<Text>> pages;
    const QSizeF checkSize = checkTemplate.size(QStringLiteral("Check Size"));
    const QPointF firstCorner = checkTemplate.point(QStringLiteral("First Check Position"));
    for (int page = firstPage; page <= lastPage; ++page) {
        QList<Text> texts;
        // The last page may hold fewer checks than the others: 1,000 checks at three to a page
        // fill 333 pages and leave one check for page 334.
        const auto [first, count] = view.checksOfPage(page);
        for (int k = 0; k < count; ++k) {
            const TLMCheckChooserEntry &check = *checks.at(first + k);
            // Template positions count upwards from the bottom of the page, so each further check
            // on a page lies lower by one check height. With a height of 264 points, the third
            // check (k = 2) sits 528 points below the first.
            const QPointF corner(firstCorner.x(), firstCorner.y() - k * checkSize.height());
            for (const TLMCheckDictionaryRef &element :
                 checkTemplate.elements(TLMCheckDictionary::checkElementsKey)) {
                // The kind decides which value of the check is drawn. A kind not listed here
                // leaves the text empty and so adds nothing to the floor.
                const QString kind = element->string(QStringLiteral("Kind"));
                QString text;
                if (kind == QLatin1String("To") || kind == QLatin1String("To Address Optional"))
                    text = check.toFrom();
                else if (kind == QLatin1String("Amount"))
                    text = QString::number(std::fabs(check.amount()), 'f', 2);
                else if (kind == QLatin1String("Expanded Amount"))
                    text = TLMAmountInWords(check.amount());
                else if (kind == QLatin1String("Check Number"))
                    text = QString::number(check.checkNumberToPrint());
                else if (kind == QLatin1String("Description"))
                    text = check.description();
                else if (kind == QLatin1String("Date"))
                    text = QStringLiteral("3/15/26");
                else if (kind == QLatin1String("Text"))
                    text = element->string(QStringLiteral("Data"));
                if (text.isEmpty())
                    continue;
                const QFont font = TLMCheckFont(checkTemplate.string(QStringLiteral("Font Name")),
                                                TLMCheckElementFontSize(*element, checkTemplate, true));
                const QPointF position = corner + element->point(QStringLiteral("Position"));
                // Turns the box's bottom edge, counted from the page's bottom, into its top edge
                // counted from the page's top. A box at y = 700 with height 20 gets 792 - 700 - 20
                // = 72. The ascent is added below because drawText at a point expects the
                // baseline.
                const double top = 792 - position.y() - element->size(QStringLiteral("Size")).height();
                texts.append(
                    {text, font,
                     QPointF(position.x(), top + QFontMetricsF(font, ZARNPointsPaintDevice()).ascent())});
            }
        }
        pages.append(texts);
    }

    const auto floor = [&] {
        QPdfWriter writer(floorFile);
        // At 72 dots per inch one painter unit is one point, so the positions worked out above
        // apply unscaled. Resolution, page size and margins are set before the painter starts on
        // the first page.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        bool first = true;
        for (const QList<Text> &texts : std::as_const(pages)) {
            // The writer already has its first page when painting begins; calling newPage there
            // too would put a blank page in front.
            if (!first)
                writer.newPage();
            first = false;
            for (const Text &text : texts) {
                if (painter.font() != text.font)
                    painter.setFont(text.font);
                painter.drawText(text.baseline, text.text);
            }
        }
    };
    // The same operation runs again in every round, writing to the same work file.
    const auto work = [&] {
        if (operation->runOperation() != ZARNPrintOperation::Result::printed)
            state.SkipWithError("the print failed");
    };
    // Nothing needs preparing between rounds, since the floor only reads the pages and the
    // operation is already set up.
    BenchRatio::compare(
        state, [] {}, floor, work);
    state.counters["pages"] = double(lastPage - firstPage + 1);
}

} // namespace

// The iteration count is fixed at two, so the library does not search for one by repeating long
// print runs.
BENCHMARK(BM_CheckPrint)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
