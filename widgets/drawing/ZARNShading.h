// A two-colour linear gradient from a start point to an end point. Each component runs from its
// start value to its end value along the axis; nothing is painted before the start point or past
// the end point along it (Qt's gradients pad beyond their ends, so the fill is kept to the band
// between the two lines through the points across the axis).
#pragma once

#include <QColorSpace>
#include <QPointF>

#include <array>

class QPainter;

class ZARNShading
{
public:
    // Red, green, blue and alpha, each 0 to 1.
    using Components = std::array<double, 4>;

    const Components &startColorComponents() const { return start; }
    void setStartColorComponents(const Components &components) { start = components; }
    const Components &endColorComponents() const { return end; }
    void setEndColorComponents(const Components &components) { end = components; }
    // The colour space the components are given in; sRGB unless set.
    const QColorSpace &colorSpace() const { return space; }
    void setColorSpace(const QColorSpace &colorSpace) { space = colorSpace; }
    // In the painter's coordinates.
    QPointF startPoint() const { return from; }
    void setStartPoint(const QPointF &point) { from = point; }
    QPointF endPoint() const { return to; }
    void setEndPoint(const QPointF &point) { to = point; }
    // Set by drawing: the colour space's components plus alpha.
    quint64 numColorComponents() const { return componentCount; }

    // The colour at `t` (0 at the start point, 1 at the end point), t clamped to 0 to 1.
    QColor colorAt(double t) const;
    // Draws the gradient with the painter's transform and clip; a start point equal to the end
    // point draws nothing.
    void drawShading(QPainter &painter);

private:
    Components start{0, 0, 0, 0};
    Components end{0, 0, 0, 0};
    QColorSpace space = QColorSpace(QColorSpace::SRgb);
    QPointF from{0.5, 0.0};
    QPointF to{0.5, 1.0};
    quint64 componentCount = 0;
};
