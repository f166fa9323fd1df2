// Off-screen bitmaps sized for the screens' backing scale, and the pixel operations the kit's
// drawing shares: alpha masks, the alpha channel alone, and cropping to the pixels that hold data.
// A bitmap is a QImage in premultiplied ARGB with row 0 on top; its backing scale is its device
// pixel ratio, so its size in points is its pixel size divided by that ratio.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

namespace QVNSBitmapImageRepAdditions {

// The largest backing scale of all screens, 1.0 at least.
double maximumBackingScale();
// Measures the screens again; the application object calls it whenever screens come, go or change.
void applicationDidChangeScreenParameters();

// A bitmap of `size` points: scale 0 means the maximum backing scale, a scale below 1 counts as 1;
// pixels are the whole-number parts of scale × width and scale × height. Null when none can be made.
QImage bitmapImageRepWithSize(const QSizeF &size, float scale);

// A painter drawing into `bitmap` in points, with the origin at the top (flipped) or at the bottom
// and y pointing up. The bitmap must outlive the painter.
std::unique_ptr<QPainter> lockFocus(QImage &bitmap, bool flipped = true);

// A copy in which every pixel's alpha becomes 0 when below the threshold byte and the intensity
// byte otherwise; with a tint the colour becomes the tint's.
QImage asAlphaMaskWithIntensity(const QImage &bitmap, double intensity,
                                const std::optional<QColor> &tint = {}, double alphaThreshold = 0.01);
// A copy whose colour bytes are 0, alpha unchanged.
QImage bitmapImageRepByExtractingAlphaChannel(const QImage &bitmap);
// The smallest bitmap holding every pixel with data, at the same scale; null when there is none.
QImage bitmapImageRepByCroppingToPixelsWithData(const QImage &bitmap);
// The rectangle of those pixels in points, measured from the bottom left (y pointing up) and made
// integral; empty when no pixel holds data.
QRectF rectOfPixelsWithData(const QImage &bitmap);

} // namespace QVNSBitmapImageRepAdditions
