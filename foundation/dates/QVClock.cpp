#include "foundation/dates/QVClock.h"

#include <QTimeZone>

#include <mutex>

namespace {

std::mutex &overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<QDateTime()> &overrideProvider()
{
    static std::function<QDateTime()> provider;
    return provider;
}

// 1 January 2001 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMSecs = 978307200000LL;

} // namespace

QDateTime QVCurrentDate()
{
    std::function<QDateTime()> provider;
    {
        std::lock_guard lock(overrideMutex());
        provider = overrideProvider();
    }
    return provider ? provider() : QDateTime::currentDateTime();
}

double QVTimeIntervalSinceReferenceDate()
{
    return QVTimeIntervalSinceReferenceDate(QVCurrentDate());
}

double QVTimeIntervalSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
}

QDateTime QVDateWithTimeIntervalSinceReferenceDate(double seconds)
{
    const auto msecs = qint64(seconds * 1000.0 + (seconds < 0 ? -0.5 : 0.5));
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMSecs + msecs);
}

void QVSetCurrentDateOverride(std::function<QDateTime()> provider)
{
    std::lock_guard lock(overrideMutex());
    overrideProvider() = std::move(provider);
}
