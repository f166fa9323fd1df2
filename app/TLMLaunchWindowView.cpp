#include "app/TLMLaunchWindowView.h"

#include "app/TLMDocumentArtwork.h"

#include <QEvent>
#include <QPainter>

namespace {

// The drawing is laid out with y pointing up from the bottom edge; Qt's y points down.
QRectF flipped(const QRectF &rect, double height)
{
    return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

} // namespace

TLMLaunchWindowView::TLMLaunchWindowView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("launchWindowView"));
}

void TLMLaunchWindowView::changeEvent(QEvent *event)
{
    // The wash follows whether the window is active.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void TLMLaunchWindowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double W = width();
    const double H = height();

    // The background: its top half, its middle row stretched, its bottom half.
    static const QImage background = TLMLaunchWindowBackgroundImage();
    const double iw = background.width();
    const double ih = background.height();
    const double h = ih / 2;
    const struct
    {
        QRectF source;
        QRectF target;
    } bands[] = {
        {{0, h, iw, h}, {0, H - h, W, h}},
        {{0, h, iw, 1}, {0, h, W, H - ih}},
        {{0, 0, iw, h}, {0, 0, W, h}},
    };
    for (const auto &band : bands)
        painter.drawImage(flipped(band.target, H).toAlignedRect(), background,
                          flipped(band.source, ih).toAlignedRect());

    painter.fillRect(flipped({W - recentDocumentsStripWidth, 0, double(recentDocumentsStripWidth), H}, H),
                     QColor::fromRgbF(0.85, 0.85, 0.85));
    if (!isActiveWindow())
        painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.2));

    static const QImage artwork = TLMApplicationArtwork();
    painter.setOpacity(0.15);
    painter.drawImage(flipped({-155, -25, 512, 512}, H), artwork, artwork.rect());
    painter.setOpacity(1.0);
    static const QImage logo = TLMLaunchWindowLogoImage();
    painter.drawImage(flipped({20, 232, 450, 117}, H), logo);
}
