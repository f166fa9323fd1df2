#include "platform/QVPropertyListDate.h"

#include <cmath>

namespace {

// In Unix milliseconds: the reference date, the first moment of year 1 and the first moment of
// year 10000 (proleptic Gregorian calendar).
constexpr qint64 kReferenceMSecs = 978307200000;
constexpr qint64 kFirstMSecs = -62135596800000;
constexpr qint64 kEndMSecs = 253402300800000;

} // namespace

std::optional<QDateTime> QVPropertyListDateWithReferenceSeconds(double seconds)
{
    // Checked as a double before any conversion to an integer, which would be undefined for a NaN
    // or a value out of range.
    const double msecs = std::round(seconds * 1000.0);
    if (!(msecs >= double(kFirstMSecs - kReferenceMSecs) && msecs < double(kEndMSecs - kReferenceMSecs)))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(kReferenceMSecs + qint64(msecs), Qt::UTC);
}

std::optional<double> QVPropertyListReferenceSeconds(const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    const qint64 msecs = date.toMSecsSinceEpoch();
    if (msecs < kFirstMSecs || msecs >= kEndMSecs)
        return std::nullopt;
    return double(msecs - kReferenceMSecs) / 1000.0;
}
