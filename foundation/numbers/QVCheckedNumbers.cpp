#include "foundation/numbers/QVCheckedNumbers.h"

#include "foundation/diagnostics/QVLog.h"

namespace {

// 1 January 2001 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMSecs = 978307200000LL;
// 1 January of the year 1 and of the year 10000, 00:00 UTC, in milliseconds since the Unix epoch.
constexpr qint64 kFirstMSecs = -62135596800000LL;
constexpr qint64 kPastLastMSecs = 253402300800000LL;

} // namespace

void QVLogUncheckedNumber(const char *field, const QVariant &value)
{
    QVLog(QStringLiteral("The stored %s %@ is no number in range: its default is used"), field,
          value.toString());
}

std::optional<QDateTime> QVCheckedDateWithTimeIntervalSinceReferenceDate(double seconds)
{
    const double msecs = seconds * 1000.0;
    const std::optional<qint64> rounded =
        QVCheckedIntegerFromDouble<qint64>(msecs + (msecs < 0 ? -0.5 : 0.5));
    if (!rounded || *rounded < kFirstMSecs - kReferenceDateMSecs ||
        *rounded >= kPastLastMSecs - kReferenceDateMSecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMSecs + *rounded);
}
