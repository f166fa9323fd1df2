/*
 * Runs a print from settings to finished job. After the optional panel, the view is paginated, the
 * range is narrowed to the chosen pages, a QPrinter is set up for a PDF file or a native queue,
 * and each page is drawn through one painter. Failing steps append a message and return false,
 * which runOperation() turns into a result and, given a parent, a dialog. While the view paginates
 * or draws, a file-wide pointer names the operation, so that the view can look up its settings and
 * current page.
 */
#include "widgets/printing/ZARNPrintOperation.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "platform/QVPrintInfo.h"
#include "widgets/printing/ZARNPrintInfoPrinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>

namespace {

// One plain pointer for the whole process, without locking. It is set through
// ZARNCurrentPrintOperation, whose objects must end in the reverse order of their creation.
ZARNPrintOperation *runningOperation = nullptr;

std::function<QList<ZARNPrinterChoice>()> &printersForTesting()
{
    static std::function<QList<ZARNPrinterChoice>()> printers;
    return printers;
}

std::function<int(const QString &)> &pdfOpenFailure()
{
    static std::function<int(const QString &)> failure;
    return failure;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ZARNPrintOperation", text);
}

} // namespace

// The former operation is saved in the initializer, before the body overwrites it; this lets one
// operation draw inside another.
ZARNCurrentPrintOperation::ZARNCurrentPrintOperation(ZARNPrintOperation *operation)
    : m_former(runningOperation)
{
    runningOperation = operation;
}

ZARNCurrentPrintOperation::~ZARNCurrentPrintOperation()
{
    runningOperation = m_former;
}

ZARNPrintOperation::ZARNPrintOperation(ZARNPrintableView *view, const QVariantMap &printInfo)
    : m_view(view), m_printInfo(ZARNPrintInfo::completed(printInfo))
{
}

ZARNPrintOperation::~ZARNPrintOperation() = default;

std::unique_ptr<ZARNPrintOperation> ZARNPrintOperation::printOperationWithView(ZARNPrintableView *view,
                                                                               const QVariantMap &printInfo)
{
    return std::unique_ptr<ZARNPrintOperation>(new ZARNPrintOperation(view, printInfo));
}

ZARNPrintOperation *ZARNPrintOperation::currentOperation()
{
    return runningOperation;
}

QList<ZARNPrinterChoice> ZARNPrintOperation::availablePrinters()
{
    if (printersForTesting())
        return printersForTesting()();
    QList<ZARNPrinterChoice> printers;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QString &name : QPrinterInfo::availablePrinterNames()) {
        ZARNPrinterChoice printer{name, name == defaultName, {}};
        // The default goes to the front; the others keep the order Qt reports.
        if (printer.isDefault)
            printers.prepend(printer);
        else
            printers.append(printer);
    }
    return printers;
}

void ZARNPrintOperation::setAvailablePrintersForTesting(std::function<QList<ZARNPrinterChoice>()> printers)
{
    printersForTesting() = std::move(printers);
}

void ZARNPrintOperation::setPdfOpenFailureForTesting(std::function<int(const QString &)> failure)
{
    pdfOpenFailure() = std::move(failure);
}

QSizeF ZARNPrintOperation::paperSize() const
{
    return ZARNPrintInfo::paperSize(m_printInfo);
}

std::pair<int, int> ZARNPrintOperation::paginate()
{
    // Set before the view is asked, since its page range may depend on this operation's paper and
    // margins.
    const ZARNCurrentPrintOperation current(this);
    int first = 1;
    int last = 0;
    // No view, a refusal and a reversed range all give {0, -1}, so callers need just the test
    // first > last.
    if (!m_view || !m_view->knowsPageRange(first, last) || first > last)
        return {0, -1};
    return {first, last};
}

void ZARNPrintOperation::drawPage(QPainter &painter, int page)
{
    const ZARNCurrentPrintOperation current(this);
    // Kept so that a nested drawPage() on the same operation gives the outer page its number back.
    const int formerPage = m_currentPage;
    m_currentPage = page;
    const QRectF rect = m_view->rectForPage(page);
    const QMarginsF margins = ZARNPrintInfo::margins(m_printInfo);
    const QSizeF paper = paperSize();
    // The one place where y turns: the view's page rectangle, y up, lands on the paper inside
    // the margins, its top on the top margin.
    painter.save();
    // With a top margin of 36 and a page rectangle from y -1400 to -700, the shift is 36 - 1400 +
    // 700 = -664. The flip then puts the top edge at -664 + 700 = 36 and the bottom edge at 736.
    painter.translate(margins.left() - rect.x(), margins.top() + rect.y() + rect.height());
    painter.scale(1, -1);
    painter.setClipRect(rect);
    m_view->drawRect(painter, rect);
    painter.restore();
    painter.save();
    // The border gets the whole paper, unclipped, with its origin at the lower left corner and y
    // up. The restore above must come first, or the page's shift and clip would still apply.
    painter.translate(0, paper.height());
    painter.scale(1, -1);
    m_view->drawPageBorderWithSize(painter, paper);
    painter.restore();
    m_currentPage = formerPage;
}

ZARNPrintOperation::Result ZARNPrintOperation::runOperation(QWidget *parent)
{
    // Errors describe the latest run; after Cancel the list is empty.
    m_errors.clear();
    if (m_showsPrintPanel && m_panel && !m_panel->runModal(parent))
        return Result::cancelled;
    if (print())
        return Result::printed;
    if (parent) {
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        errors.addErrorNamed(QStringLiteral("unableToPrint"), m_errors.join(QStringLiteral("\n")));
        errors.displayErrorsForParentWindow(parent);
    }
    return Result::failed;
}

bool ZARNPrintOperation::openPdfFile(const QString &path)
{
    const int failure = pdfOpenFailure() ? pdfOpenFailure()(path) : 0;
    if (failure != 0) {
        m_errors.append(tr("The PDF file \"%1\" cannot be written: %2.")
                            .arg(path, QString::fromLocal8Bit(std::strerror(failure))));
        return false;
    }
    // Opening the file here yields a readable reason, which QPainter::begin() does not give. It
    // creates the file or empties an existing one, and the local QFile closes it again before the
    // printer writes.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_errors.append(tr("The PDF file \"%1\" cannot be written: %2.").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool ZARNPrintOperation::print()
{
    auto [first, last] = paginate();
    if (first > last) {
        m_errors.append(tr("There is nothing to print."));
        return false;
    }
    if (!m_printInfo.value(QVPrintInfo::printAllPagesKey, true).toBool()) {
        // The choice can narrow the view's range but not widen it: of pages 1 to 5, a choice of 3
        // to 9 prints 3 to 5, and 7 to 9 leaves first 7 above last 5 and fails.
        first = std::max(first, m_printInfo.value(QVPrintInfo::firstPageKey, first).toInt());
        last = std::min(last, m_printInfo.value(QVPrintInfo::lastPageKey, last).toInt());
        if (first > last) {
            m_errors.append(tr("The chosen pages are not in the document."));
            return false;
        }
    }
    QString pdfFile = m_printInfo.value(QVPrintInfo::pdfFileKey).toString();
    const QString printerName = m_printInfo.value(QVPrintInfo::printerNameKey).toString();
    // With a replaced printer list, a job must resolve to a PDF file here, so it cannot reach a
    // real queue.
    if (pdfFile.isEmpty() && printersForTesting()) {
        for (const ZARNPrinterChoice &printer : availablePrinters())
            if (printer.name == printerName)
                pdfFile = printer.pdfFile;
        if (pdfFile.isEmpty()) {
            m_errors.append(tr("The printer \"%1\" cannot be found.").arg(printerName));
            return false;
        }
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!pdfFile.isEmpty()) {
        if (!openPdfFile(pdfFile))
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!printerName.isEmpty())
            printer.setPrinterName(printerName);
        if (!printer.isValid()) {
            m_errors.append(tr("The printer \"%1\" cannot be found.").arg(printerName));
            return false;
        }
    }
    // The panel's options go on first, so the page layout, copies and resolution set below win
    // over them. This happens even when the panel was not shown.
    if (m_panel)
        m_panel->applyPrinterOptions(printer);
    // Full page puts the origin at the paper's corner, as drawPage() adds the margins itself. The
    // layout stays Portrait because paperSize() has already swapped the sides for landscape.
    printer.setFullPage(true);
    // The paper as it lies, whole: a point of the paper is a point of the page.
    printer.setPageLayout(
        QPageLayout(QPageSize(paperSize(), QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF()));
    // Zero, negative or unreadable counts print one copy.
    printer.setCopyCount(std::max(1, m_printInfo.value(QVPrintInfo::copiesKey, 1).toInt()));
    // Fonts take their size from the device: at 72 dots per inch a point of a font is a point of
    // the page, as the views measure it. The page stays vector drawing.
    printer.setResolution(72);
    return drawPages(printer, first, last);
}

bool ZARNPrintOperation::drawPages(QPrinter &printer, int firstPage, int lastPage)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_errors.append(printer.outputFormat() == QPrinter::PdfFormat
                            ? tr("The PDF file \"%1\" cannot be written.").arg(printer.outputFileName())
                            : tr("The printer \"%1\" refused the job.").arg(printer.printerName()));
        return false;
    }
    // Read back from the printer because a native driver may settle on another resolution: 72
    // gives a factor of 1, 600 gives about 8.33.
    const double pixelsPerPoint = printer.resolution() / 72.0;
    for (int page = firstPage; page <= lastPage; ++page) {
        // begin() has already opened the first page, so a new one is asked for from the second on;
        // otherwise the job would start with a blank sheet.
        if (page > firstPage && !printer.newPage()) {
            m_errors.append(tr("The printer \"%1\" refused page %2.").arg(printer.printerName()).arg(page));
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(pixelsPerPoint, pixelsPerPoint);
        drawPage(painter, page);
        painter.restore();
    }
    // Ending the painter completes the job, so late failures show up here, after the pages were
    // drawn.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        m_errors.append(printer.outputFormat() == QPrinter::PdfFormat
                            ? tr("The PDF file \"%1\" could not be finished.").arg(printer.outputFileName())
                            : tr("The printer \"%1\" refused the job.").arg(printer.printerName()));
        return false;
    }
    return true;
}
