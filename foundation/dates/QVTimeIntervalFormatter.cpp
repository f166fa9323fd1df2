// The time-interval formatter.

#include "foundation/dates/QVTimeIntervalFormatter.h"

#include "foundation/numbers/QVLenientNumbers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Any code outside 0 to 4 counts as seconds, so values are multiplied or divided by 1.
int64_t secondsPerUnit(int32_t component)
{
    switch (component) {
    case 0:
        return 1;
    case 1:
        return 60;
    case 2:
        return 3600;
    case 3:
        return 86400;
    case 4:
        return 604800;
    default:
        return 1;
    }
}

// How many of this component make one of the next, used as the modulus when formatting: seconds
// and minutes wrap at 60, hours at 24, days at 7.
int64_t unitsPerNextComponent(int32_t component)
{
    switch (component) {
    case 0:
    case 1:
        return 60;
    case 2:
        return 24;
    case 3:
        return 7;
    default:
        return 1;
    }
}

// The whole part of a value, towards zero; values beyond 64 bits saturate and NaN is 0.
int64_t wholeUnits(double value)
{
    if (std::isnan(value))
        return 0;
    // Converting a double outside the int64_t range is undefined in C++, so both limits are tested
    // before the cast. The bound lies a little under 2^63, which is about 9.223e18.
    if (value >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(std::trunc(value));
}

// A text such as "12" is refused even though QVariant could convert it, and so is an invalid
// variant. A bool counts as a number, so true is taken as one second.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString padded(int64_t units)
{
    return units <= 9 ? QStringLiteral("0%1").arg(units) : QString::number(units);
}

} // namespace

QVTimeIntervalFormatter::QVTimeIntervalFormatter() = default;

QVTimeIntervalFormatter::QVTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent)
    : m_minimumComponent(minimumComponent), m_maximumComponent(maximumComponent)
{
}

QVTimeIntervalFormatter::QVTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent,
                                                 double minimumTimeInterval, double maximumTimeInterval,
                                                 const QString &componentSeparator, int32_t componentStyle)
    : m_minimumComponent(minimumComponent), m_maximumComponent(maximumComponent),
      m_minimumTimeInterval(minimumTimeInterval), m_maximumTimeInterval(maximumTimeInterval)
{
    // The setters replace a null separator and an unknown style, which plain initializers would
    // store as given.
    setComponentSeparator(componentSeparator);
    setComponentStyle(componentStyle);
}

void QVTimeIntervalFormatter::setComponentStyle(int32_t style)
{
    m_componentStyle = (style == 0 || style == 1) ? style : 0;
}

void QVTimeIntervalFormatter::setComponentSeparator(const QString &separator)
{
    m_componentSeparator = separator.isNull() ? QStringLiteral(":") : separator;
}

int32_t QVTimeIntervalFormatter::componentCount() const
{
    // A maximum below the minimum counts as one component, so formatting then uses the minimum
    // alone.
    return m_maximumComponent < m_minimumComponent ? 1 : m_maximumComponent - m_minimumComponent + 1;
}

double QVTimeIntervalFormatter::valueOfComponentString(const QString &text, int32_t component) const
{
    return QVLenientDoubleValue(text) * double(secondsPerUnit(component));
}

double QVTimeIntervalFormatter::clamped(double seconds) const
{
    // The minimum is applied last and wins if the two limits are crossed. NaN compares false
    // inside std::min, so it comes out as the maximum.
    return std::max(m_minimumTimeInterval, std::min(m_maximumTimeInterval, seconds));
}

bool QVTimeIntervalFormatter::getObjectValue(QVariant *value, const QString &text,
                                             QString *errorDescription) const
{
    if (errorDescription)
        errorDescription->clear();
    if (text.isNull())
        return false;
    double seconds = 0;
    // Splitting at an empty separator would cut between all characters, so without a separator the
    // whole text is read as one number of the smallest component.
    if (m_componentStyle == 0 && !m_componentSeparator.isEmpty()) {
        const QStringList parts = text.split(m_componentSeparator);
        int32_t component = m_minimumComponent;
        // Walks from the last part to the first while the component grows. From seconds up,
        // "1:02:05" adds 5, then 2 * 60, then 1 * 3600, which makes 3725.
        for (qsizetype i = parts.size() - 1; i >= 0; --i, ++component)
            seconds += valueOfComponentString(parts[i], component);
    } else if (m_componentStyle == 0) {
        seconds = valueOfComponentString(text, m_minimumComponent);
    }
    seconds = clamped(seconds);
    // Truncation goes towards zero: 12.7 becomes 12 and -12.7 becomes -12.
    if (!m_showsMilliseconds)
        seconds = std::trunc(seconds);
    if (value)
        *value = seconds;
    return true;
}

// Builds the text from right to left: the smallest component, then the middle ones, then the
// largest in front. For 3725 from seconds to hours it grows from "05" to "02:05" to "1:02:05".
QString QVTimeIntervalFormatter::stringForObjectValue(const QVariant &value) const
{
    if (!isNumber(value))
        return QStringLiteral("0");
    const double x = clamped(value.toDouble());
    if (m_componentStyle == 1)
        return QString(QLatin1String(""));

    const int32_t smallest = m_minimumComponent;
    // A lone component is neither padded nor reduced: 90 seconds give "90" in seconds and "1" in
    // minutes.
    if (componentCount() == 1) {
        if (smallest == 0 && m_showsMilliseconds)
            return QString::asprintf("%.3f", x);
        return QString::number(wholeUnits(x / double(secondsPerUnit(smallest))));
    }

    QString text;
    if (smallest == 0 && m_showsMilliseconds) {
        // fmod keeps the fraction that the integer remainder below would lose: 65.25 leaves 5.25,
        // written as "05.250".
        const double seconds = std::fmod(x, 60.0);
        text = QString::asprintf(seconds < 10 ? "0%.3f" : "%.3f", seconds);
    } else {
        text = padded(wholeUnits(x / double(secondsPerUnit(smallest))) % unitsPerNextComponent(smallest));
    }
    // The bounds leave out both ends, so with only two components this loop does not run.
    for (int32_t component = smallest + 1; component < m_maximumComponent; ++component) {
        const int64_t units =
            wholeUnits(x / double(secondsPerUnit(component))) % unitsPerNextComponent(component);
        text = padded(units) + m_componentSeparator + text;
    }
    return QString::number(wholeUnits(x / double(secondsPerUnit(m_maximumComponent)))) +
           m_componentSeparator + text;
}
