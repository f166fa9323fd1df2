// The column is drawn with the tile's geometry written as rectangles from the bottom left; `topDown`
// turns each into the image coordinates Qt draws with.

#include "widgets/windows/ZARNWindowBackground.h"

#include "foundation/numbers/QVRGBAColor.h"
#include "platform/QVUserDefaults.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"

#include <QLinearGradient>
#include <QPainter>

#include <optional>

namespace {

// Empty until the first tile is asked for and again after a reset. A change to the user default
// shows only once the cache has been dropped.
std::optional<QImage> cachedTile;

// A rectangle measured from the bottom left of an area `height` high, measured from its top left.
QRectF topDown(double x, double y, double width, double height, double areaHeight)
{
    // The top edge lies y + height above the bottom: y 100 and height 50 in an area 300 high give
    // a top of 150.
    return {x, areaHeight - y - height, width, height};
}

// The kit's tile: a light grey that darkens slightly towards the bottom.
QImage kitTile()
{
    // The height of 300 decides which windows show the tile unstretched in mode 1: those up to 300
    // points high.
    QImage tile(64, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tile);
    QLinearGradient gradient(0, 0, 0, tile.height());
    gradient.setColorAt(0, QColor(0xf2, 0xf2, 0xf2));
    gradient.setColorAt(1, QColor(0xd9, 0xd9, 0xd9));
    painter.fillRect(tile.rect(), gradient);
    return tile;
}

} // namespace

namespace ZARNWindowBackground {

QImage backgroundImage()
{
    if (cachedTile)
        return *cachedTile;
    const QVariant stored = QVUserDefaults::objectForKey(QStringLiteral("windowBackgroundColor"));
    if (stored.typeId() == QMetaType::QString) {
        const QVRGBAColor colour = QVRGBAColor::colorFromCalibratedRGBString(stored.toString());
        QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
        tile.fill(QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue),
                                   float(colour.alpha)));
        cachedTile = tile;
    } else {
        cachedTile = kitTile();
    }
    return *cachedTile;
}

void resetWindowBackgroundImage()
{
    cachedTile.reset();
}

QImage column(const QImage &tile, double height, int mode, bool washed, double scale)
{
    const double tw = tile.deviceIndependentSize().width(), th = tile.deviceIndependentSize().height();
    const double H = height;
    QImage image = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(QSizeF(tw, H), float(scale));
    if (image.isNull())
        return {};
    auto painter = QVNSBitmapImageRepAdditions::lockFocus(image);
    // Source mode copies the tile's alpha as it is, so a translucent tile replaces what the image
    // held instead of blending with it.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    const double tileScale = tile.devicePixelRatio();
    const auto draw = [&](QRectF source, QRectF target) {
        const QRectF from = topDown(source.x(), source.y(), source.width(), source.height(), th);
        // The tile is addressed in pixels, the target in points, so only the source is multiplied
        // by the tile's pixel ratio.
        const QRectF pixels(from.topLeft() * tileScale, from.size() * tileScale);
        painter->drawImage(topDown(target.x(), target.y(), target.width(), target.height(), H), tile, pixels);
    };
    if (mode == UpperHalfOfTile) {
        draw({0, th / 2, tw, th / 2}, {0, 0, tw, H});
    } else if (mode == ThreePartTile && th >= H) {
        // A 300-point tile in a 200-point window is read from y 100 to 300, at its natural height.
        draw({0, th - H, tw, H}, {0, 0, tw, H});
    } else if (mode == ThreePartTile) {
        // With a 300-point tile and a height of 500, the halves fill 350 to 500 and 0 to 150, and
        // the middle band stretches over the 200 points between. The three targets meet exactly,
        // so changing one means changing its neighbours.
        draw({0, th / 2, tw, th / 2}, {0, H - th / 2, tw, th / 2});
        draw({0, th / 2 - 1, tw, 2}, {0, th / 2, tw, H - th});
        draw({0, 0, tw, th / 2}, {0, 0, tw, th / 2});
    }
    if (washed) {
        // Blending must be back on here: under Source mode the translucent white would replace the
        // column.
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->fillRect(QRectF(0, 0, tw, H), QColor::fromRgbF(1, 1, 1, 0.4f));
    }
    return image;
}

} // namespace ZARNWindowBackground
