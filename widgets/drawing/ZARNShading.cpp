#include "widgets/drawing/ZARNShading.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Far enough across the axis to cover any device the painter draws on.
constexpr double bandHalfWidth = 1.0e6;

} // namespace

QColor ZARNShading::colorAt(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    Components mixed;
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = std::clamp(start[i] + (end[i] - start[i]) * t, 0.0, 1.0);
    QColor color = QColor::fromRgbF(float(mixed[0]), float(mixed[1]), float(mixed[2]), float(mixed[3]));
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        color = space.transformationToColorSpace(QColorSpace::SRgb).map(color);
    return color;
}

void ZARNShading::drawShading(QPainter &painter)
{
    componentCount = 3 + 1;
    const QPointF axis = to - from;
    const double length = std::hypot(axis.x(), axis.y());
    if (length == 0)
        return;
    const QPointF across = QPointF(-axis.y(), axis.x()) * (bandHalfWidth / length);

    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, colorAt(0));
    gradient.setColorAt(1, colorAt(1));
    // Stops between the ends keep every component, alpha included, linear along the axis however
    // the painter blends between stops.
    for (int step = 1; step < 8; ++step)
        gradient.setColorAt(step / 8.0, colorAt(step / 8.0));

    QPainterPath band;
    band.moveTo(from + across);
    band.lineTo(to + across);
    band.lineTo(to - across);
    band.lineTo(from - across);
    band.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(band);
    painter.restore();
}
