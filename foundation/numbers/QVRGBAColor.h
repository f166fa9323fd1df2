// A colour as the headless code keeps it: four calibrated RGB components from 0 to 1 (red, green,
// blue, alpha), with the colour text that preferences and documents store it as: the four
// components with five decimals, joined by commas ("0.67059,0.10980,0.00000,1.00000").
#pragma once

#include <QString>

struct QVRGBAColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    bool operator==(const QVRGBAColor &) const = default;

    // A grey: the same value in all three components.
    static QVRGBAColor colorWithCalibratedWhite(double white, double alpha);
    // The first four comma-separated parts read as numbers (a part that is no number reads as 0);
    // opaque black when there are fewer than four parts.
    static QVRGBAColor colorFromCalibratedRGBString(const QString &text);
    // "%.5f,%.5f,%.5f,%.5f" with a decimal point whatever the locale.
    QString asCalibratedRGBString() const;
};
