#include "widgets/images/ZARNImageUtilities.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QPainter>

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
        if (bitmap.isNull())
            continue;
        bitmap.setDevicePixelRatio(representation.devicePixelRatio());
        bitmap.fill(color);
        QPainter painter(&bitmap);
        // Destination-atop keeps the colour where the representation is opaque, in its measure.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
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
    if (!overlayRect.isEmpty()) {
        const QRectF placed = ZARNAlignRectInRect(overlayRect, unsigned(alignment), frame);
        drawInRect(*painter, overlay, flippedRect(placed, imageSize.height()), overlayRect,
                   QPainter::CompositionMode_SourceOver, 1.0f);
    }
    painter->end();
    return bitmap;
}
