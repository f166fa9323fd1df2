#include "syncwindow/TLMSyncDeviceIcon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

// The allocation limit for a picture from the network, in megabytes: far above 32 × 32.
constexpr int decodeAllocationLimit = 4;

} // namespace

QImage TLMSyncDeviceIconImage()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The screen: a dark frame around a blue glass.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 66));
    painter.drawRoundedRect(QRectF(2, 3, 28, 20), 2, 2);
    QLinearGradient glass(0, 5, 0, 21);
    glass.setColorAt(0, QColor(120, 180, 240));
    glass.setColorAt(1, QColor(40, 90, 170));
    painter.setBrush(glass);
    painter.drawRect(QRectF(4, 5, 24, 16));
    // The stand and its foot.
    painter.setBrush(QColor(170, 170, 178));
    painter.drawRect(QRectF(13, 23, 6, 4));
    painter.drawRoundedRect(QRectF(8, 27, 16, 3), 1, 1);
    return image;
}

QByteArray TLMSyncDeviceIconMessage(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return TLMSyncIconMessageWithImageData(png);
}

TLMSyncDeviceIconAssembler::State TLMSyncDeviceIconAssembler::append(const QByteArray &chunk)
{
    const State state = m_message.append(chunk);
    if (state != State::Complete) {
        m_image = QImage();
        return state;
    }
    QByteArray png = m_message.imageData();
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    reader.setAllocationLimit(decodeAllocationLimit);
    m_image = reader.read();
    return state;
}
