// The shared date formatters and the style patterns.

#include "foundation/dates/TLMSharedDateFormatters.h"

#include <mutex>

namespace {

// Guards the two pointers below, not the formatters they point to. Callers get their own
// shared_ptr, so a formatter stays alive for them after it is released or remade here.
std::mutex sharedMutex;
std::shared_ptr<QVDateFormatter> sharedShortDate;
std::shared_ptr<QVDateFormatter> sharedShortDateTime;

// The caller must hold sharedMutex. It is not recursive, so locking it again here would deadlock.
std::shared_ptr<QVDateFormatter> remake(std::shared_ptr<QVDateFormatter> &slot,
                                        QVDateFormatter::Style timeStyle, const QString &pattern)
{
    // Gives up the old formatter before the new one is constructed, so two exist together only
    // while a caller still holds the old one.
    slot.reset();
    slot = std::make_shared<QVDateFormatter>(QVDateFormatter::ShortStyle, timeStyle, pattern);
    return slot;
}

// Asks a temporary formatter, so reading a pattern neither needs the lock nor touches the shared
// formatters.
QString patternOf(QVDateFormatter::Style dateStyle, QVDateFormatter::Style timeStyle)
{
    return QVDateFormatter(dateStyle, timeStyle).dateFormat();
}

} // namespace

std::shared_ptr<QVDateFormatter> TLMSharedShortDateFormatter()
{
    std::lock_guard lock(sharedMutex);
    // The test and the making share one lock, so two threads cannot both make a formatter.
    if (!sharedShortDate)
        remake(sharedShortDate, QVDateFormatter::NoStyle, QString());
    return sharedShortDate;
}

std::shared_ptr<QVDateFormatter> TLMMakeSharedShortDateFormatter(const QString &pattern)
{
    std::lock_guard lock(sharedMutex);
    return remake(sharedShortDate, QVDateFormatter::NoStyle, pattern);
}

void TLMReleaseSharedShortDateFormatter()
{
    std::lock_guard lock(sharedMutex);
    sharedShortDate.reset();
}

std::shared_ptr<QVDateFormatter> TLMSharedShortDateTimeFormatter()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedShortDateTime)
        remake(sharedShortDateTime, QVDateFormatter::ShortStyle, QString());
    return sharedShortDateTime;
}

std::shared_ptr<QVDateFormatter> TLMMakeSharedShortDateTimeFormatter(const QString &pattern)
{
    std::lock_guard lock(sharedMutex);
    return remake(sharedShortDateTime, QVDateFormatter::ShortStyle, pattern);
}

void TLMReleaseSharedShortDateTimeFormatter()
{
    std::lock_guard lock(sharedMutex);
    sharedShortDateTime.reset();
}

void TLMInternationalizeSharedDateFormatters(int dateFormat)
{
    // Each call takes the mutex itself, so this function must not hold it. Another thread may get
    // a default formatter in between; the calls below then replace it.
    TLMReleaseSharedShortDateFormatter();
    TLMReleaseSharedShortDateTimeFormatter();
    if (dateFormat == 0) {
        TLMMakeSharedShortDateFormatter(TLMShortDateFormatString());
        TLMMakeSharedShortDateTimeFormatter(TLMShortDateTimeFormatString());
    } else if (dateFormat == 5) {
        // The formatter is still made with the short style; the long pattern passed in is what
        // makes it long.
        TLMMakeSharedShortDateFormatter(TLMLongDateFormatString());
        TLMMakeSharedShortDateTimeFormatter(TLMLongDateTimeFormatString());
    }
}

QString TLMShortDateFormatString()
{
    return patternOf(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle);
}

QString TLMLongDateFormatString()
{
    return patternOf(QVDateFormatter::LongStyle, QVDateFormatter::NoStyle);
}

QString TLMShortDateTimeFormatString()
{
    return patternOf(QVDateFormatter::ShortStyle, QVDateFormatter::ShortStyle);
}

QString TLMLongDateTimeFormatString()
{
    return patternOf(QVDateFormatter::LongStyle, QVDateFormatter::ShortStyle);
}

QString QVShortDateFormatString()
{
    return TLMShortDateFormatString();
}

QString QVLongDateFormatString()
{
    return TLMLongDateFormatString();
}
