// Drawing a page of checks: the page elements once, then each check's elements from its corner.

#include "checks/TLMCheckElementLayout.h"
#include "checks/TLMCheckPrintingView.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "model/checks/TLMAmountInWords.h"
#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "platform/QVDateFormatter.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include "foundation/numbers/QVGeometry.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

const QString kindKey = QStringLiteral("Kind");
const QString dataKey = QStringLiteral("Data");
const QString sampleAddress = QStringLiteral("Test To\nSome City, Some State  45678");
constexpr double sampleAmount = 12345.67;

// Split table rows are one line high, so text after the first break is dropped: "Rent\r\nMay"
// becomes "Rent". Text without a break comes back whole.
QString cutAtLineBreak(QString text)
{
    text = text.section(u'\r', 0, 0);
    return text.section(u'\n', 0, 0);
}

// Any name but "Long", in whatever case, gives the short style, and so does an empty one.
QVDateFormatter::Style dateStyle(const QString &name)
{
    return name.compare(QStringLiteral("Long"), Qt::CaseInsensitive) == 0 ? QVDateFormatter::LongStyle
                                                                          : QVDateFormatter::ShortStyle;
}

// Left is the fallback for a missing or unknown name.
Qt::Alignment alignment(const QString &name)
{
    if (name.compare(QStringLiteral("Center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    if (name.compare(QStringLiteral("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// What one drawRect call shares: the template's fonts, formatters and the page's first check.
struct PageDrawing
{
    // Painter and template are borrowed by reference, so this object must not outlive the drawRect
    // call that makes it.
    QPainter &painter;
    const TLMCheckDictionary &checkTemplate;
    bool testMode = false;
    QFont templateFont;
    QString templateDateStyle;
    // Stays null in test mode and on a page without checks; the page elements that use it allow
    // for that.
    TLMCheckChooserEntry *firstEntry = nullptr;
    // Made when first needed in this call, then shared by its elements.
    mutable std::unique_ptr<QVDateFormatter> shortDateFormatter, longDateFormatter;
    // Keyed by the account's currency object. The null key stands for the plain currency used in
    // test mode or when there is no account.
    mutable QHash<const TLMCurrency *, std::shared_ptr<TLMAmountFormatter>> amountFormatters;

    struct Element
    {
        QRectF rect;
        ZARNTextStyle style;
    };

    // Gives an element its box and text style, or nothing when it lacks a position or a size, and
    // the callers then skip it. The origin is (0, 0) for page elements and the check's lower left
    // corner for check elements: corner (0, 540) with position (30, 200) puts the box at (30,
    // 740).
    std::optional<Element> prepare(const TLMCheckDictionary &element, const QPointF &origin,
                                   bool checkLevel) const
    {
        if (!element.contains(QStringLiteral("Position")) || !element.contains(QStringLiteral("Size")))
            return std::nullopt;
        Element prepared;
        prepared.rect =
            QRectF(origin + element.point(QStringLiteral("Position")), element.size(QStringLiteral("Size")));
        const double size = TLMCheckElementFontSize(element, checkTemplate, checkLevel);
        prepared.style.font = TLMCheckFont(TLMCheckElementFontFamily(element, checkTemplate), size);
        prepared.style.alignment = alignment(element.string(QStringLiteral("Alignment")));
        prepared.style.truncatesTail = true;
        return prepared;
    }

    QString formattedDate(const TLMCheckDictionary &element, const QDateTime &date) const
    {
        // The element's own style wins over the template's as soon as the key is there, whatever
        // it holds.
        const QString style = element.contains(QStringLiteral("Date Style"))
                                  ? element.string(QStringLiteral("Date Style"))
                                  : templateDateStyle;
        const QVDateFormatter::Style chosen = dateStyle(style);
        // A reference to the member, so that the formatter made below stays for the next date of
        // the same style.
        std::unique_ptr<QVDateFormatter> &formatter =
            chosen == QVDateFormatter::LongStyle ? longDateFormatter : shortDateFormatter;
        if (!formatter)
            formatter = std::make_unique<QVDateFormatter>(chosen, QVDateFormatter::NoStyle);
        return formatter->stringFromDate(date);
    }

    void drawText(const QString &text, const Element &element) const
    {
        ZARNDrawAttributedStringTransformed(painter, text, element.style, element.rect);
    }

    // Each line of the text on a row of its own from the top of the box, cut at its end when too
    // long; rows below the box are not drawn.
    void drawLines(const QString &text, const Element &element) const
    {
        if (text.isEmpty())
            return;
        // Measured on the points device and not on the painter's own, because the boxes are in
        // template points.
        const double lineHeight = QFontMetricsF(element.style.font, ZARNPointsPaintDevice()).height();
        const QRectF &r = element.rect;
        // y grows upwards here, so the box's upper edge is y plus height and rows move down by
        // subtraction.
        double top = r.y() + r.height();
        for (const QString &line : text.split(u'\n')) {
            // Half a point of overhang is allowed for rounding. In a box 30 high with lines of
            // 15.2, the second row ends 0.4 below the box and is still drawn; a third is not.
            if (top - lineHeight < r.y() - 0.5)
                break;
            ZARNDrawAttributedStringTransformed(painter, line, element.style,
                                                QRectF(r.x(), top - lineHeight, r.width(), lineHeight));
            top -= lineHeight;
        }
    }

    void drawImage(const TLMCheckDictionary &element, const QRectF &rect) const
    {
        // Data that does not hold a decoded QImage draws nothing.
        const QVariant data = element.value(dataKey);
        if (data.typeId() != QMetaType::QImage)
            return;
        const QImage image = data.value<QImage>();
        const QString scaling = element.string(QStringLiteral("Image Scaling"));
        QRectF target;
        if (scaling.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0)
            target = ZARNCenterRectInRect(ZARNRectFromSize(image.size()), rect);
        else if (scaling.compare(QStringLiteral("Stretched"), Qt::CaseInsensitive) == 0)
            target = rect;
        else // "Proportional", and any scaling it does not know
            target = ZARNCenterRectInRect(ZARNScaleRectToFit(ZARNRectFromSize(image.size()), rect), rect);
        // The clip keeps an unscaled image larger than its box from covering its neighbours. It
        // narrows any clip already set, and restore takes clip and flip away together.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect, Qt::IntersectClip);
        // The image's rows run downwards: flip it into the y-up rectangle.
        painter.translate(target.x(), target.y() + target.height());
        painter.scale(1, -1);
        painter.drawImage(QRectF(0, 0, target.width(), target.height()), image);
        painter.restore();
    }

    QString bankText(const QString &kind, TLMCheckChooserEntry *entry) const
    {
        if (testMode) {
            if (kind == QLatin1String("Bank Name"))
                return TLMLocalized("Test Bank Name");
            if (kind == QLatin1String("Bank Street Address"))
                return TLMLocalized("123 Test Street");
            return TLMLocalized("Test Town, Test State  67890");
        }
        return entry && entry->account() ? entry->account()->name() : QString();
    }

    // Draws one element that belongs to the sheet and not to a check. "Date" is the current date
    // here, while the same kind inside a check is the entry's date. An unknown kind draws nothing.
    void drawPageElement(const TLMCheckDictionary &element) const
    {
        const std::optional<Element> prepared = prepare(element, QPointF(0, 0), false);
        if (!prepared)
            return;
        const QString kind = element.string(kindKey);
        // Entry dates are whole numbers with the year in front, so the year below comes from a
        // division: 20240315 / 10000 = 2024.
        if (kind == QLatin1String("Date"))
            drawText(formattedDate(element, QVCurrentDate()), *prepared);
        else if (kind == QLatin1String("Year"))
            drawText(QString::number(testMode || !firstEntry ? QVCurrentDate().date().year()
                                                             : firstEntry->date() / 10000),
                     *prepared);
        else if (kind == QLatin1String("Text"))
            drawText(element.value(dataKey).toString(), *prepared);
        else if (kind == QLatin1String("Bank Name") || kind == QLatin1String("Bank Street Address") ||
                 kind == QLatin1String("Bank City And State"))
            drawText(bankText(kind, firstEntry), *prepared);
        else if (kind == QLatin1String("Image"))
            drawImage(element, prepared->rect);
    }

    std::shared_ptr<TLMAmountFormatter> amountFormatter(TLMCheckChooserEntry *entry) const
    {
        // Test mode passes over the entry, so sample amounts do not depend on any account's
        // currency.
        const TLMCurrency *source =
            !testMode && entry && entry->account() ? entry->account()->currency().get() : nullptr;
        auto kept = amountFormatters.find(source);
        if (kept != amountFormatters.end())
            return kept.value();
        // A copy without its symbol: the amount on a check stands without one.
        std::shared_ptr<TLMCurrency> currency = source ? source->copy() : std::make_shared<TLMCurrency>();
        // Must be done on the copy; on the account's own currency it would remove the symbol
        // wherever that object is used.
        currency->setSymbol(QString());
        return amountFormatters.insert(source, currency->formatter()).value();
    }

    // Null without an entry or an account, so callers test the result before looking up categories
    // or addresses.
    TLMAccountsDocumentServices *document(TLMCheckChooserEntry *entry) const
    {
        return entry && entry->account() ? entry->account()->accountsController() : nullptr;
    }

    QString categoryText(TLMCheckChooserEntry *entry, bool full) const
    {
        if (testMode)
            return TLMLocalized("Test Category");
        TLMAccountsDocumentServices *services = document(entry);
        // A category that cannot be found, or an entry without a document, gives empty text and
        // not an error.
        const auto category = services ? services->categoryWithIdee(entry->category()) : nullptr;
        return category ? (full ? category->fullName() : category->name()) : QString();
    }

    // The payee and address lines, or the null text when the element draws nothing.
    QString addressText(TLMCheckChooserEntry *entry, bool optional) const
    {
        if (testMode)
            return TLMLocalized("Test To\nSome City, Some State  45678");
        const QVUIID idee = entry->checkAddress();
        TLMAccountsDocumentServices *services = document(entry);
        // A null id is not looked up at all; it counts as having no address, as does an entry
        // without a document.
        const auto address = QVUIIDIsNull(idee) || !services ? nullptr : services->checkAddressWithIdee(idee);
        // Without an address the optional kind still shows the payee, while the plain kind leaves
        // the box empty.
        if (!address)
            return optional ? entry->toFrom() : QString();
        // The payee goes on a line of its own above the address. An empty payee adds no blank
        // line.
        return entry->toFrom().isEmpty() ? address->address()
                                         : QStringLiteral("%1\n%2").arg(entry->toFrom(), address->address());
    }

    void drawAmount(const QString &kind, const Element &element, TLMCheckChooserEntry *entry) const
    {
        // The sign is dropped, so an entry of -125.50 is written as 125.50 in figures and in words
        // alike.
        const double value = testMode ? sampleAmount : std::fabs(entry->amount());
        const QFontMetricsF metrics(element.style.font, ZARNPointsPaintDevice());
        if (kind == QLatin1String("Expanded Amount")) {
            const QString words = TLMAmountInWords(value);
            if (words.isNull())
                return;
            drawText(words, element);
            const double textWidth = metrics.horizontalAdvance(words);
            const double textHeight = metrics.height();
            const QRectF &r = element.rect;
            // The rest of the line after the words is ruled off, with 6 points free at both ends.
            // In a box 400 wide with 250 of text the rule runs from 256 to 394. At 12 points or
            // less nothing would be left between the margins.
            if (r.width() - textWidth > 12) {
                painter.save();
                painter.setPen(QPen(Qt::black, 1));
                // Half a text height below the top of the box, which is the middle of the first
                // line of text.
                const double y = r.y() + r.height() - textHeight / 2;
                painter.drawLine(QPointF(r.x() + textWidth + 6, y), QPointF(r.x() + r.width() - 6, y));
                painter.restore();
            }
            return;
        }
        // Both remaining kinds use the same figures; the protected one is also fitted to the box
        // width, measured in the element's font.
        const QString amount = amountFormatter(entry)->stringForObjectValue(value);
        drawText(kind == QLatin1String("Protected Amount")
                     ? TLMProtectedAmountText(amount, metrics, element.rect.width())
                     : amount,
                 element);
    }

    // Draws the split items as a table of category, description and amount. The rows are collected
    // first, because the font size and row pitch depend on how many there are, and the column
    // widths on the amounts shown.
    void drawSplitLines(const TLMCheckDictionary &element, const Element &prepared,
                        TLMCheckChooserEntry *entry) const
    {
        struct Line
        {
            QString category, description, amount;
        };
        QList<Line> lines;
        const auto formatter = amountFormatter(entry);
        if (testMode) {
            // Twenty sample rows fill the table, so that a test page shows how the layout shrinks
            // or cuts a long list.
            for (int i = 0; i < 20; ++i)
                lines.append({TLMLocalized("Test Split Line Item Category"),
                              TLMLocalized("Test Split Line Item Description"),
                              formatter->stringForObjectValue(sampleAmount)});
        } else {
            TLMAccountsDocumentServices *services = document(entry);
            for (const auto &item : entry->splitLineItems()) {
                // Items of zero are left out before the rows are counted, so they take no space in
                // the fitting.
                if (item->amount() == 0)
                    continue;
                const auto category = services ? services->categoryWithIdee(item->category()) : nullptr;
                lines.append({category ? cutAtLineBreak(category->name()) : QString(),
                              cutAtLineBreak(item->description()),
                              formatter->stringForObjectValue(std::fabs(item->amount()))});
            }
        }
        if (lines.isEmpty())
            return;
        const QString family = TLMCheckElementFontFamily(element, checkTemplate);
        // Without a minimum of its own the element may shrink no further than the template's font
        // size, or 13 when that is missing too.
        const double minimum = element.number(QStringLiteral("Minimum Font Size"),
                                              checkTemplate.number(QStringLiteral("Font Size"), 13.0));
        const QRectF &r = prepared.rect;
        const TLMSplitLineTableLayout layout = TLMFitSplitLineTable(
            int(lines.size()), r.height(), prepared.style.font.pointSizeF(), minimum, family);
        // Rows beyond what the layout holds are not drawn.
        const int shown = std::min(int(lines.size()), layout.rows);
        ZARNTextStyle style = prepared.style;
        // The fitted size replaces the element's own, and the amount style is copied afterwards so
        // that the columns match.
        style.font = TLMCheckFont(family, layout.fontSize);
        ZARNTextStyle amountStyle = style;
        amountStyle.alignment = Qt::AlignRight;
        // Only the rows shown are measured, so a wide amount in a row that was cut does not narrow
        // the text columns.
        QStringList amounts;
        for (int i = 0; i < shown; ++i)
            amounts.append(lines[i].amount);
        const int amountWidth =
            TLMSplitLineAmountColumnWidth(amounts, QFontMetricsF(style.font, ZARNPointsPaintDevice()));
        // The two text columns share what the amounts leave. With a column of 150 the description
        // starts at 156 and the amount at 312, as 6 points separate neighbours.
        const int column = TLMSplitLineTextColumnWidth(r.width(), amountWidth);
        // The lower edge of the first row, one pitch below the top of the box; later rows step
        // down from it.
        double y = r.y() + r.height() - layout.rowPitch;
        for (int i = 0; i < shown; ++i, y -= layout.rowPitch) {
            ZARNDrawAttributedStringTransformed(painter, lines[i].category, style,
                                                QRectF(r.x(), y, column, layout.rowPitch));
            ZARNDrawAttributedStringTransformed(painter, lines[i].description, style,
                                                QRectF(r.x() + column + 6, y, column, layout.rowPitch));
            ZARNDrawAttributedStringTransformed(
                painter, lines[i].amount, amountStyle,
                QRectF(r.x() + 2 * (column + 6), y, amountWidth, layout.rowPitch));
        }
    }

    void drawCheckElement(const TLMCheckDictionary &element, const QPointF &corner,
                          TLMCheckChooserEntry *entry) const
    {
        std::optional<Element> prepared = prepare(element, corner, true);
        // The branches below use the entry without testing it unless in test mode, so a missing
        // one must stop here.
        if (!prepared || (!testMode && !entry))
            return;
        // Kinds are matched exactly, capitals included, unlike the style names above. A kind not
        // listed draws nothing.
        const QString kind = element.string(kindKey);
        const QDateTime today = QVCurrentDate();
        if (kind == QLatin1String("Account"))
            drawText(testMode ? TLMLocalized("Test Account")
                              : (entry->account() ? entry->account()->name() : QString()),
                     *prepared);
        else if (kind == QLatin1String("Date"))
            drawText(formattedDate(element,
                                   testMode ? today : QVNSDateAdditions::dateWithDateNumber(entry->date())),
                     *prepared);
        else if (kind == QLatin1String("Year"))
            drawText(QString::number(testMode ? today.date().year() : entry->date() / 10000), *prepared);
        else if (kind == QLatin1String("Check Number"))
            drawText(testMode ? QStringLiteral("99999") : QString::number(entry->checkNumberToPrint()),
                     *prepared);
        else if (kind == QLatin1String("Description"))
            drawText(testMode ? TLMLocalized("Test Description") : entry->description(), *prepared);
        else if (kind == QLatin1String("To"))
            drawText(testMode ? TLMLocalized("Test To") : entry->toFrom(), *prepared);
        else if (kind == QLatin1String("To Address") || kind == QLatin1String("To Address Optional")) {
            // Address text may hold several lines, so it goes through drawLines, which also takes
            // the null text and draws nothing for it.
            drawLines(addressText(entry, kind == QLatin1String("To Address Optional")), *prepared);
        } else if (kind == QLatin1String("Amount") || kind == QLatin1String("Protected Amount") ||
                   kind == QLatin1String("Expanded Amount"))
            drawAmount(kind, *prepared, entry);
        else if (kind == QLatin1String("Category") || kind == QLatin1String("Full Category"))
            drawText(categoryText(entry, kind == QLatin1String("Full Category")), *prepared);
        else if (kind == QLatin1String("Notes"))
            drawText(testMode ? TLMLocalized("Test Notes") : entry->notes(), *prepared);
        else if (kind == QLatin1String("Text"))
            drawText(element.value(dataKey).toString(), *prepared);
        else if (kind == QLatin1String("Bank Name") || kind == QLatin1String("Bank Street Address") ||
                 kind == QLatin1String("Bank City And State"))
            drawText(bankText(kind, entry), *prepared);
        else if (kind == QLatin1String("Image"))
            drawImage(element, prepared->rect);
        else if (kind == QLatin1String("Split Line Items"))
            drawSplitLines(element, *prepared, entry);
    }

    void strokeOutline(const QRectF &rect, bool dashed) const
    {
        // Dash lengths count in pen widths; with a pen of 1 they are 6 on and 2 off.
        QPen pen(Qt::darkGray, 1);
        if (dashed)
            pen.setDashPattern({6, 2});
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide reaches half a point to either side of its path. The dashed outline is
        // moved in by 0.5, so that the stroke stays within the check's own rounded rectangle.
        painter.drawRect(dashed ? QVIntegralRect(rect).adjusted(0.5, 0.5, -0.5, -0.5) : QVIntegralRect(rect));
        painter.restore();
    }
};

} // namespace

// Draws one page in template coordinates: it finds the page and its entries, sets the page
// transform, then draws the page elements once and the check elements per position. Without a
// template the area is just painted white.
void TLMCheckPrintingView::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!m_checkTemplate) {
        painter.fillRect(rect, Qt::white);
        return;
    }
    const TLMCheckDictionary &checkTemplate = *m_checkTemplate;
    int page = 1;
    QSizeF paper = checkTemplate.size(QStringLiteral("Paper Size"));
    int first = 0;
    // Holds for test mode, which fills all positions on page 1 of the template's own paper; a real
    // print replaces these values below.
    int count = checksDown();
    if (!m_testMode) {
        // In a running print the operation knows the page and the paper chosen. Outside one the
        // page is worked out from where the rectangle lies.
        if (ZARNPrintOperation *operation = ZARNPrintOperation::currentOperation()) {
            page = operation->currentPage();
            paper = operation->paperSize();
        } else if (paper.height() > 0) {
            // Reverses rectForPage: with a frame of 2376 and paper of 792, a rectangle at 1584 is
            // page 1 and one at 0 is page 3. Rounding absorbs small errors in the division.
            page = int(std::lround((m_frameSize.height() - rect.y()) / paper.height()));
        }
        std::tie(first, count) = checksOfPage(page);
    }

    painter.save();
    // Combined with the painter's present transform, not put in its place, so the scaling and flip
    // of the caller stay in force.
    painter.setTransform(pageTransform(page, rect, paper), true);
    PageDrawing drawing{painter, checkTemplate};
    drawing.testMode = m_testMode;
    drawing.templateFont = TLMCheckFont(checkTemplate.string(QStringLiteral("Font Name")),
                                        checkTemplate.number(QStringLiteral("Font Size"), 13.0));
    drawing.templateDateStyle = checkTemplate.string(QStringLiteral("Date Style"));
    // The count is tested first because on an empty page `first` may lie past the end of the list.
    if (!m_testMode && count > 0)
        drawing.firstEntry = m_checkEntries[first].get();

    for (const TLMCheckDictionaryRef &element : checkTemplate.elements(TLMCheckDictionary::pageElementsKey))
        drawing.drawPageElement(*element);

    const QPointF firstCorner = checkTemplate.point(QStringLiteral("First Check Position"));
    const QSizeF checkSize = checkTemplate.size(QStringLiteral("Check Size"));
    const double spacing = checkTemplate.number(QStringLiteral("Vertical Spacing"));
    for (int k = 0; k < count; ++k) {
        // Checks go down the sheet, so y falls by height plus spacing: from 540 with height 252
        // and no spacing come 540, 288 and 36.
        const QPointF corner(firstCorner.x(), firstCorner.y() - k * (checkSize.height() + spacing));
        // Stays within the list because checksOfPage limits the count to the entries left.
        TLMCheckChooserEntry *entry = m_testMode ? nullptr : m_checkEntries[first + k].get();
        for (const TLMCheckDictionaryRef &element :
             checkTemplate.elements(TLMCheckDictionary::checkElementsKey))
            drawing.drawCheckElement(*element, corner, entry);
        // Outlines are for test pages alone, dashed around the checks and solid around the paper,
        // so that a real check carries no extra lines.
        if (m_testMode)
            drawing.strokeOutline(QRectF(corner, checkSize), true);
    }
    if (m_testMode)
        drawing.strokeOutline(QRectF(QPointF(0, 0), paper), false);
    painter.restore();
}
