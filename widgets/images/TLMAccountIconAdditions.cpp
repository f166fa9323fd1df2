// Account icons between PNG bytes and pictures: the resolution chunk that carries the point size,
// flattening an image of several sizes, and the matted icon of the pop-up menus.

#include "widgets/images/TLMAccountIconAdditions.h"

#include "foundation/numbers/QVGeometry.h"
#include "model/accounts/TLMAccount.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"

#include <QBuffer>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace QVNSBitmapImageRepAdditions;

namespace {

// One point is 1/72 inch.
constexpr double dotsPerMeterAtScaleOne = 72 / 0.0254;

// The backing scale that the PNG's resolution chunk records, 1 when it records none. Chunks are
// walked up to the image data, where the resolution chunk must come.
double recordedBackingScale(const QByteArray &png)
{
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return 1.0;
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArrayView type(png.constData() + at + 4, 4);
        if (type == "IDAT" || type == "IEND" || at + 12 + length > png.size())
            break;
        if (type == "pHYs" && length == 9) {
            const quint32 dotsPerUnit = qFromBigEndian<quint32>(png.constData() + at + 8);
            const bool meters = png.at(at + 16) == 1;
            return meters ? std::max(1.0, std::round(dotsPerUnit / dotsPerMeterAtScaleOne)) : 1.0;
        }
        at += 12 + length;
    }
    return 1.0;
}

qint64 pixelArea(const QImage &image)
{
    return qint64(image.width()) * image.height();
}

// The smallest representation at least as large as `pixels` both ways, else the largest.
const QImage &bestRepresentation(const QList<QImage> &representations, const QSize &pixels)
{
    const QImage *best = nullptr;
    for (const QImage &representation : representations) {
        if (representation.width() >= pixels.width() && representation.height() >= pixels.height() &&
            (!best || pixelArea(representation) < pixelArea(*best)))
            best = &representation;
    }
    if (best)
        return *best;
    return *std::max_element(representations.begin(), representations.end(),
                             [](const QImage &a, const QImage &b) { return pixelArea(a) < pixelArea(b); });
}

} // namespace

namespace TLMAccountIconAdditions {

QImage imageWithIconData(const QByteArray &png)
{
    // The accounts list draws every account's icon at each repaint: the last pictures read are
    // kept by their bytes, the latest first, so that a repaint reads no PNG again.
    constexpr qsizetype kept = 32;
    static QList<std::pair<QByteArray, QImage>> read;
    for (qsizetype at = 0; at < read.size(); ++at) {
        if (read.at(at).first == png) {
            if (at > 0)
                read.move(at, 0);
            return read.constFirst().second;
        }
    }
    QImage image = QImage::fromData(png);
    if (!image.isNull())
        image.setDevicePixelRatio(recordedBackingScale(png));
    read.prepend({png, image});
    if (read.size() > kept)
        read.removeLast();
    return image;
}

QByteArray iconDataWithImage(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage recorded = image;
    const int dotsPerMeter = qRound(dotsPerMeterAtScaleOne * image.devicePixelRatio());
    recorded.setDotsPerMeterX(dotsPerMeter);
    recorded.setDotsPerMeterY(dotsPerMeter);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !recorded.save(&buffer, "PNG"))
        return {};
    return png;
}

QImage flattenedImage(const QList<QImage> &representations)
{
    QList<QImage> pictures;
    std::copy_if(representations.begin(), representations.end(), std::back_inserter(pictures),
                 [](const QImage &picture) { return !picture.isNull(); });
    if (pictures.size() < 2)
        return pictures.isEmpty() ? QImage() : pictures.first().copy();
    const QSizeF size = pictures.first().deviceIndependentSize();
    QImage bitmap = bitmapImageRepWithSize(size, 0);
    if (bitmap.isNull())
        return {};
    const auto painter = lockFocus(bitmap);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QVZeroOriginRect(size), bestRepresentation(pictures, bitmap.size()));
    painter->end();
    return bitmap;
}

void setIcon(TLMAccount &account, const QList<QImage> &representations)
{
    account.setIcon(iconDataWithImage(flattenedImage(representations)));
}

void setHighResolutionIcon(TLMAccount &account, const QImage &image)
{
    account.setHighResolutionIcon(iconDataWithImage(image));
}

QImage mattedIcon(const TLMAccount &account)
{
    const QSizeF matteSize(40, 20);
    QImage matte = bitmapImageRepWithSize(matteSize, 0);
    const QImage icon = imageWithIconData(account.icon());
    if (icon.isNull())
        return matte;
    const auto painter = lockFocus(matte);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(
        QVCenterRectInRect(QVZeroOriginRect(icon.deviceIndependentSize()), QVZeroOriginRect(matteSize)),
        icon);
    painter->end();
    return matte;
}

} // namespace TLMAccountIconAdditions
