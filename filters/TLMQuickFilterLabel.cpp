/*
 * Turns a list's quick filter settings into the text, tool tip, icons and colours of the label
 * beside its search field. The parts helper is the common source: it rates the date, resolved, tax
 * and reconciled settings in one fixed order, and the plus sign, the tool tip lines and the icon
 * names are all read from its result, so they agree with each other. populate brings these
 * together and writes them into the label, and clear empties it. The blue gradient brush is shared
 * state, kept between calls behind a mutex.
 */
#include "filters/TLMQuickFilterLabel.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/text/TLMLocalized.h"
#include "model/filters/TLMQuickFilter.h"
#include "platform/QVDateFormatter.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/text/ZARNChiseledTextField.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <mutex>

namespace TLMQuickFilterLabel {

namespace {

constexpr double labelFontSize = 11;
constexpr double iconGradientHeight = 15;
// The icons sit this far below the text's baseline.
constexpr double iconDrop = 4;

// Tool tip lines by period code, which must match the codes TLMQuickFilterMenu::addItems gives its
// items. Codes 60 and 61 have no row: 60 means no date limit, and dateLine builds the line for 61
// from the two dates.
const struct
{
    int32_t type;
    const char *line;
} dateLines[] = {
    {20, "Through Today"}, {21, "Today"},           {22, "Yesterday"},    {30, "This Week"},
    {31, "This Month"},    {32, "This Quarter"},    {33, "This Year"},    {40, "Last Week"},
    {41, "Last Month"},    {42, "Last Quarter"},    {43, "Last Year"},    {50, "Week To Date"},
    {51, "Month To Date"}, {52, "Quarter To Date"}, {53, "Year To Date"},
};

QString shortDate(int32_t dateNumber)
{
    const QDateTime date = QVNSDateAdditions::dateWithDateNumber(dateNumber);
    const auto formatter = TLMSharedShortDateFormatter();
    // Without a shared formatter the date still appears, in ISO form such as 2024-03-05.
    return formatter ? formatter->stringFromDate(date) : date.date().toString(Qt::ISODate);
}

QString dateLine(const TLMQuickFilterSettings &settings)
{
    // A custom range. When both ends are the same day, the date is shown once instead of as a
    // range.
    if (settings.dateFilterType == 61) {
        const QString start = shortDate(settings.dateFilterStartDate);
        if (settings.dateFilterStartDate == settings.dateFilterEndDate)
            return start;
        return TLMLocalized("%1 - %2").arg(start, shortDate(settings.dateFilterEndDate));
    }
    for (const auto &line : dateLines)
        if (line.type == settings.dateFilterType)
            return TLMLocalized(line.line);
    // Reached for 60 and for a code the table lacks. In the second case the part is still active,
    // so the label gets its icon and plus sign while toolTip leaves out the empty line.
    return {};
}

// Each part after the text: whether it is in force, its tool tip line and its icon.
struct Part
{
    bool active;
    QString line;
    const char *icon;
};

QList<Part> parts(const TLMQuickFilterSettings &s)
{
    // Each state uses three consecutive codes: marked, its opposite, and no limit. With marked 80,
    // a value of 80 gives "Resolved", 81 gives "Unresolved", and 82 gives an empty text.
    const auto pick = [](int32_t value, int32_t marked, const char *on, const char *off) {
        return value == marked ? TLMLocalized(on) : value == marked + 1 ? TLMLocalized(off) : QString();
    };
    // The order here is the order of the icons and of the tool tip lines. A part is inactive only
    // at its own "no limit" code: 60, 82, 92 or 102.
    return {
        {s.dateFilterType != 60, dateLine(s), "quickfilter_date"},
        {s.resolvedFilterType != 82, pick(s.resolvedFilterType, 80, "Resolved", "Unresolved"),
         "quickfilter_resolved"},
        {s.taxDeductibleFilterType != 92, pick(s.taxDeductibleFilterType, 90, "Tax-Deductible", "Taxable"),
         "quickfilter_taxrelated"},
        {s.reconciledFilterType != 102, pick(s.reconciledFilterType, 100, "Reconciled", "Unreconciled"),
         "quickfilter_reconciled"},
    };
}

QString searchName(const QString &filterName)
{
    // Both values go into one arg call, so a "%1" inside filterName is not replaced in its turn.
    return TLMLocalized("%1 '%2'").arg(TLMLocalized("Search"), filterName);
}

QImage paintedGradient(double height)
{
    const int width = 8;
    // Two rows are added to the height and the gradient spans them too: a height of 15 gives an
    // image 8 by 17 pixels. The colour changes only from top to bottom, so the narrow strip can be
    // tiled sideways without a seam.
    QImage image(width, int(height + 2), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height + 2);
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 240 / 255.0, 1));
    gradient.setColorAt(1, QColor::fromRgbF(31 / 255.0, 126 / 255.0, 213 / 255.0, 1));
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

bool hasMoreThanText(const TLMQuickFilterSettings &settings)
{
    for (const Part &part : parts(settings))
        if (part.active)
            return true;
    return false;
}

QString text(const TLMQuickFilterSettings &settings, const QString &filterName)
{
    return hasMoreThanText(settings) ? searchName(filterName) + QStringLiteral(" +") : searchName(filterName);
}

QString toolTip(const TLMQuickFilterSettings &settings, const QString &filterName)
{
    QString tip = searchName(filterName);
    if (!hasMoreThanText(settings))
        return tip;
    // Codes 21, 80, 92 and 102 give the search line followed by "- Today" and "- Resolved"; the
    // last two parts are inactive and add nothing.
    for (const Part &part : parts(settings))
        if (part.active && !part.line.isEmpty())
            tip += QStringLiteral("\n- ") + part.line;
    return tip;
}

QStringList iconNames(const TLMQuickFilterSettings &settings)
{
    QStringList names;
    for (const Part &part : parts(settings))
        if (part.active)
            names.append(QLatin1String(part.icon));
    return names;
}

QBrush blueTextGradientColorForHeight(double height)
{
    // The pattern repeats down the text, one line's height at a time.
    static std::mutex lock;
    // No real height is negative, so the first call paints the gradient.
    static double cachedHeight = -1;
    static QBrush cached;
    // Held until the return value has been copied from the cache, so another thread cannot replace
    // the brush halfway.
    const std::lock_guard<std::mutex> locked(lock);
    if (height != cachedHeight) {
        cached = QBrush(paintedGradient(height));
        cachedHeight = height;
    }
    return cached;
}

QImage tintedIcon(const QString &name, const QBrush &tint)
{
    const QList<QImage> images = ZARNNSImageAdditions::imageNamed(name);
    const QList<QImage> masks = ZARNNSImageAdditions::imageNamed(name + QStringLiteral("_tintmask"));
    // Without a picture there is nothing to tint and a null image is returned. A missing mask,
    // checked below, gives the plain picture instead.
    if (images.isEmpty() || images.first().isNull())
        return {};
    QImage icon = images.first().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (masks.isEmpty() || masks.first().isNull())
        return icon;
    // The tint where the mask is opaque, laid over the picture.
    QImage layer(icon.size(), QImage::Format_ARGB32_Premultiplied);
    // With the picture's own pixel ratio set, painting can use device-independent sizes, and the
    // layer covers the icon exactly on high-density screens too.
    layer.setDevicePixelRatio(icon.devicePixelRatio());
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is itself drawn onto the icon.
        QPainter painter(&layer);
        painter.fillRect(QRectF(QPointF(), icon.deviceIndependentSize()), tint);
        // Keeps the tint already painted in proportion to the mask's alpha, and clears it where
        // the mask is transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QRectF(QPointF(), icon.deviceIndependentSize()), masks.first());
    }
    QPainter painter(&icon);
    painter.drawImage(QRectF(QPointF(), icon.deviceIndependentSize()), layer);
    return icon;
}

void populate(ZARNChiseledTextField &label, const TLMQuickFilterSettings &settings, const QString &filterName,
              bool applicationActive)
{
    const bool more = hasMoreThanText(settings);
    // Search text alone makes the label bold but adds no plus sign: "rent" with the codes 60, 82,
    // 92 and 102 gives a bold label without " +" or icons.
    const bool bold = more || !settings.filterData.isEmpty();
    QFont font = label.font();
    font.setPointSizeF(labelFontSize);
    font.setBold(bold);
    // The cache holds one height at a time, and the text brush below asks for another. This copy
    // keeps its own gradient when that happens.
    const QBrush iconTint = applicationActive ? blueTextGradientColorForHeight(iconGradientHeight)
                                              : QBrush(label.inactiveColor());
    QList<QImage> icons;
    for (const QString &name : iconNames(settings))
        icons.append(tintedIcon(name, iconTint));
    label.attachmentCell()->setCellBaselineOffset(QPointF(0, -iconDrop));
    label.setAttributedText([&](QTextCursor &cursor) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat format;
        format.setFont(font);
        cursor.insertText(text(settings, filterName), format);
        for (const QImage &icon : icons) {
            cursor.insertText(QStringLiteral(" "), format);
            TLMTextAttachmentCell::insertAttachment(cursor, icon);
        }
    });
    label.setToolTip(toolTip(settings, filterName));
    if (bold) {
        label.setActiveTextBrush(blueTextGradientColorForHeight(labelFontSize));
    } else {
        label.initColors();
        // An empty brush takes away the blue that an earlier fill may have left.
        label.setActiveTextBrush(QBrush());
    }
}

void clear(ZARNChiseledTextField &label)
{
    label.setStringValue(QString());
    label.setToolTip(QString());
    label.setActiveTextBrush(QBrush());
}

} // namespace TLMQuickFilterLabel
