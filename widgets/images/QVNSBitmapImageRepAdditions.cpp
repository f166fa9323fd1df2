// Bitmaps and their pixel operations. Pixels are read as whole words: a pixel holds data when its
// word is not zero, and its alpha is the word's top byte whatever the byte order.

#include "widgets/images/QVNSBitmapImageRepAdditions.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Cached so that bitmaps can be made without asking the screens; it stays 1.0 until they are first
// measured.
double maximumScale = 1.0;

// Rows and columns of the pixels with data: top and bottom rows, left and right columns.
struct DataBox
{
    // All bounds are inclusive, and a top of -1 means that no pixel with data was found.
    int top = -1, bottom = -1, left = 0, right = 0;
};

// The image must have 32-bit pixels, so callers pass it through premultiplied() first. Data at
// column 2, row 1 and at column 5, row 3 gives top 1, bottom 3, left 2, right 5. A pixel with
// alpha 0 but colour left in its word still counts as data.
DataBox dataBox(const QImage &image)
{
    DataBox box;
    box.left = image.width();
    for (int row = 0; row < image.height(); ++row) {
        const auto *words = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            if (words[column] == 0)
                continue;
            if (box.top < 0)
                box.top = row;
            box.bottom = row;
            box.left = std::min(box.left, column);
            box.right = std::max(box.right, column);
        }
    }
    return box;
}

// The result is the caller's own pixels, free to be written to, and keeps the device pixel ratio
// that the cropping functions read.
QImage premultiplied(const QImage &bitmap)
{
    return bitmap.format() == QImage::Format_ARGB32_Premultiplied
               ? bitmap.copy()
               : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace QVNSBitmapImageRepAdditions {

double maximumBackingScale()
{
    return maximumScale;
}

void applicationDidChangeScreenParameters()
{
    // Starting over lets the maximum fall when the screen with the largest scale is gone. Without
    // a GUI application there are no screens to ask, and 1.0 stands.
    maximumScale = 1.0;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    for (const QScreen *screen : QGuiApplication::screens())
        maximumScale = std::max(maximumScale, screen->devicePixelRatio());
}

// A size of 10.5 by 7 points at scale 1.5 gives 15 by 10 pixels, the fractions being dropped.
QImage bitmapImageRepWithSize(const QSizeF &size, float scale)
{
    double factor = scale == 0.0f ? maximumScale : double(scale);
    factor = std::max(factor, 1.0);
    const double width = std::trunc(factor * size.width());
    const double height = std::trunc(factor * size.height());
    // Written as a negated condition so that NaN is refused too, as every comparison with it is
    // false. The upper bound keeps the conversions to int in range.
    if (!(width >= 1 && height >= 1 && width < 1e6 && height < 1e6))
        return {};
    QImage bitmap(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return {};
    // A new QImage holds undefined pixels until it is filled.
    bitmap.fill(Qt::transparent);
    bitmap.setDevicePixelRatio(factor);
    return bitmap;
}

std::unique_ptr<QPainter> lockFocus(QImage &bitmap, bool flipped)
{
    auto painter = std::make_unique<QPainter>(&bitmap);
    if (!flipped) {
        // Points with y pointing up: the bottom row is y 0.
        painter->translate(0, bitmap.deviceIndependentSize().height());
        // Together with the shift this maps y to height - y: in a bitmap 20 points high, y 0 lands
        // on the bottom edge and y 20 on the top.
        painter->scale(1, -1);
    }
    return painter;
}

QImage asAlphaMaskWithIntensity(const QImage &bitmap, double intensity, const std::optional<QColor> &tint,
                                double alphaThreshold)
{
    // The default threshold 0.01 becomes byte 2, so alphas 0 and 1 turn to 0 and an alpha of 2 or
    // more takes the intensity. An intensity of 0.5 becomes 127.
    const auto thresholdByte = static_cast<unsigned>(std::trunc(alphaThreshold * 255));
    const auto intensityByte = static_cast<unsigned>(std::trunc(intensity * 255)) & 0xff;
    std::optional<QRgb> tintColour;
    // An invalid colour counts as no tint. Other colour models are converted to RGB before their
    // components are read.
    if (tint && tint->isValid()) {
        const QColor rgb = tint->toRgb();
        tintColour = qRgb(int(std::trunc(rgb.redF() * 255)), int(std::trunc(rgb.greenF() * 255)),
                          int(std::trunc(rgb.blueF() * 255)));
    }
    QImage mask = premultiplied(bitmap);
    for (int row = 0; row < mask.height(); ++row) {
        auto *words = reinterpret_cast<QRgb *>(mask.scanLine(row));
        for (int column = 0; column < mask.width(); ++column) {
            const QRgb colour = tintColour ? *tintColour : words[column];
            const unsigned alpha = unsigned(qAlpha(words[column])) < thresholdByte ? 0 : intensityByte;
            // The mask drops the alpha that qRgb sets in the tint, leaving the new alpha alone in
            // the top byte.
            words[column] = (QRgb(alpha) << 24) | (colour & 0x00ffffff);
        }
    }
    return mask;
}

QImage bitmapImageRepByExtractingAlphaChannel(const QImage &bitmap)
{
    QImage alpha = premultiplied(bitmap);
    for (int row = 0; row < alpha.height(); ++row) {
        auto *words = reinterpret_cast<QRgb *>(alpha.scanLine(row));
        for (int column = 0; column < alpha.width(); ++column)
            words[column] &= 0xff000000;
    }
    return alpha;
}

// Both edges are inclusive, hence the 1 added to each extent: columns 2 to 5 make a width of 4.
QImage bitmapImageRepByCroppingToPixelsWithData(const QImage &bitmap)
{
    const QImage source = premultiplied(bitmap);
    const DataBox box = dataBox(source);
    if (box.top < 0)
        return {};
    const auto scale = float(source.devicePixelRatio());
    const int width = box.right - box.left + 1;
    const int height = box.bottom - box.top + 1;
    QImage cropped = source.copy(box.left, box.top, width, height);
    cropped.setDevicePixelRatio(scale);
    return cropped;
}

QRectF rectOfPixelsWithData(const QImage &bitmap)
{
    const QImage source = premultiplied(bitmap);
    const DataBox box = dataBox(source);
    if (box.top < 0)
        return {};
    const double scale = float(source.devicePixelRatio());
    const double x = box.left / scale;
    const double y = (source.height() - box.bottom) / scale;
    const double right = x + (box.right - box.left + 1) / scale;
    const double top = y + (box.bottom - box.top + 1) / scale;
    // Integral: edges moved outward to whole points.
    const double left = std::floor(x), bottom = std::floor(y);
    // Across, at scale 2, columns 3 to 6 span 1.5 to 3.5 points and widen to 1 to 4, a width of 3.
    return QRectF(left, bottom, std::ceil(right) - left, std::ceil(top) - bottom);
}

} // namespace QVNSBitmapImageRepAdditions
