// Colours as Qt paints them, beside the colour text the program stores them as (QVRGBAColor): the
// bridge between the two, the almost-black of the kit and a colour with its alpha scaled.
#pragma once

#include "foundation/numbers/QVRGBAColor.h"

#include <QColor>
#include <QString>

namespace ZARNNSColorAdditions {

// The colour to paint with. A QColor holds components from 0 to 1 only, so each is clamped.
QColor colorWithRGBAColor(const QVRGBAColor &color);
// The colour's red, green, blue and alpha; a colour of no colour space gives four zeros. QColor keeps
// 16 bits a component, so each is read back as the shortest decimal that gives the same 16 bits:
// a grey of 0.5 stays 0.5 instead of becoming 0.500008 and "0.50001" in the colour text.
QVRGBAColor rgbaColorWithColor(const QColor &color);

// The colour text read as a colour; opaque black for an empty or short text.
QColor colorFromCalibratedRGBString(const QString &text);
// "%.5f,%.5f,%.5f,%.5f" with a full stop whatever the locale.
QString asCalibratedRGBString(const QColor &color);

// White 0.01, opaque.
QColor almostBlackColor();
// The colour with its alpha multiplied by `factor` (within 0 to 1, all a QColor holds).
QColor colorByScalingAlphaComponent(const QColor &color, float factor);

} // namespace ZARNNSColorAdditions
