// Placing is worked out with y pointing up, as the artwork is laid out, and turned into Qt's
// y-down rects only to draw.

#include "widgets/TLMImageComposition.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/QVNSBitmapImageRepAdditions.h"
#include "widgets/ZARNImageUtilities.h"
#include "widgets/ZARNNSImageAdditions.h"

#include <QFontMetricsF>

namespace {

using ZARNNSImageAdditions::imageWithImageRep;

// Size in points, that is pixels divided by the device pixel ratio: 128 by 128 pixels at ratio 2
// measure 64 by 64. A null image gives an invalid size, not a zero one.
QSizeF pointSize(const QImage &image)
{
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

// Converts between y-up and y-down. In a canvas 64 high, a rect at y 10 with height 20 goes to 64
// - 10 - 20 = 34; converting again gives 10 back.
QRectF flipped(const QRectF &rect, double canvasHeight)
{
    return QRectF(rect.x(), canvasHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

// Draws the whole image into `rect` (y up) of a canvas `canvasHeight` points high.
void draw(QPainter &painter, const QList<QImage> &image, const QRectF &rect, double canvasHeight)
{
    if (image.isEmpty())
        return;
    ZARNNSImageAdditions::drawInRect(painter, image, flipped(rect, canvasHeight),
                                     ZARNRectFromSize(ZARNNSImageAdditions::size(image)),
                                     QPainter::CompositionMode_SourceOver, 1.0f);
}

// Draws at the image's own size from the bottom left corner, without stretching: a layer 32 high
// on a canvas 64 high starts at Qt's y 32.
void drawAtOrigin(QPainter &painter, const QList<QImage> &image, double canvasHeight)
{
    draw(painter, image, ZARNRectFromSize(ZARNNSImageAdditions::size(image)), canvasHeight);
}

// The badge stretched behind the text, the text set in white in its middle.
QImage textBadge(const QList<QImage> &badge, const QString &text)
{
    const QFont font = TLMStarburstBadgeFont();
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    // The height is fixed and the width follows the text: text 30 wide gives a badge 44 by 20,
    // with 7 points free on either side.
    const QRectF badgeRect = QVIntegralRect(QRectF(0, 0, w + 14, 20));
    const QRectF textRect =
        QVIntegralRect(ZARNCenterRectInRect(QRectF(0, 0, w, metrics.height()), badgeRect));
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(badgeRect.size(), 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    const double height = badgeRect.height();
    ZARNNSImageAdditions::drawInRect(
        *painter, badge, flipped(badgeRect, height), ZARNRectFromSize(ZARNNSImageAdditions::size(badge)),
        QPainter::CompositionMode_SourceOver, 1.0f, ZARNCapInsetsMake(9, 0, 9, 0));
    painter->setFont(font);
    painter->setPen(QColor::fromRgbF(1, 1, 1, 1));
    painter->drawText(flipped(textRect, height), Qt::AlignCenter, text);
    // Painting ends before the canvas is handed out, so no painter is still active on the returned
    // image.
    painter->end();
    return canvas;
}

} // namespace

QFont TLMStarburstBadgeFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    // The hint guides Qt's substitution when no family of that name is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // A size in pixels keeps the text independent of the screen's dots per inch, in proportion to
    // the badge's fixed height of 20.
    font.setPixelSize(10);
    // The text is tiny: whole-pixel glyphs read better on the coloured badge than smoothed ones.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

// Composes on a canvas of 64 by 64 points, then passes it on with the corner image for the top
// left. A null image, or a canvas that could not be made, gives a null result.
QImage TLMScaledImageInRect(const QImage &image, const QImage &cornerImage)
{
    if (image.isNull())
        return {};
    const QRectF frame(0, 0, 64, 64);
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(frame.size(), 0);
    if (canvas.isNull())
        return {};
    {
        // The painter is confined to this block so that it is gone before the canvas is read
        // below.
        const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Rounding comes after centring, because centring can itself produce fractions: a width of
        // 63 in 64 would start at 0.5.
        const QRectF fitted = ZARNIntegralRect(ZARNAlignRectInRect(
            ZARNScaleRectToFit(ZARNRectFromSize(pointSize(image)), frame), ZARNAlignCenter, frame));
        draw(*painter, imageWithImageRep(image), fitted, frame.height());
    }
    return ZARNImageInRectWithAlignment(imageWithImageRep(canvas), imageWithImageRep(cornerImage),
                                        ZARNAlignTopLeft);
}

// The drawing order differs from the argument order: base, then overlay, then topImage over both.
// The canvas has the base's size, so whatever a larger layer has beyond it is cut off.
QImage TLMLayeredImage(const QImage &base, const QImage &topImage, const QColor &tint, const QImage &overlay)
{
    if (base.isNull())
        return {};
    const QSizeF size = pointSize(base);
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    drawAtOrigin(*painter, imageWithImageRep(base), size.height());
    const QList<QImage> layer = imageWithImageRep(overlay);
    // An invalid colour, such as a default QColor, means that the overlay is drawn untinted.
    drawAtOrigin(*painter, tint.isValid() ? ZARNTintedImage(layer, tint) : layer, size.height());
    drawAtOrigin(*painter, imageWithImageRep(topImage), size.height());
    painter->end();
    return canvas;
}

QImage TLMImageFromImageArray(const QList<QImage> &images)
{
    QList<QList<QImage>> composed;
    // Each picture is wrapped in a list of its own, so that the pictures stay separate layers, in
    // the order given.
    for (const QImage &image : images)
        composed.append(imageWithImageRep(image));
    return ZARNNSImageAdditions::imageByCompositingImages(composed);
}

QImage TLMStarburstBadgeImage(const QImage &base, const QImage &badge, const QString &text, QPointF offset)
{
    // With nothing to add, the base comes back as it is and no canvas is made.
    if (badge.isNull() && text.isEmpty())
        return base;
    QList<QImage> badgeImage = imageWithImageRep(badge);
    if (!text.isEmpty()) {
        // Text needs something behind it, so the named image stands in for a missing badge. A
        // badge without text skips this block and is drawn at its own size.
        if (badgeImage.isEmpty())
            badgeImage = ZARNNSImageAdditions::imageNamed(QStringLiteral("starburst"));
        badgeImage = imageWithImageRep(textBadge(badgeImage, text));
    }

    const QSizeF baseSize = pointSize(base);
    // The offset is y up, and the canvas grows only for a shift left or up. With a base of 64 by
    // 64 and an offset of (-6, 4) it is 70 by 68: the base sits at (6, 0), and a badge 44 by 20
    // moves from (6, 44) to (0, 48), its top edge exactly at 68. The badge's own size never
    // enlarges the canvas.
    const QSizeF size(baseSize.width() + (offset.x() < 0 ? -offset.x() : 0),
                      baseSize.height() + (offset.y() > 0 ? offset.y() : 0));
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    const QRectF baseRect =
        ZARNAlignRectInRect(ZARNRectFromSize(baseSize), ZARNAlignBottomRight, ZARNRectFromSize(size));
    draw(*painter, imageWithImageRep(base), baseRect, size.height());
    const QRectF badgeRect = ZARNAlignRectInRect(ZARNRectFromSize(ZARNNSImageAdditions::size(badgeImage)),
                                                 ZARNAlignTopLeft, baseRect)
                                 .translated(offset);
    draw(*painter, badgeImage, badgeRect, size.height());
    painter->end();
    return canvas;
}

QImage TLMImageDrawnIntoNewImage(const QImage &base, const QImage &overlay, const QColor &tint)
{
    if (base.isNull())
        return {};
    const QSizeF size = pointSize(base);
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    // The tinted overlay goes underneath, the reverse of TLMLayeredImage, so it shows only where
    // the base is transparent or translucent. Swapping these two calls would cover the base.
    drawAtOrigin(*painter, ZARNTintedImage(imageWithImageRep(overlay), tint), size.height());
    drawAtOrigin(*painter, imageWithImageRep(base), size.height());
    painter->end();
    return canvas;
}
