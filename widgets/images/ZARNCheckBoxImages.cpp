/*
 * Draws a check box by copying a kept picture when the copy lands exactly on device pixels, and
 * lets the style draw it directly otherwise. draw() makes that choice and gathers what the drawing
 * depends on in a Look; imageOf() finds the picture for it or has the style draw a new one. The
 * pictures stay in the object between calls and belong to one style at a time.
 */
#include "widgets/images/ZARNCheckBoxImages.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace {

// Room around the box for a style that draws a little outside it (a glow, a focus ring).
constexpr int margin = 2;
// Looks kept at most: a few states in a few palettes; more means the palette keeps changing.
constexpr size_t keptLooks = 16;

bool isWhole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

} // namespace

const QImage &ZARNCheckBoxImages::imageOf(const Look &look, const QStyleOptionButton &box,
                                          const QStyle *style, const QWidget *widget)
{
    // The pointer turns null when its style is deleted, so a new style at the same address still
    // drops the old pictures.
    if (drawingStyle != style) {
        drawn.clear();
        drawingStyle = style;
    }
    for (const Drawn &kept : drawn)
        if (kept.look == look)
            return kept.image;
    // All pictures go at once, before the new one is added, so the list never exceeds the limit.
    if (drawn.size() >= keptLooks)
        drawn.clear();
    const QSize logical = look.size + QSize(2 * margin, 2 * margin);
    QImage image(QSize(int(std::lround(logical.width() * look.devicePixelRatio)),
                       int(std::lround(logical.height() * look.devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QStyleOptionButton placed = box;
        // The place is not part of the look, so each box is drawn at the margin.
        placed.rect = QRect(QPoint(margin, margin), look.size);
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &placed, &painter, widget);
    }
    drawn.push_back({look, std::move(image)});
    // The reference points into the vector and holds only until the next call changes it.
    return drawn.back().image;
}

void ZARNCheckBoxImages::draw(QPainter *painter, const QStyleOptionButton &box, const QStyle *style,
                              const QWidget *widget)
{
    const qreal ratio = painter->device()->devicePixelRatio();
    const QTransform toDevice = painter->deviceTransform();
    const QPointF corner = toDevice.map(QPointF(box.rect.topLeft() - QPoint(margin, margin)));
    // The only scale allowed is the device's own. At ratio 1.5 without an offset, a corner at x =
    // 3 maps to 4.5, and the style draws the box.
    const bool placedExactly = toDevice.type() <= QTransform::TxScale && toDevice.m11() == ratio &&
                               toDevice.m22() == ratio && isWhole(corner.x()) && isWhole(corner.y()) &&
                               painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!style || !placedExactly || box.rect.isEmpty()) {
        if (style)
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
        return;
    }
    const Look look{box.state,
                    box.direction,
                    box.rect.size(),
                    ratio,
                    box.fontMetrics.fontDpi(),
                    box.palette.cacheKey(),
                    box.palette.currentColorGroup(),
                    widget};
    painter->drawImage(box.rect.topLeft() - QPoint(margin, margin), imageOf(look, box, style, widget));
}
