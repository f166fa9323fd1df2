/*
 * Derives both list fonts from the application font, the bold one from the plain one, and measures
 * text without word wrap.
 */
#include "checks/addresses/TLMPayeeGroupFonts.h"

#include <QApplication>
#include <QFontMetricsF>

QFont TLMPayeeGroupFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    return font;
}

QFont TLMPayeeGroupBoldFont()
{
    QFont font = TLMPayeeGroupFont();
    font.setBold(true);
    return font;
}

double TLMPayeeGroupTextHeight(const QString &text, const QFont &font)
{
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}
