// Drawing one page of the printed register: the title band, grid lines, the rows in their colours
// (slanted for entries still to come, struck through when void) and the footer.
#include "reports/TLMAccountEntryPrintView.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace {

constexpr double lineWidth = 0.25;

// The flat cap ends the line exactly at its two points. The pen stays set on the painter
// afterwards, and the save and restore in drawRect undo it.
void drawLine(QPainter &painter, QPointF from, QPointF to, const QColor &color, double width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
}

// A transform that scales by `scale` about the horizontal line at `y`.
void scaleAbout(QPainter &painter, double y, double scale)
{
    // Points at height y stay put and the others close in on it: with y 700 and scale 0.5, a point
    // at 600 lands on 650. Horizontally the scaling is about 0, not about the page's left edge.
    painter.translate(0, y);
    painter.scale(scale, scale);
    painter.translate(0, -y);
}

} // namespace

// Coordinates grow upwards here, so the page's top is its largest y and rows are placed by
// subtracting. The body is scaled about the top edge and the footer about the bottom edge, each
// inside its own save and restore, so both keep to their edges at whatever scale.
void TLMAccountEntryPrintView::drawRect(QPainter &painter, const QRectF &rect)
{
    const ZARNPrintOperation *operation = ZARNPrintOperation::currentOperation();
    const int page = operation ? operation->currentPage() : 1;
    ++m_drawnPageCount;
    const double s = m_scalingFactor;
    const double top = rect.y() + rect.height();
    // Divided by the scale because the painter multiplies by it again: with x 0, width 500 and
    // scale 0.5, the line is drawn to 1000 and lands on 500.
    const double lineEnd = m_scaledToWidth ? (rect.x() + rect.width()) / s : rect.x() + rect.width();

    painter.save();
    scaleAbout(painter, top, s);
    const double bandTop = page == 1 ? top - m_reportSummaryHeight : top;
    const double headerY = bandTop - m_headerHeight;

    // The title band.
    double x = rect.x();
    for (const TLMPrintColumn &column : std::as_const(m_columns)) {
        const QRectF cell(x, headerY, column.printWidth, m_headerHeight);
        if (!column.titleImage.isNull()) {
            const QRectF area = cell.adjusted(2, 2, -2, -2);
            const QSizeF imageSize = column.titleImage.deviceIndependentSize();
            // The smaller ratio keeps the image's proportions, and may enlarge it as well as
            // shrink it. A column narrower than 4 gives a negative ratio, which the next line
            // turns into a size of zero.
            const double fit = std::min(area.width() / imageSize.width(), area.height() / imageSize.height());
            const QSizeF shown = imageSize * std::max(0.0, fit);
            const QRectF placed(std::round(area.x() + (area.width() - shown.width()) / 2),
                                std::round(area.y()), std::round(shown.width()), std::round(shown.height()));
            // Images are drawn upright: flip about the image's own middle.
            painter.save();
            // Together with the scale below, this maps y to 2 * placed.y() + height - y, which
            // swaps the image's two edges: for y 10 and height 20, 10 becomes 30 and 30 becomes
            // 10.
            painter.translate(0, placed.y() * 2 + placed.height());
            painter.scale(1, -1);
            painter.drawImage(placed, column.titleImage);
            painter.restore();
        } else if (column.font) {
            ZARNTextStyle style;
            style.font = m_layoutMode == TLMEntryPrintLayoutFitWidth
                             ? QVNSFontAdditions::QVfontWithSize(*column.font, 9)
                             : *column.font;
            style.alignment = column.headerAlignment;
            style.truncatesTail = true;
            ZARNDrawAttributedStringTransformed(painter, column.title, style, cell.adjusted(2, 0, -2, 0));
        }
        x += column.printWidth;
    }
    drawLine(painter, {rect.x(), headerY}, {lineEnd, headerY}, Qt::black, lineWidth);

    const auto [first, count] = rowsForPage(page);
    const double rowsBottom = headerY - double(m_rowHeight) * double(count);
    // The footer line's height in the body's coordinates, found by undoing scaleAbout. With a page
    // from 0 to 700, scale 0.5 and footer height 20, drawFooter's line lands on 10, which here is
    // 700 + (10 - 700) / 0.5 = -680.
    const double footerY = top + (rect.y() + m_footerHeight * s - top) / s;
    // True when the last row ends less than half a row above the footer line, or below it. The
    // vertical lines then end at the footer line and the last horizontal line is left out, so that
    // no two lines lie almost on top of each other.
    const bool reachesFooter = footerY + m_rowHeight / 2.0 >= rowsBottom;

    if (m_printVerticalGridLines && m_columns.size() >= 2) {
        double lineX = rect.x() + 0.5 + m_columns.first().printWidth;
        // Each line stands at the left edge of column i. A column narrower than 5 gets none, but
        // lineX still moves past it, or the later lines would be out of step.
        for (qsizetype i = 1; i < m_columns.size(); ++i) {
            if (m_columns.at(i).printWidth >= 5)
                drawLine(painter, {lineX, headerY}, {lineX, reachesFooter ? footerY : rowsBottom}, Qt::black,
                         lineWidth);
            lineX += m_columns.at(i).printWidth;
        }
    }
    if (m_printHorizontalGridLines) {
        for (qsizetype i = 1; i <= count; ++i) {
            if (i == count && reachesFooter)
                break;
            const double y = headerY - double(m_rowHeight) * double(i);
            drawLine(painter, {rect.x(), y}, {lineEnd, y}, Qt::black, lineWidth);
        }
    }
    drawPageRows(painter, rect, headerY, first, count);
    painter.restore();

    painter.save();
    scaleAbout(painter, rect.y(), s);
    drawFooter(painter, rect, page);
    painter.restore();
}

void TLMAccountEntryPrintView::drawPageRows(QPainter &painter, const QRectF &rect, double headerY,
                                            qsizetype first, qsizetype count)
{
    const TLMPreferences &prefs = *TLMPreferences::sharedPreferences();
    const QColor debits = ZARNNSColorAdditions::colorWithRGBAColor(prefs.debitsColor());
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(prefs.depositsColor());
    const bool balanceColors = prefs.useColorsForAccountBalancesAndTotals();
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    ZARNTextStyle style;
    style.font = rowFont();
    style.truncatesTail = true;
    double tableEnd = rect.x();
    for (const TLMPrintColumn &column : std::as_const(m_columns))
        tableEnd += column.printWidth;

    double rowBottom = headerY;
    for (qsizetype index = first; index < first + count; ++index) {
        const TLMRegisterPrintRow &row = m_printRowData.at(index);
        // Lowered before the test for an entry, so that a row without one still takes up its
        // space.
        rowBottom -= m_rowHeight;
        const TLMAccountEntry *entry = row.entry;
        if (!entry)
            continue;
        QColor rowColor = Qt::black;
        if (row.item) {
            const double amount = row.item->amount();
            // A split line goes by its own sign, so -12 within a deposit takes the debit colour.
            // Only an amount of 0 falls back on the kind of its entry.
            rowColor = amount < 0 ? debits : amount > 0 ? deposits : entry->isDebit() ? debits : deposits;
        } else if (entry->isDebit()) {
            rowColor = debits;
        } else if (entry->isDeposit()) {
            rowColor = deposits;
        }
        // Whole day numbers are compared, so an entry dated today is still upright.
        style.oblique = entry->date() > today;
        double x = rect.x();
        for (const TLMPrintColumn &column : std::as_const(m_columns)) {
            const QString text = cellText(row, column.identifier);
            if (!text.isEmpty()) {
                style.alignment = column.alignment;
                // The balance colour is the balance cell's alone.
                style.color = balanceColors && !row.item && column.identifier == u"balance"
                                  ? (entry->cachedRunningBalance() < 0 ? debits : deposits)
                                  : rowColor;
                ZARNDrawAttributedStringTransformed(
                    painter, text, style, QRectF(x + 2, rowBottom, column.printWidth - 4, m_rowHeight));
            }
            x += column.printWidth;
        }
        if (entry->isVoid()) {
            const double y = std::trunc(rowBottom + m_rowHeight / 2.0) + 0.5;
            drawLine(painter, {rect.x(), y}, {tableEnd, y}, rowColor, 1);
        }
    }
}

void TLMAccountEntryPrintView::drawFooter(QPainter &painter, const QRectF &rect, int page)
{
    const double s = m_scalingFactor;
    const double lineY = rect.y() + m_footerHeight;
    // Divided by the scale so that the line and the centred text span the page's width once
    // drawRect's scaling is applied.
    const double width = m_scaledToWidth ? rect.width() / s : rect.width();
    drawLine(painter, {rect.x(), lineY}, {rect.x() + width, lineY}, Qt::black, lineWidth);
    const QString bullet(QChar(0x2022));
    // Joined rather than formatted, so that a name holding "%1" stays as it is.
    const QString text = QStringList{m_accountName,
                                     bullet,
                                     QObject::tr("Total") + u':',
                                     u' ' + m_totalString,
                                     bullet,
                                     QObject::tr("Balance") + u':',
                                     u' ' + m_balanceString,
                                     bullet,
                                     TLMSharedShortDateFormatter()->stringFromDate(QVCurrentDate()),
                                     bullet,
                                     QObject::tr("Page"),
                                     QString::number(page)}
                             .join(u' ');
    ZARNTextStyle style;
    style.font = QGuiApplication::font();
    style.font.setPointSizeF(8);
    style.alignment = Qt::AlignHCenter;
    style.truncatesTail = true;
    ZARNDrawAttributedStringTransformed(painter, text, style,
                                        QRectF(rect.x(), rect.y(), width, m_footerHeight));
}
