/*
 * Turns register rows and columns into measured column widths and a page count for printing. Rows
 * are filtered into the printed list, columns are measured against the texts of that list, and
 * pagination then fits the widths to the paper, settles the scale and divides the rows among
 * pages. Setters that change a font, the date format, the layout or the rows remeasure at once,
 * but page counts wait for the next pagination. Rows must be set before columns, because a column
 * without content is dropped when the columns are set.
 */
#include "reports/TLMAccountEntryPrintView.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMDateFormatTokens.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/printing/ZARNPrintInfoPrinter.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString checkMark = QString(QChar(0x2713));

// Text columns are the ones layoutColumns() stretches or shrinks to the page; the others keep
// their measured width, give or take small padding. The account column counts as fixed although it
// shows a name.
bool isTextColumn(const QString &identifier)
{
    return identifier == u"description" || identifier == u"type" || identifier == u"toFrom" ||
           identifier == u"category" || identifier == u"notes";
}

// A fallback, not a floor on measured widths: it applies when a column has neither content nor
// title to measure, and to text columns when the fixed ones overflow the page. An identifier not
// listed gets 50.
int minWidthForIdentifier(const QString &identifier)
{
    if (identifier == u"date" || identifier == u"dateCreated" || identifier == u"dateModified")
        return 60;
    if (identifier == u"check")
        return 44;
    if (identifier == u"type" || identifier == u"toFrom" || identifier == u"account")
        return 64;
    if (identifier == u"category" || identifier == u"description" || identifier == u"amount" ||
        identifier == u"balance")
        return 80;
    if (identifier == u"cleared" || identifier == u"taxDeductible")
        return 28;
    return 50;
}

TLMPreferences &preferences()
{
    return *TLMPreferences::sharedPreferences();
}

// The height of a one-line text cell in the font, as the rows and the title band take it.
int cellHeight(const QFont &font)
{
    // Uses the same paint device as the column measurements, so heights and widths share one unit.
    // The fraction is cut after the 2 is added: a font height of 12.4 gives 14.
    const QFontMetricsF metrics(font, ZARNPointsPaintDevice());
    return std::max(1, int(metrics.height() + 2));
}

double textWidth(const QFontMetricsF &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text);
}

} // namespace

// The size must be read from the preferences before updateRegularTableFont(), which builds the
// font from it. The application font stands in for the register's until setRegisterFont() is
// called.
TLMAccountEntryPrintView::TLMAccountEntryPrintView(TLMAccountsDocument *document) : m_document(document)
{
    const TLMPreferences &prefs = preferences();
    m_entryFontSize = prefs.entryPrintFontSize();
    m_layoutMode = prefs.entryPrintLayoutMode();
    m_useShortestDateFormat = prefs.entryPrintUseShortestDateFormat();
    m_printSplitLineItems = prefs.entryPrintPrintSplitLineItems();
    m_printHorizontalGridLines = prefs.entryPrintPrintHorizontalGridLines();
    m_printVerticalGridLines = prefs.entryPrintPrintVerticalGridLines();
    m_registerFont = QGuiApplication::font();
    updateRegularTableFont();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

// The event filter needs no removal here, since Qt drops a filter object when it is destroyed.
TLMAccountEntryPrintView::~TLMAccountEntryPrintView() = default;

bool TLMAccountEntryPrintView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        localeDidChange();
    // The event is passed on rather than consumed, so the application and its other filters still
    // see the locale change.
    return QObject::eventFilter(watched, event);
}

void TLMAccountEntryPrintView::localeDidChange()
{
    // Both caches hold text in the old locale's format, and measuring fills them again, so they
    // must be emptied before the widths are calculated.
    m_dateFormat.reset();
    m_dateTexts.clear();
    calculateColumnWidths();
}

void TLMAccountEntryPrintView::setRegisterFont(const QFont &font)
{
    m_registerFont = font;
    calculateColumnWidths();
}

void TLMAccountEntryPrintView::setRowData(const QList<TLMRegisterPrintRow> &rows)
{
    m_rowData = rows;
    // The printed rows come first, because the widths are measured from them and not from the full
    // list.
    updatePrintRowData();
    calculateColumnWidths();
}

void TLMAccountEntryPrintView::updatePrintRowData()
{
    // With split line items on, the whole list is taken; QList shares its data until one side
    // changes, so this costs little. Otherwise only rows without an item stay, in their order. The
    // full list is untouched, so the option can be switched back without setting the rows again.
    if (m_printSplitLineItems) {
        m_printRowData = m_rowData;
        return;
    }
    m_printRowData.clear();
    for (const TLMRegisterPrintRow &row : std::as_const(m_rowData))
        if (!row.item)
            m_printRowData.append(row);
}

void TLMAccountEntryPrintView::setEntryFontSize(int size)
{
    if (size == m_entryFontSize)
        return;
    m_entryFontSize = size;
    // The font is rebuilt before measuring, as layout mode 1 measures with it.
    updateRegularTableFont();
    calculateColumnWidths();
}

void TLMAccountEntryPrintView::setLayoutMode(int mode)
{
    if (mode == m_layoutMode)
        return;
    m_layoutMode = mode;
    // The mode decides which font rows print in, so the content widths change with it, not just
    // their distribution over the page.
    calculateColumnWidths();
}

void TLMAccountEntryPrintView::setUseShortestDateFormat(bool use)
{
    if (use == m_useShortestDateFormat)
        return;
    m_useShortestDateFormat = use;
    // Kept texts are keyed by date number alone, so they would go on showing the former format if
    // only the format were reset.
    m_dateFormat.reset();
    m_dateTexts.clear();
    calculateColumnWidths();
}

void TLMAccountEntryPrintView::setPrintSplitLineItems(bool print)
{
    const bool changed = print != m_printSplitLineItems;
    m_printSplitLineItems = print;
    updatePrintRowData();
    // The line items' texts may be what made a column wide: the widths follow the printed rows.
    if (changed)
        calculateColumnWidths();
}

void TLMAccountEntryPrintView::updateRegularTableFont()
{
    // Read from the preferences on each call, so a newly chosen family takes effect the next time
    // the font is rebuilt.
    const QString chosen = preferences().entryFont();
    const bool systemFamily = chosen == u"quorvex-default";
    const QString family = systemFamily ? QVNSFontAdditions::systemFontFamily() : chosen;
    // A family that cannot be found falls back to the user's font, at the size in force: the size
    // the options show is the size that prints.
    QFont font = systemFamily || QFontDatabase::hasFamily(family) ? QFont(family) : QGuiApplication::font();
    font.setWeight(QVNSFontAdditions::qtWeightForKitWeight(5));
    // Qt requires a point size above zero, so a stored size of 0 or less prints at 1.
    font.setPointSizeF(std::max(1, m_entryFontSize));
    m_regularTableFont = QVNSFontAdditions::fontWithMonospacedDigits(font);
}

// Column widths and row height are both taken from this font, so whatever changes its result must
// be followed by calculateColumnWidths().
QFont TLMAccountEntryPrintView::rowFont() const
{
    return m_layoutMode == TLMEntryPrintLayoutFitWidth ? m_regularTableFont : m_registerFont;
}

QString TLMAccountEntryPrintView::dateFormat()
{
    // Built on first use and kept until the locale or the shortest-format option changes.
    if (!m_dateFormat) {
        const QString pattern = TLMShortDateFormatString();
        m_dateFormat = m_useShortestDateFormat ? TLMNormalizedDateFormat(pattern) : pattern;
    }
    return *m_dateFormat;
}

QString TLMAccountEntryPrintView::dateText(int32_t dateNumber)
{
    // Measuring and cell texts ask for the same dates repeatedly, so each formatted text is kept
    // by its date number.
    if (const auto kept = m_dateTexts.constFind(dateNumber); kept != m_dateTexts.cend())
        return *kept;
    // Bounds the cache by emptying it whole at 8192 texts; a dropped date is simply formatted
    // again.
    if (m_dateTexts.size() >= 8192)
        m_dateTexts.clear();
    return *m_dateTexts.insert(dateNumber,
                               QVNSDateAdditions::descriptionWithFormat(
                                   QVNSDateAdditions::dateWithDateNumber(dateNumber), dateFormat()));
}

// Formats in the currency of the entry's account. Without an entry, account or currency it falls
// back to a plain number with two decimals, so 12.5 becomes 12.50.
QString TLMAccountEntryPrintView::amountText(const TLMAccountEntry *entry, double amount) const
{
    const TLMAccount *account = entry ? entry->account() : nullptr;
    const std::shared_ptr<TLMCurrency> currency = account ? account->currency() : nullptr;
    return currency ? currency->formatter()->stringForObjectValue(amount) : QString::number(amount, 'f', 2);
}

QString TLMAccountEntryPrintView::cellText(const TLMRegisterPrintRow &row, const QString &id)
{
    const TLMAccountEntry *entry = row.entry;
    if (!entry)
        return {};
    if (const TLMAccountEntrySplitLineItem *item = row.item) {
        const double amount = item->amount();
        // The sign of a line item picks its column, and a zero amount follows its entry: -5 goes
        // under debit even within a deposit, while 0 goes under debit only when the entry is a
        // debit.
        const bool asDeposit = amount > 0 || (amount == 0 && !entry->isDebit());
        if (id == u"description")
            return item->description();
        if (id == u"toFrom")
            return item->toFrom();
        if (id == u"category")
            return item->categoryName();
        if (id == u"amount")
            return amountText(entry, amount);
        if (id == u"deposit")
            return asDeposit ? amountText(entry, amount) : QString();
        if (id == u"debit")
            return asDeposit ? QString() : amountText(entry, amount);
        // Other columns, such as date, check or balance, stay blank on a line item.
        // measureContent() skips line items for the same columns, so a column added above must be
        // added there too.
        return {};
    }
    if (id == u"date")
        return dateText(entry->date());
    if (id == u"account")
        return entry->account() ? entry->account()->name() : QString();
    if (id == u"check")
        return entry->isCheck() ? QString::number(entry->checkNumber()) : QString();
    if (id == u"type") {
        const TLMAccountEntryType *type =
            entry->account() ? entry->account()->typeWithIdee(entry->type()) : nullptr;
        return type ? type->name() : QString();
    }
    if (id == u"description")
        return entry->description();
    if (id == u"toFrom")
        return entry->toFrom();
    if (id == u"category")
        return entry->categoryName();
    if (id == u"amount")
        return amountText(entry, entry->amount());
    if (id == u"deposit")
        return entry->isDeposit() ? amountText(entry, entry->amount()) : QString();
    if (id == u"debit")
        return entry->isDebit() ? amountText(entry, entry->amount()) : QString();
    if (id == u"balance")
        return amountText(entry, entry->cachedRunningBalance());
    if (id == u"cleared")
        return entry->cleared() ? checkMark : QString();
    if (id == u"taxDeductible")
        return entry->isTaxDeductible() ? checkMark : QString();
    if (id == u"notes")
        return entry->notes();
    if (id == u"dateCreated")
        return TLMSharedShortDateTimeFormatter()->stringFromDate(
            QVDateWithTimeIntervalSinceReferenceDate(entry->createdDate()));
    if (id == u"dateModified")
        return TLMSharedShortDateTimeFormatter()->stringFromDate(
            QVDateWithTimeIntervalSinceReferenceDate(entry->modifiedDate()));
    return {};
}

void TLMAccountEntryPrintView::setColumnsFromTableColumns(const QList<TLMRegisterPrintColumn> &tableColumns)
{
    m_columns.clear();
    for (const TLMRegisterPrintColumn &tableColumn : tableColumns) {
        TLMPrintColumn column;
        column.identifier = tableColumn.identifier;
        column.minWidth = minWidthForIdentifier(column.identifier);
        column.alignment = tableColumn.alignment;
        // This column gets no title font, which makes its title width zero and lets
        // headerHeightCalculationFont() pass over it.
        if (column.identifier == u"taxDeductible") {
            column.titleImage = ZARNNSImageAdditions::imageNamed(QStringLiteral("taxrelated_pq")).value(0);
        } else {
            column.title = column.identifier == u"dateCreated"    ? QObject::tr("Created")
                           : column.identifier == u"dateModified" ? QObject::tr("Modified")
                                                                  : tableColumn.title;
            column.font = tableColumn.titleFont;
            column.headerAlignment = tableColumn.titleAlignment;
        }
        m_columns.append(column);
    }
    calculateColumnWidths();
    // Content decides, not the title: a notes column whose printed rows are all blank disappears
    // even though it has a heading. With no rows set, almost every column would go. The removal
    // must follow measuring and precede the layout, so the remaining columns share the page.
    m_columns.removeIf([](const TLMPrintColumn &column) { return column.contentWidth <= 0; });
    layoutColumns();
}

// Returns the widest text of the column over the printed rows, without padding, or 0 when every
// text is empty.
double TLMAccountEntryPrintView::measureContent(const TLMPrintColumn &column, const QFont &font)
{
    const QFontMetricsF metrics(font, ZARNPointsPaintDevice());
    const QString &id = column.identifier;
    double widest = 0;
    const auto measure = [&](const QString &text) {
        if (!text.isEmpty())
            widest = std::max(widest, textWidth(metrics, text));
    };
    // The mark is measured without looking at the rows, so these columns keep a width even when no
    // entry is ticked.
    if (id == u"cleared" || id == u"taxDeductible") {
        measure(checkMark);
        return widest;
    }
    if (id == u"date") {
        // Each date once: entries sorted by date, a date measured when it differs from the last.
        QList<int32_t> dates;
        dates.reserve(m_printRowData.size());
        for (const TLMRegisterPrintRow &row : std::as_const(m_printRowData))
            if (row.entry && !row.item)
                dates.append(row.entry->date());
        std::sort(dates.begin(), dates.end());
        int32_t last = 0;
        // Needed because the first date may itself be 0, the starting value of `last`, and would
        // otherwise be skipped.
        bool any = false;
        for (const int32_t date : std::as_const(dates)) {
            if (any && date == last)
                continue;
            any = true;
            last = date;
            measure(dateText(date));
        }
        return widest;
    }
    const bool entriesOnly = !(id == u"description" || id == u"toFrom" || id == u"category" ||
                               id == u"amount" || id == u"deposit" || id == u"debit");
    // Account names, to/from texts and categories repeat: each distinct one is measured once.
    const bool distinctOnly = id == u"account" || id == u"toFrom" || id == u"category";
    // Looking a text up in the set is cheaper than measuring it, which pays off only where texts
    // repeat; the other columns measure every row.
    QSet<QString> measured;
    if (distinctOnly)
        measured.reserve(10000);
    for (const TLMRegisterPrintRow &row : std::as_const(m_printRowData)) {
        if (entriesOnly && row.item)
            continue;
        const QString text = cellText(row, id);
        if (distinctOnly) {
            if (text.isEmpty() || measured.contains(text))
                continue;
            measured.insert(text);
        }
        measure(text);
    }
    return widest;
}

// Sets the natural widths only; the widths on paper come from layoutColumns(). Before columns are
// set there is nothing to measure, so the setters may be called in that state.
void TLMAccountEntryPrintView::calculateColumnWidths()
{
    if (m_columns.isEmpty())
        return;
    QFont font = rowFont();
    for (TLMPrintColumn &column : m_columns) {
        double titleWidth = 0;
        if (column.font && !column.title.isEmpty())
            titleWidth = QFontMetricsF(*column.font, ZARNPointsPaintDevice()).horizontalAdvance(column.title);
        column.contentWidth = measureContent(column, font);
        // The slant of entries still to come leans a text out by a tenth of its height.
        if (column.contentWidth > 0)
            column.contentWidth += 0.1 * QFontMetricsF(font, ZARNPointsPaintDevice()).ascent();
        const double widest = std::max(column.contentWidth, titleWidth);
        // Rounds up so text is not cut, then adds 6 points of padding. Content of 72.1 beside a
        // title of 40 gives 73 + 6 = 79. The least width counts only when both are zero.
        column.width = std::trunc(widest > 0 ? std::ceil(widest) : column.minWidth) + 6;
    }
}

// Derives print widths from natural widths and the page width, never from earlier print widths, so
// it can run again for each new paper or mode.
void TLMAccountEntryPrintView::layoutColumns()
{
    const double pageWidth = m_pageSize.width();
    if (m_layoutMode == TLMEntryPrintLayoutFitWidth) {
        double fixed = 0;
        double text = 0;
        for (const TLMPrintColumn &column : std::as_const(m_columns))
            (isTextColumn(column.identifier) ? text : fixed) += std::trunc(column.width);
        // Text columns share what the fixed ones leave, in proportion to their natural widths. On
        // a 540-point page with 200 fixed, text columns of 300 and 100 share 340 and become 255
        // and 85. Cutting fractions keeps the sum from passing the page, and the least share is 1
        // point.
        const float rest = float(pageWidth - fixed);
        for (TLMPrintColumn &column : m_columns) {
            if (!isTextColumn(column.identifier))
                column.printWidth = column.width;
            else if (rest >= 0 && text > 0)
                column.printWidth = std::max(1.0, std::trunc(column.width / text * rest));
            else
                // The fixed columns alone are wider than the page: the text columns keep their
                // least width and the whole table is scaled to the page (pagination).
                column.printWidth = column.minWidth + 6;
        }
        return;
    }
    double sum = 0;
    for (const TLMPrintColumn &column : std::as_const(m_columns))
        sum += column.width;
    for (TLMPrintColumn &column : m_columns)
        column.printWidth = column.width;
    // A table as wide as the page or wider keeps its natural widths here; any shrinking is left to
    // the scaling factor.
    if (pageWidth <= sum)
        return;
    float spare = float(pageWidth - sum);
    const qsizetype count = m_columns.size();
    const qsizetype textCount =
        std::count_if(m_columns.cbegin(), m_columns.cend(),
                      [](const TLMPrintColumn &c) { return isTextColumn(c.identifier); });
    // Fixed columns get 4 points of air only when there is enough for every column. With five
    // columns, two of them text, and 60 points spare, the three fixed ones take 12 and each text
    // column gets 24 of the remaining 48.
    if (spare > 4 * count) {
        for (TLMPrintColumn &column : m_columns)
            if (!isTextColumn(column.identifier))
                column.printWidth = column.width + 4;
        spare -= float(4 * (count - textCount));
    }
    if (textCount > 0 && spare > 0)
        for (TLMPrintColumn &column : m_columns)
            if (isTextColumn(column.identifier))
                column.printWidth = column.width + spare / textCount;
}

// Fractions are cut column by column, so the total may fall slightly below the exact sum of the
// print widths.
int TLMAccountEntryPrintView::layoutWidth() const
{
    int width = 0;
    for (const TLMPrintColumn &column : m_columns)
        width += int(column.printWidth);
    return width;
}

// The first column with a title font sets the height for the whole band: at 9 points in layout
// mode 1, at its own size otherwise. With no such column, the application font at 9 points serves.
QFont TLMAccountEntryPrintView::headerHeightCalculationFont() const
{
    for (const TLMPrintColumn &column : m_columns)
        if (column.font) {
            if (m_layoutMode != TLMEntryPrintLayoutFitWidth)
                return *column.font;
            return QVNSFontAdditions::QVfontWithSize(*column.font, 9);
        }
    QFont font = QGuiApplication::font();
    font.setPointSizeF(9);
    return font;
}

// The steps depend on one another: the page size feeds the column layout, the layout's width feeds
// the scale, and scale and heights feed the row counts. Row and title heights set from outside are
// overwritten here, while the footer and summary heights are used as they stand.
void TLMAccountEntryPrintView::calculatePagination()
{
    QVariantMap info;
    if (const ZARNPrintOperation *operation = ZARNPrintOperation::currentOperation())
        info = operation->printInfo();
    const QSizeF paper = ZARNPrintInfo::paperSize(info);
    const QMarginsF margins = ZARNPrintInfo::margins(info);
    // Margins larger than the paper would give a negative size, so each side is held to at least 1
    // point.
    m_pageSize = QSizeF(std::max(1.0, paper.width() - margins.left() - margins.right()),
                        std::max(1.0, paper.height() - margins.bottom() - margins.top()));
    layoutColumns();
    m_scalingFactor = float(ZARNPrintInfo::scalingFactor(info));
    const int width = layoutWidth();
    // Mode 0 scales the table down to the page width; so does mode 1 when its fixed columns alone
    // are wider than the page.
    m_scaledToWidth = m_layoutMode == TLMEntryPrintLayoutRegister ||
                      (m_layoutMode == TLMEntryPrintLayoutFitWidth && width > m_pageSize.width());
    // The scale is only ever lowered. A 720-point table on a 540-point page prints at 0.75, but a
    // panel scale of 0.5 already fits and stays.
    if (m_scaledToWidth && width > m_pageSize.width() && m_scalingFactor > m_pageSize.width() / width)
        m_scalingFactor = float(m_pageSize.width() / width);
    m_rowHeight = cellHeight(rowFont());
    m_headerHeight = cellHeight(headerHeightCalculationFont());
    const qsizetype rows = m_printRowData.size();
    const qsizetype first = rowsPerFirstPage();
    const qsizetype others = rowsPerPage();
    // Rounds the rows left after the first page up to whole pages: 100 rows with 40 on the first
    // page and 42 on the others give 1 + (60 + 41) / 42 = 3. An empty list still has one page.
    m_numberOfPages = rows <= first ? 1 : 1 + (rows - first + others - 1) / others;
}

int TLMAccountEntryPrintView::rowsPerFirstPage() const
{
    const float s = m_scalingFactor;
    // The page height is unscaled while the bands and rows shrink with the scale. For a height of
    // 700, title band and footer of 20 each, no summary, rows of 16 and scale 0.5, this is (700 -
    // 10 - 10) / 16 / 0.5 = 85.
    const float fits =
        float(m_pageSize.height() - m_headerHeight * s - m_reportSummaryHeight * s - m_footerHeight * s) /
        float(std::max(1, m_rowHeight)) / s;
    // A zero scale yields a value that is not finite, and a tiny page less than one row; both
    // become 1, so the page count never divides by zero. The upper limit keeps the conversion to
    // int within range.
    return std::isfinite(fits) && fits >= 1 ? int(std::min(fits, 1.0e9f)) : 1;
}

int TLMAccountEntryPrintView::rowsPerPage() const
{
    const float s = m_scalingFactor;
    // As on the first page, but without the summary height.
    const float fits = float(m_pageSize.height() - m_headerHeight * s - m_footerHeight * s) /
                       float(std::max(1, m_rowHeight)) / s;
    return std::isfinite(fits) && fits >= 1 ? int(std::min(fits, 1.0e9f)) : 1;
}

// Pages count from 1, and a page out of range gets a count of 0. The answer relies on the heights
// and scale of the last pagination.
std::pair<qsizetype, qsizetype> TLMAccountEntryPrintView::rowsForPage(qint64 page) const
{
    const qsizetype rows = m_printRowData.size();
    const qsizetype first = rowsPerFirstPage();
    if (page == 1)
        return {0, std::min(first, rows)};
    if (page < 2 || page > m_numberOfPages)
        return {0, 0};
    // With 40 rows on the first page and 42 on the others, page 3 starts at index 82 and, of 100
    // rows, prints the last 18.
    const qsizetype start = first + (page - 2) * rowsPerPage();
    if (start >= rows)
        return {0, 0};
    return {start, std::min<qsizetype>(rowsPerPage(), rows - start)};
}

// Paginates afresh from the current operation's settings, so it must run before rectForPage() or
// rowsForPage() is relied on after a change of paper, scale or options.
bool TLMAccountEntryPrintView::knowsPageRange(int &firstPage, int &lastPage)
{
    calculatePagination();
    firstPage = 1;
    lastPage = int(m_numberOfPages);
    return true;
}

QRectF TLMAccountEntryPrintView::rectForPage(int page)
{
    // With y up, the last page lies at 0 and page 1 highest: of three pages 700 points high, page
    // 1 starts at 1400 and page 3 at 0.
    return {0, double(m_numberOfPages - page) * m_pageSize.height(), m_pageSize.width(), m_pageSize.height()};
}
