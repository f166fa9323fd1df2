#include "syncwindow/TLMSyncDeviceIcon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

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
    QByteArray message(TLMSyncDeviceIconHeaderLength, '\0');
    qToLittleEndian<quint64>(static_cast<quint64>(png.size() + TLMSyncDeviceIconHeaderLength),
                             message.data());
    return message + png;
}

TLMSyncDeviceIconAssembler::State TLMSyncDeviceIconAssembler::append(const QByteArray &chunk)
{
    if (m_state != State::Incomplete)
        return m_state = State::Refused;
    m_bytes += chunk;
    if (m_totalLength == 0 && m_bytes.size() >= 8) {
        const quint64 length = qFromLittleEndian<quint64>(m_bytes.constData());
        if (length < TLMSyncDeviceIconHeaderLength || length > TLMSyncDeviceIconMaximumLength)
            return m_state = State::Refused;
        m_totalLength = static_cast<qint64>(length);
    }
    if (m_totalLength == 0 && m_bytes.size() > TLMSyncDeviceIconMaximumLength)
        return m_state = State::Refused;
    if (m_totalLength == 0 || m_bytes.size() < m_totalLength)
        return m_state;
    if (m_bytes.size() > m_totalLength)
        return m_state = State::Refused;
    QByteArray png = m_bytes.mid(TLMSyncDeviceIconHeaderLength);
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    reader.setAllocationLimit(decodeAllocationLimit);
    m_image = reader.read();
    m_bytes.clear();
    return m_state = State::Complete;
}
