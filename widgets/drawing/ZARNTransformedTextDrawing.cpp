#include "widgets/drawing/ZARNTransformedTextDrawing.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>

#include <cmath>
#include <optional>

namespace {

constexpr double obliqueShear = 0.1;

double alignedX(Qt::Alignment alignment, double lineWidth, double width)
{
    if (alignment & Qt::AlignRight)
        return width - lineWidth;
    if (alignment & Qt::AlignHCenter)
        return (width - lineWidth) / 2;
    return 0;
}

// Draws one line whose baseline is at `baseline` below the box's top, in the box's flipped (y-down)
// coordinates; a slant leans the letters right about the baseline.
void drawLine(QPainter &painter, const QString &line, const ZARNTextStyle &style, double x, double baseline)
{
    if (!style.oblique) {
        painter.drawText(QPointF(x, baseline), line);
        return;
    }
    painter.save();
    painter.translate(x, baseline);
    painter.setTransform(QTransform().shear(-obliqueShear, 0), true);
    painter.drawText(QPointF(0, 0), line);
    painter.restore();
}

} // namespace

const QPaintDevice *ZARNPointsPaintDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

void ZARNDrawAttributedStringTransformed(QPainter &painter, const QString &text, const ZARNTextStyle &style,
                                         const QRectF &rect)
{
    if (text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    // A page draws thousands of cells: the font's measures are kept for the last font asked, and the
    // painter's state is changed only where it differs, never saved whole.
    // Kept for the program's life (never destroyed after the application's fonts); drawing runs
    // on the main thread alone.
    struct Measures
    {
        QFont font;
        std::optional<QFontMetricsF> metrics;
    };
    static Measures *const kept = new Measures;
    if (!kept->metrics || kept->font != style.font) {
        kept->font = style.font;
        kept->metrics.emplace(style.font, ZARNPointsPaintDevice());
    }
    const QFontMetricsF &metrics = *kept->metrics;
    const QTransform former = painter.worldTransform();
    // Flip about the box's top, so that the text reads downwards from there as on a screen.
    painter.setWorldTransform(QTransform(1, 0, 0, -1, rect.x(), rect.y() + rect.height()) * former);
    if (painter.font() != style.font)
        painter.setFont(style.font);
    if (painter.pen().color() != style.color || painter.pen().style() != Qt::SolidLine)
        painter.setPen(style.color);
    const double lineHeight = metrics.height();
    if (style.truncatesTail || !text.contains(u'\n')) {
        const double width = metrics.horizontalAdvance(text);
        const bool fits = width <= rect.width();
        if (lineHeight <= rect.height() + 0.5 && (style.truncatesTail || fits)) {
            const QString line = fits ? text : metrics.elidedText(text, Qt::ElideRight, rect.width());
            drawLine(painter, line, style,
                     alignedX(style.alignment, fits ? width : metrics.horizontalAdvance(line), rect.width()),
                     metrics.ascent());
            painter.setWorldTransform(former);
            return;
        }
        if (style.truncatesTail) {
            painter.setWorldTransform(former);
            return;
        }
    }
    QTextLayout layout(text, style.font, ZARNPointsPaintDevice());
    QTextOption option(style.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        if (y + line.height() > rect.height() + 0.5)
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.position().y() + line.height() > rect.height() + 0.5 || line.width() <= 0)
            break;
        const QString lineText = text.mid(line.textStart(), line.textLength()).trimmed();
        drawLine(painter, lineText, style,
                 alignedX(style.alignment, metrics.horizontalAdvance(lineText), rect.width()),
                 line.position().y() + line.ascent());
    }
    painter.setWorldTransform(former);
}

void drawTranslatedFromOriginInRect(QPainter &painter, const QString &text, const ZARNTextStyle &style,
                                    const QRectF &rect)
{
    painter.translate(rect.topLeft());
    ZARNDrawAttributedStringTransformed(painter, text, style, QRectF(0, 0, rect.width(), rect.height()));
    painter.translate(-rect.topLeft());
}
