/*
 * Builds new bitmaps from images given as lists of representations and leaves the given images
 * unchanged. The colouring functions work on each representation by itself and return a list with
 * the same pixel sizes and ratios, while the others flatten their images into one bitmap at the
 * backing scale. Both kinds report a missing image or a failed bitmap by an empty list or a null
 * image, so results can be passed on from one function to the next. Rects that are placed with y
 * pointing up go through flippedRect() just before drawing.
 */
#include "widgets/images/ZARNImageUtilities.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A rect placed with y pointing up in a frame `height` points high, in Qt's coordinates.
QRectF flippedRect(const QRectF &rect, double height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace

QList<QImage> ZARNTintedImage(const QList<QImage> &image, const QColor &color)
{
    if (image.isEmpty() || !color.isValid())
        return {};
    QList<QImage> tinted;
    for (const QImage &representation : image) {
        QImage bitmap(representation.size(), QImage::Format_ARGB32_Premultiplied);
        // A representation without pixels yields no bitmap and is left out, so the result may hold
        // fewer representations than the image.
        if (bitmap.isNull())
            continue;
        bitmap.setDevicePixelRatio(representation.devicePixelRatio());
        bitmap.fill(color);
        QPainter painter(&bitmap);
        // Destination-atop keeps the colour where the representation is opaque, in its measure.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        // Both pictures have the same pixel size and ratio, so the representation covers the
        // bitmap pixel for pixel. With an opaque colour, a pixel of alpha 0.5 leaves the colour at
        // half strength and none of the representation's own.
        painter.drawImage(QPointF(0, 0), representation);
        painter.end();
        tinted.append(bitmap);
    }
    return tinted;
}

QImage ZARNImageInRectWithAlignment(const QList<QImage> &image, const QList<QImage> &overlay,
                                    qint32 alignment)
{
    using namespace ZARNNSImageAdditions;
    const QSizeF imageSize = size(image);
    QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(imageSize, 0);
    if (bitmap.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
    const QRectF frame = ZARNRectFromSize(imageSize);
    drawInRect(*painter, image, frame, frame, QPainter::CompositionMode_SourceOver, 1.0f);
    const QRectF overlayRect = ZARNRectFromSize(size(overlay));
    // A missing overlay leaves the bitmap with the image alone.
    if (!overlayRect.isEmpty()) {
        // The cast turns a negative code into a large number, outside the nine places. An overlay
        // of 16 × 16 at the top right of a 64 × 64 image is placed at (48, 48) with y up, which
        // flippedRect() turns into Qt's y = 64 - 48 - 16 = 0.
        const QRectF placed = ZARNAlignRectInRect(overlayRect, unsigned(alignment), frame);
        drawInRect(*painter, overlay, flippedRect(placed, imageSize.height()), overlayRect,
                   QPainter::CompositionMode_SourceOver, 1.0f);
    }
    painter->end();
    return bitmap;
}

QList<QImage> ZARNImageFilledWithColor(const QList<QImage> &image, const QColor &color)
{
    if (image.isEmpty() || !color.isValid())
        return {};
    QList<QImage> filled;
    for (const QImage &representation : image) {
        // The bitmap may share its pixels with the representation until the painter opens on it
        // and detaches it, so the caller's picture keeps its colours.
        QImage bitmap = representation.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (bitmap.isNull())
            continue;
        QPainter painter(&bitmap);
        // Source-atop keeps the bitmap's alpha, and a translucent colour mixes with the picture:
        // at alpha 0.5 half of the original colour remains.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // The painter measures in points, so the rect is the size in points and not the pixel
        // size.
        painter.fillRect(QRectF(QPointF(0, 0), bitmap.deviceIndependentSize()), color);
        painter.end();
        filled.append(bitmap);
    }
    return filled;
}

QList<QImage> ZARNImageTintedThroughMask(const QList<QImage> &image, const QList<QImage> &mask,
                                         const QColor &color)
{
    if (image.isEmpty() || mask.isEmpty() || !color.isValid())
        return {};
    QList<QImage> tinted;
    for (const QImage &representation : image) {
        // The mask is chosen anew for each representation, by its pixels, so that a sharp picture
        // gets the mask that suits it. It need not match exactly, as it is stretched over the
        // whole bitmap below.
        const QImage maskRepresentation =
            ZARNNSImageAdditions::bestRepresentationForPixelSize(mask, representation.size());
        QImage bitmap(representation.size(), QImage::Format_ARGB32_Premultiplied);
        if (bitmap.isNull() || maskRepresentation.isNull())
            continue;
        bitmap.setDevicePixelRatio(representation.devicePixelRatio());
        bitmap.fill(color);
        const QRectF whole(QPointF(0, 0), bitmap.deviceIndependentSize());
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The colour stays where, and as strongly as, the mask is opaque; the image goes over it.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        painter.drawImage(whole, maskRepresentation);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(whole, representation);
        painter.end();
        tinted.append(bitmap);
    }
    return tinted;
}

// The parameters do not follow the drawing order: the middle image comes last in the list but is
// drawn between the base and the overlay.
QImage ZARNLayeredImage(const QList<QImage> &base, const QList<QImage> &overlay, const QColor &tint,
                        const QList<QImage> &middle)
{
    using namespace ZARNNSImageAdditions;
    if (base.isEmpty())
        return {};
    const QSizeF baseSize = size(base);
    QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(baseSize, 0);
    if (bitmap.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
    const auto drawWhole = [&](const QList<QImage> &image) {
        const QRectF whole = ZARNRectFromSize(size(image));
        // A missing layer has no area and is skipped, so only the base is required.
        if (!whole.isEmpty())
            drawInRect(*painter, image, whole, whole, QPainter::CompositionMode_SourceOver, 1.0f);
    };
    drawWhole(base);
    drawWhole(tint.isValid() ? ZARNTintedImage(middle, tint) : middle);
    drawWhole(overlay);
    painter->end();
    return bitmap;
}

QImage ZARNStackedImage(const QList<QList<QImage>> &images)
{
    using namespace ZARNNSImageAdditions;
    // Each image is scaled by the canvas over its own size: one of no width or height has no scale.
    for (const QList<QImage> &image : images) {
        // One image without area makes the whole result null, before anything is drawn.
        if (ZARNRectFromSize(size(image)).isEmpty())
            return {};
    }
    return imageByCompositingImages(images);
}

QImage ZARNStretchedImage(const QList<QImage> &image, const QSizeF &size)
{
    using namespace ZARNNSImageAdditions;
    // The parameter hides the function of the same name, hence the full name in this call.
    QSizeF source = ZARNNSImageAdditions::size(image);
    const double width = size.width(), height = size.height();
    // Written as a negated test so that a width or height that is not a number is refused too.
    if (source.isEmpty() || !(width > 0 && height > 0))
        return {};
    QList<QImage> fitted = image;
    // An image larger than the size is scaled down first, to whole points, so that its corners fit.
    const double scale = std::min({1.0, width / source.width(), height / source.height()});
    if (scale < 1) {
        // An image of 64 × 64 for a size of 32 × 80 is scaled by 0.5 to 32 × 32. Rounding down can
        // leave nothing of a thin image: 100 × 1 for 50 × 50 comes to 50 × 0, and the result is
        // null.
        const QSizeF smaller(std::trunc(source.width() * scale), std::trunc(source.height() * scale));
        if (smaller.isEmpty())
            return {};
        QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(smaller, 0);
        if (bitmap.isNull())
            return {};
        const auto painter = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
        drawInRect(*painter, image, ZARNRectFromSize(smaller), ZARNRectFromSize(source),
                   QPainter::CompositionMode_SourceOver, 1.0f);
        painter->end();
        fitted = {bitmap};
        // The parts below are cut from the smaller bitmap, so the source size must change together
        // with it.
        source = smaller;
    }
    const double w = source.width(), h = source.height();
    // For 32 × 32 points the thirds are 10 each. Stretched to 32 × 80, the corners stay 10 × 10,
    // the middle column is 32 - 20 = 12 wide and the middle row 80 - 20 = 60 high; the image's
    // columns from 30 to 32 go unused.
    const double cw = std::trunc(w / 3), ch = std::trunc(h / 3);
    QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (bitmap.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
    // The parts with y pointing up: the top row is taken at h - ch and the right column at 2·cw, so
    // the bands a size not divisible by three leaves between them are not used.
    const struct
    {
        QRectF from;
        QRectF to;
    } parts[] = {
        {{0, h - ch, cw, ch}, {0, height - ch, cw, ch}},
        {{cw, h - ch, cw, ch}, {cw, height - ch, width - 2 * cw, ch}},
        {{2 * cw, h - ch, cw, ch}, {width - cw, height - ch, cw, ch}},
        {{0, ch, cw, ch}, {0, ch, cw, height - 2 * ch}},
        {{cw, ch, cw, ch}, {cw, ch, width - 2 * cw, height - 2 * ch}},
        {{2 * cw, ch, cw, ch}, {width - cw, ch, cw, height - 2 * ch}},
        {{0, 0, cw, ch}, {0, 0, cw, ch}},
        {{cw, 0, cw, ch}, {cw, 0, width - 2 * cw, ch}},
        {{2 * cw, 0, cw, ch}, {width - cw, 0, cw, ch}},
    };
    for (const auto &part : parts) {
        // An image under three points wide or high has a third of zero, so every part is skipped
        // and the bitmap stays transparent.
        if (part.from.isEmpty() || part.to.isEmpty())
            continue;
        // Each rect is flipped in its own frame, the target in the new height and the source in
        // the image's. A top corner 10 high in a target of 80 goes from y = 70 to Qt's y = 0.
        drawInRect(*painter, fitted, flippedRect(part.to, height), flippedRect(part.from, h),
                   QPainter::CompositionMode_SourceOver, 1.0f);
    }
    painter->end();
    return bitmap;
}

QImage ZARNStretchedImageOverBackground(const QList<QImage> &image, const QList<QImage> &background)
{
    using namespace ZARNNSImageAdditions;
    if (image.isEmpty() || background.isEmpty())
        return {};
    const QImage stretched = ZARNStretchedImage(image, size(background));
    if (stretched.isNull())
        return {};
    // The size is read from the stretched bitmap, so that it is drawn without another scaling and
    // the background is fitted to it.
    const QSizeF stretchedSize = stretched.deviceIndependentSize();
    QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(stretchedSize, 0);
    if (bitmap.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
    const QRectF whole = ZARNRectFromSize(stretchedSize);
    drawInRect(*painter, background, whole, ZARNRectFromSize(size(background)),
               QPainter::CompositionMode_SourceOver, 1.0f);
    drawInRect(*painter, {stretched}, whole, whole, QPainter::CompositionMode_SourceOver, 1.0f);
    painter->end();
    return bitmap;
}
