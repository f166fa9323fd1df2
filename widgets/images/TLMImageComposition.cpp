// Placing is worked out with y pointing up, as the artwork is laid out, and turned into Qt's
// y-down rects only to draw.

#include "widgets/images/TLMImageComposition.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/drawing/ZARNShading.h"

#include <QFontMetricsF>

namespace {

using ZARNNSImageAdditions::imageWithImageRep;

// The size in points is the pixels over the device pixel ratio: 80 pixels at ratio 2 are 40
// points. A null image gives an invalid size.
QSizeF pointSize(const QImage &image)
{
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

// The top edge of the rect, at y + height above the bottom, becomes Qt's y measured from the top:
// a box 20 high at y = 8 on a canvas 32 high gets y = 32 - 8 - 20 = 4.
QRectF flipped(const QRectF &rect, double canvasHeight)
{
    return QRectF(rect.x(), canvasHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

// Draws the whole image into `rect` (y up) of a canvas `canvasHeight` points high.
void draw(QPainter &painter, const QList<QImage> &image, const QRectF &rect, double canvasHeight)
{
    // An image without representations draws nothing, so a layer that came out empty needs no
    // check by the caller.
    if (image.isEmpty())
        return;
    // Only the target is flipped: the source is the image's whole rect, which is the same either
    // way up.
    ZARNNSImageAdditions::drawInRect(painter, image, flipped(rect, canvasHeight),
                                     ZARNRectFromSize(ZARNNSImageAdditions::size(image)),
                                     QPainter::CompositionMode_SourceOver, 1.0f);
}

// Draws the image at its own size from the canvas's bottom left corner. What reaches beyond the
// top or right edge is cut off by the canvas.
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
    // Seven points of room on each side of the text: a text 11 points wide gets a badge of 25 ×
    // 20.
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
    // The painting must be over before the canvas is handed out, so that no painter is still
    // active on the returned image.
    painter->end();
    return canvas;
}

// The label of a shaded image on a 40 × 20 canvas, at the canvas's right edge and fitted to it:
// invisible left of x = 4, fading in up to x = 32 and whole from there on.
QImage fadedLabel(const QImage &label)
{
    // The ramp is built once, on the first call. Only its alpha matters: it rises from 0 at x = 4
    // to 1 at x = 32, so it is one half at x = 18.
    static const ZARNShading fade = [] {
        ZARNShading shading;
        shading.setStartColorComponents({0, 0, 0, 0});
        shading.setEndColorComponents({0, 0, 0, 1});
        shading.setStartPoint(QPointF(4, 0));
        shading.setEndPoint(QPointF(32, 0));
        return shading;
    }();
    const QRectF box(0, 0, 40, 20);
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(box.size(), 0);
    // Without a label the canvas is returned fully transparent, and drawing it over the base
    // changes nothing.
    if (canvas.isNull() || label.isNull())
        return canvas;
    // A label of 32 × 32 points is scaled by 20 / 32 to 20 × 20 and lies at x = 20 to 40, so its
    // left edge starts at (20 - 4) / 28, about 57 % opaque.
    const QRectF fitted = ZARNAlignRectInRect(ZARNScaleRectToFit(ZARNRectFromSize(pointSize(label)), box),
                                              ZARNAlignMiddleRight, box);
    const QRectF labelRect(ZARNIntegralPoint(fitted.topLeft()), fitted.size());
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    const QRectF drawn = flipped(labelRect, box.height());
    painter->save();
    // The ramp is kept to the label's rect. The label drawn later replaces only what lies under
    // it, so a ramp beyond it would stay in the picture.
    painter->setClipRect(drawn);
    ZARNShading shading = fade;
    shading.drawShading(*painter);
    // The ramp ends at x = 32, and the last 8 points are filled opaque to keep the label whole
    // there. White shows nowhere, since source-in takes only the alpha from what is below.
    painter->fillRect(QRectF(32, 0, 8, 20), QColor::fromRgbF(1, 1, 1, 1));
    painter->restore();
    // The label keeps only the alpha below it: the ramp fades it in from the left.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    ZARNNSImageAdditions::drawInRect(*painter, imageWithImageRep(label), drawn,
                                     ZARNRectFromSize(pointSize(label)), QPainter::CompositionMode_SourceIn,
                                     1.0f);
    painter->end();
    return canvas;
}

} // namespace

// Works from the bottom up: the base, the faded label, then the tinted overlay and the top image.
// Every layer goes over what is already drawn, so the order of the calls is the order of the
// layers.
QImage TLMShadedImage(const QImage &base, const QImage &label, const QImage &topImage, const QColor &tint,
                      const QImage &overlay)
{
    if (base.isNull())
        return {};
    const QSizeF size = pointSize(base);
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    draw(*painter, imageWithImageRep(base), ZARNRectFromSize(size), size.height());
    const QImage faded = fadedLabel(label);
    // The box is placed with y pointing up: on a base 32 points high its 20 points begin 4 points
    // below the top.
    draw(*painter, imageWithImageRep(faded), QRectF(QPointF(4, 8), pointSize(faded)), size.height());
    // The overlay depends on the top image: without one, neither is drawn, even when a tint is
    // given. The overlay keeps its own size at the bottom left, while the top image is stretched
    // to the base's size.
    if (!topImage.isNull()) {
        if (!overlay.isNull() && tint.isValid())
            drawAtOrigin(*painter, ZARNTintedImage(imageWithImageRep(overlay), tint), size.height());
        draw(*painter, imageWithImageRep(topImage), ZARNRectFromSize(size), size.height());
    }
    painter->end();
    return canvas;
}

QFont TLMStarburstBadgeFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // A pixel here is one unit of the painter, which is a point on these canvases, so the text's
    // size does not follow the screen's dots per inch as a point size would.
    font.setPixelSize(10);
    // The text is tiny: whole-pixel glyphs read better on the coloured badge than smoothed ones.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QImage TLMScaledImageInRect(const QImage &image, const QImage &cornerImage)
{
    if (image.isNull())
        return {};
    const QRectF frame(0, 0, 64, 64);
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(frame.size(), 0);
    if (canvas.isNull())
        return {};
    {
        // The painter lives only in this block, so painting on the canvas is over before the
        // canvas is read as an image below.
        const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture of 100 × 50 points is scaled by 0.64 to 64 × 32 and centred at y = 16, with
        // clear bands above and below.
        const QRectF fitted = ZARNIntegralRect(ZARNAlignRectInRect(
            ZARNScaleRectToFit(ZARNRectFromSize(pointSize(image)), frame), ZARNAlignCenter, frame));
        draw(*painter, imageWithImageRep(image), fitted, frame.height());
    }
    // The canvas becomes the image of a second bitmap of the same size, and the corner picture is
    // laid over it there. A missing corner picture leaves just the copy.
    return ZARNImageInRectWithAlignment(imageWithImageRep(canvas), imageWithImageRep(cornerImage),
                                        ZARNAlignTopLeft);
}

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
    // Without a tint the overlay is drawn in its own colours. ZARNTintedImage would return no
    // image for an invalid colour, and the layer would vanish.
    drawAtOrigin(*painter, tint.isValid() ? ZARNTintedImage(layer, tint) : layer, size.height());
    drawAtOrigin(*painter, imageWithImageRep(topImage), size.height());
    painter->end();
    return canvas;
}

QImage TLMImageFromImageArray(const QList<QImage> &images)
{
    QList<QList<QImage>> composed;
    // The compositing takes images as lists of representations, so each picture is wrapped as an
    // image of its own, in the given order.
    for (const QImage &image : images)
        composed.append(imageWithImageRep(image));
    return ZARNNSImageAdditions::imageByCompositingImages(composed);
}

QImage TLMStarburstBadgeImage(const QImage &base, const QImage &badge, const QString &text, QPointF offset)
{
    // With nothing to lay over it, the base is returned as it is, and the offset adds no room.
    if (badge.isNull() && text.isEmpty())
        return base;
    QList<QImage> badgeImage = imageWithImageRep(badge);
    if (!text.isEmpty()) {
        // The named picture stands in only when there is a text to carry.
        if (badgeImage.isEmpty())
            badgeImage = ZARNNSImageAdditions::imageNamed(QStringLiteral("starburst"));
        badgeImage = imageWithImageRep(textBadge(badgeImage, text));
    }

    const QSizeF baseSize = pointSize(base);
    // Only a move to the left or upwards needs room. A base of 32 × 32 with the offset (-6, 4)
    // gets a canvas of 38 × 36; a move to the right or down adds nothing.
    const QSizeF size(baseSize.width() + (offset.x() < 0 ? -offset.x() : 0),
                      baseSize.height() + (offset.y() > 0 ? offset.y() : 0));
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    const QRectF baseRect =
        ZARNAlignRectInRect(ZARNRectFromSize(baseSize), ZARNAlignBottomRight, ZARNRectFromSize(size));
    draw(*painter, imageWithImageRep(base), baseRect, size.height());
    // The offset is added while y still points up. In the example the base lies at (6, 0), a badge
    // of 25 × 20 starts at (6, 12) and moves to (0, 16), so it touches the canvas's left and top
    // edges exactly.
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
    // The silhouette goes first and shows only where the base drawn over it is not opaque. For an
    // invalid tint ZARNTintedImage returns an empty list, which draws nothing.
    drawAtOrigin(*painter, ZARNTintedImage(imageWithImageRep(overlay), tint), size.height());
    drawAtOrigin(*painter, imageWithImageRep(base), size.height());
    painter->end();
    return canvas;
}
