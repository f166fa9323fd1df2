#include "foundation/dates/QVClock.h"

#include "foundation/numbers/QVCheckedNumbers.h"

#include <QTimeZone>

#include <atomic>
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

// Set while a test's clock is in place, so that the real clock is read without taking the lock:
// records read "now" once each, hundreds of thousands of times when a register loads.
std::atomic<bool> &overridden()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// 1 January 2001 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMSecs = 978307200000LL;

} // namespace

QDateTime QVCurrentDate()
{
    if (!overridden().load(std::memory_order_acquire))
        return QDateTime::currentDateTime();
    std::function<QDateTime()> provider;
    {
        std::lock_guard lock(overrideMutex());
        provider = overrideProvider();
    }
    return provider ? provider() : QDateTime::currentDateTime();
}

double QVTimeIntervalSinceReferenceDate()
{
    // The instant alone needs no time zone: the epoch count skips the zone look-up (a system call
    // per reading) that a local date-time makes.
    if (!overridden().load(std::memory_order_acquire))
        return double(QDateTime::currentMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
    return QVTimeIntervalSinceReferenceDate(QVCurrentDate());
}

double QVTimeIntervalSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
}

QDateTime QVDateWithTimeIntervalSinceReferenceDate(double seconds)
{
    if (const std::optional<QDateTime> date = QVCheckedDateWithTimeIntervalSinceReferenceDate(seconds))
        return *date;
    QVLogUncheckedNumber("date", seconds);
    return {};
}

void QVSetCurrentDateOverride(std::function<QDateTime()> provider)
{
    std::lock_guard lock(overrideMutex());
    overridden().store(bool(provider), std::memory_order_release);
    overrideProvider() = std::move(provider);
}
