/*
 * Converts between the stored colour text, its QVRGBAColor components and QColor. The text
 * functions go through the component functions, so clamping on the way in and shortening on the
 * way out apply to them too.
 */
#include "widgets/drawing/ZARNNSColorAdditions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double componentSteps = 65535.0;

// std::clamp would let a NaN through, so anything not finite becomes 0, infinity included.
double clamped(double component)
{
    return std::isfinite(component) ? std::clamp(component, 0.0, 1.0) : 0.0;
}

// The shortest decimal, up to the five places of the colour text, that QColor stores as the same
// 16-bit step as `component` (itself one of those steps).
double shortestComponent(float component)
{
    // A 0.5 is stored as step 32768 and read back as about 0.500008. No places gives 1, which is
    // step 65535; one place gives 0.5, which is step 32768 again, so 0.5 is returned.
    const long stored = std::lround(double(component) * componentSteps);
    for (int places = 0; places <= 5; ++places) {
        const double scale = std::pow(10.0, places);
        const double candidate = std::round(double(component) * scale) / scale;
        if (std::lround(candidate * componentSteps) == stored)
            return candidate;
    }
    // Not reached for a true 16-bit step: rounding to five places moves it by at most 0.000005,
    // less than half a step (about 0.0000076).
    return component;
}

} // namespace

namespace ZARNNSColorAdditions {

QColor colorWithRGBAColor(const QVRGBAColor &color)
{
    return QColor::fromRgbF(float(clamped(color.red)), float(clamped(color.green)),
                            float(clamped(color.blue)), float(clamped(color.alpha)));
}

QVRGBAColor rgbaColorWithColor(const QColor &color)
{
    if (!color.isValid())
        return {0.0, 0.0, 0.0, 0.0};
    const QColor rgb = color.spec() == QColor::Rgb ? color : color.toRgb();
    return {shortestComponent(rgb.redF()), shortestComponent(rgb.greenF()), shortestComponent(rgb.blueF()),
            shortestComponent(rgb.alphaF())};
}

QColor colorFromCalibratedRGBString(const QString &text)
{
    return colorWithRGBAColor(QVRGBAColor::colorFromCalibratedRGBString(text));
}

QString asCalibratedRGBString(const QColor &color)
{
    return rgbaColorWithColor(color).asCalibratedRGBString();
}

QColor almostBlackColor()
{
    static const QColor almostBlack = QColor::fromRgbF(0.01f, 0.01f, 0.01f, 1.0f);
    return almostBlack;
}

QColor colorByScalingAlphaComponent(const QColor &color, float factor)
{
    QColor scaled = color;
    // An alpha of 0.6 scaled by 2 gives 1.2, which is held at 1.
    scaled.setAlphaF(float(clamped(double(color.alphaF()) * double(factor))));
    return scaled;
}

} // namespace ZARNNSColorAdditions
