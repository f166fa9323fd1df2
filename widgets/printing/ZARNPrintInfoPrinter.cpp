/*
 * Carries a settings map onto a QPrinter and back, and measures paper and margins from it.
 * Functions that apply or measure these first lay the given values over the shared defaults, so a
 * partial map is enough. Width and height are stored unturned, in points, beside a separate
 * orientation value, and paperSize() does the turning.
 */
#include "widgets/printing/ZARNPrintInfoPrinter.h"

#include "platform/QVPrintInfo.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cmath>

namespace ZARNPrintInfo {

QVariantMap completed(const QVariantMap &given)
{
    QVariantMap info = QVPrintInfo::sharedPrintInfo();
    // A key in `given` wins even when its value is empty; a default survives where the key is
    // absent.
    for (auto it = given.begin(); it != given.end(); ++it)
        info.insert(it.key(), it.value());
    return info;
}

void applyPrintInfo(const QVariantMap &given, QPrinter &printer)
{
    const QVariantMap info = completed(given);
    const QSizeF size(info.value(QVPrintInfo::paperWidthKey).toDouble(),
                      info.value(QVPrintInfo::paperHeightKey).toDouble());
    // An absent width or height reads as 0 and gives A4. Fuzzy matching also accepts a standard
    // size lying on its side, since orientation is passed separately.
    const QPageSize pageSize =
        size.isValid() && !size.isEmpty()
            ? QPageSize(size, QPageSize::Point, info.value(QVPrintInfo::paperNameKey).toString(),
                        QPageSize::FuzzyOrientationMatch)
            : QPageSize(QPageSize::A4);
    const auto orientation =
        info.value(QVPrintInfo::orientationKey).toInt() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(pageSize, orientation, margins(info), QPageLayout::Point));
    const QString printerName = info.value(QVPrintInfo::printerNameKey).toString();
    // QPrinter switches to PDF output when given an empty name.
    if (!printerName.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(printerName);
}

QVariantMap printInfoOf(const QPrinter &printer, const QVariantMap &former)
{
    QVariantMap info = former;
    const QPageLayout layout = printer.pageLayout();
    // Landscape A4 is stored as 595 by 842 with orientation 1; a turned size here would be turned
    // again by paperSize().
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    info.insert(QVPrintInfo::paperNameKey, layout.pageSize().name());
    info.insert(QVPrintInfo::paperWidthKey, size.width());
    info.insert(QVPrintInfo::paperHeightKey, size.height());
    info.insert(QVPrintInfo::orientationKey, layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    info.insert(QVPrintInfo::leftMarginKey, margins.left());
    info.insert(QVPrintInfo::topMarginKey, margins.top());
    info.insert(QVPrintInfo::rightMarginKey, margins.right());
    info.insert(QVPrintInfo::bottomMarginKey, margins.bottom());
    if (printer.outputFormat() == QPrinter::NativeFormat)
        info.insert(QVPrintInfo::printerNameKey, printer.printerName());
    return info;
}

QSizeF paperSize(const QVariantMap &given)
{
    const QVariantMap info = completed(given);
    QSizeF size(info.value(QVPrintInfo::paperWidthKey).toDouble(),
                info.value(QVPrintInfo::paperHeightKey).toDouble());
    // The negated test also catches NaN, which fails every ordered comparison.
    if (!(size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) &&
          std::isfinite(size.height())))
        size = QPageSize(QPageSize::A4).size(QPageSize::Point);
    if (info.value(QVPrintInfo::orientationKey).toInt() == 1)
        size.transpose();
    return size;
}

QMarginsF margins(const QVariantMap &given)
{
    const QVariantMap info = completed(given);
    const auto margin = [&info](const QString &key) {
        const double value = info.value(key).toDouble();
        // A margin of -10, NaN or unreadable text becomes 0.
        return std::isfinite(value) && value > 0 ? value : 0.0;
    };
    return {margin(QVPrintInfo::leftMarginKey), margin(QVPrintInfo::topMarginKey),
            margin(QVPrintInfo::rightMarginKey), margin(QVPrintInfo::bottomMarginKey)};
}

double scalingFactor(const QVariantMap &info)
{
    bool ok = false;
    const double scale = info.value(QVPrintInfo::scalingFactorKey).toDouble(&ok);
    // Reads the map without the defaults: 0.5 stays 0.5, while 0.01, 0 or a missing key gives 1.
    return ok && std::isfinite(scale) && scale > 0.01 ? scale : 1.0;
}

} // namespace ZARNPrintInfo
