/*
 * Paints the program's pictures in code with QPainter, each call making a new picture and keeping
 * nothing between calls. The functions stand alone except that TLMApplicationArtwork falls back on
 * TLMDocumentIconPixmap. Fonts, icons and pixmaps need the application object, so it must exist
 * before these are called.
 */
#include "app/TLMDocumentArtwork.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap TLMDocumentIconPixmap(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 48 by 48 grid, pen widths included: at size 512 one unit
    // is about 10.7 pixels.
    painter.scale(size / 48.0, size / 48.0);

    // The page, its top-right corner folded.
    QPainterPath page;
    page.moveTo(8, 2);
    page.lineTo(31, 2);
    page.lineTo(41, 12);
    page.lineTo(41, 46);
    page.lineTo(8, 46);
    page.closeSubpath();
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(QColor(252, 252, 250));
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(31, 2);
    fold.lineTo(31, 12);
    fold.lineTo(41, 12);
    fold.closeSubpath();
    painter.setBrush(QColor(215, 215, 210));
    painter.drawPath(fold);

    // A register: a green title band and ruled lines with an amount column.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(46, 139, 87));
    painter.drawRect(QRectF(11, 14, 27, 5));
    painter.setPen(QPen(QColor(150, 180, 210), 0.8));
    // The seven rules run from y = 23 to 23 + 6 * 3.2 = 42.2, which keeps them above the page's
    // bottom edge at 46.
    for (int line = 0; line < 7; ++line)
        painter.drawLine(QLineF(11, 23 + line * 3.2, 38, 23 + line * 3.2));
    painter.setPen(QPen(QColor(200, 90, 90), 0.8));
    painter.drawLine(QLineF(30, 21, 30, 44));
    return QPixmap::fromImage(image);
}

QImage TLMLaunchWindowBackgroundImage()
{
    QImage image(8, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0.0, QColor(250, 250, 252));
    gradient.setColorAt(0.5, QColor(236, 238, 242));
    gradient.setColorAt(1.0, QColor(214, 218, 226));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage TLMLaunchWindowLogoImage()
{
    QImage image(450, 117, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before text and lines cover only part
    // of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QApplication::font();
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(40, 60, 80));
    painter.drawText(QRectF(0, 0, 450, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tallomir"));
    // An underline that reads as a ledger's double rule.
    painter.setPen(QPen(QColor(46, 139, 87), 3));
    painter.drawLine(QLineF(4, 96, 300, 96));
    painter.drawLine(QLineF(4, 103, 300, 103));
    return image;
}

QImage TLMApplicationArtwork()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        // The icon may answer with another size than was asked for, hence the scaling. The aspect
        // ratio is kept, so a 256 by 128 pixmap becomes 512 by 256.
        const QPixmap pixmap = icon.pixmap(512, 512);
        if (!pixmap.isNull())
            return pixmap.toImage().scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return TLMDocumentIconPixmap(512).toImage();
}
