#include "foundation/numbers/QVRGBAColor.h"

#include "foundation/numbers/QVLenientNumbers.h"

#include <QStringList>

#include <cmath>

QVRGBAColor QVRGBAColor::colorWithCalibratedWhite(double white, double alpha)
{
    return {white, white, white, alpha};
}

QVRGBAColor QVRGBAColor::colorFromCalibratedRGBString(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 4)
        return {};
    // A component too large to be finite reads as 0, as text that is no number does.
    const auto component = [&](qsizetype i) {
        const double value = QVLenientDoubleValue(parts[i]);
        return std::isfinite(value) ? value : 0.0;
    };
    return {component(0), component(1), component(2), component(3)};
}

QString QVRGBAColor::asCalibratedRGBString() const
{
    // QString::number always writes a decimal point, whatever the thread's locale.
    const auto component = [](double value) { return QString::number(value, 'f', 5); };
    return component(red) + QLatin1Char(',') + component(green) + QLatin1Char(',') + component(blue) +
           QLatin1Char(',') + component(alpha);
}
