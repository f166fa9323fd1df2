// Text drawn into rectangles given with y up (origin at the lower left, in points), as the printed
// pages are laid out, on a painter whose transform maps those coordinates onto the page.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPaintDevice;
class QPainter;
class QRectF;

// A paint device of 72 dots per inch: fonts measured on it measure in points, as printed pages and
// their previews are drawn (on devices of 72 dots per inch).
const QPaintDevice *ZARNPointsPaintDevice();

// How a text is drawn: its font, alignment and colour; slanted by a shear of 0.1 about the
// baseline (for entries still to come); cut at its end with an ellipsis when too long for one line
// instead of wrapping. Letters are never squeezed together to fit.
struct ZARNTextStyle
{
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::black;
    bool oblique = false;
    bool truncatesTail = false;
};

// Lays the text out at the rectangle's width and draws, from its top, only the lines that fit in
// its height. The rectangle is in y-up coordinates of the painter.
void ZARNDrawAttributedStringTransformed(QPainter &painter, const QString &text, const ZARNTextStyle &style,
                                         const QRectF &rect);

// The same, with the origin moved to the rectangle's origin while it draws into (0, 0, width,
// height), and moved back.
void drawTranslatedFromOriginInRect(QPainter &painter, const QString &text, const ZARNTextStyle &style,
                                    const QRectF &rect);
