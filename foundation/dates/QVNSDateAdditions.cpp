// Date numbers and calendar arithmetic in the Gregorian calendar and the system time zone.

#include "foundation/dates/QVNSDateAdditions.h"

#include "platform/QVDateFormatter.h"

#include <QElapsedTimer>

#include <memory>
#include <mutex>
#include <time.h>

namespace {

// An instant split into its calendar day and clock time in the system time zone, so that days and
// time of day can be changed apart and joined again by compose.
struct LocalFields
{
    QDate date;
    qint64 msecsOfDay = 0;
};

LocalFields localFields(const QDateTime &date)
{
    const QDateTime local = date.toTimeZone(QVSystemTimeZone());
    return {local.date(), local.time().msecsSinceStartOfDay()};
}

// The reverse of localFields. The milliseconds must lie within one day, 0 to 86399999, so callers
// first carry any excess into the date with floorDiv.
QDateTime compose(const QDate &date, qint64 msecsOfDay)
{
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)), QVSystemTimeZone());
}

// Adds `months` to a date, clamping the day to the length of the month reached.
QDate addMonthsClamped(const QDate &date, qint64 months)
{
    // Counts months from year 0, with January as 0: November 2023 plus 3 is 2023 * 12 + 10 + 3 =
    // 24289, which splits into year 2024 and month 2.
    const qint64 total = qint64(date.year()) * 12 + (date.month() - 1) + months;
    // Rounds down for negative totals too, so the month stays within 1-12: a total of -1 gives
    // year -1 and month 12.
    const auto year = int(total >= 0 ? total / 12 : (total - 11) / 12);
    const int month = int(total - qint64(year) * 12) + 1;
    const int day = std::min(date.day(), QVDaysInMonth(month, year));
    return QDate(year, month, day);
}

constexpr qint64 kMSecsPerDay = 86400000;

// Rounds down where C++ division rounds toward zero. One second before midnight, -1000 ms, thus
// gives day -1, and the remainder is 86399000 ms, or 23:59:59.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

int32_t QVDaysInMonth(int32_t month, int32_t year)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return QVNSDateAdditions::isLeapYear(year) ? 29 : 28;
    }
}

namespace QVNSDateAdditions {

double timeIntervalSinceSystemStartup()
{
    // The monotonic clock does not jump when the wall clock is set, so the difference between two
    // readings is elapsed time.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 msecs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return double(msecs) / 1000.0;
}

QDateTime dateWithDateNumber(int32_t dateNumber)
{
    // 20240315 splits into 2024, 3 and 15. Parts out of range roll over in dateWithYear, so
    // 20240300 is 29 February 2024.
    return dateWithYear(dateNumber / 10000, (dateNumber % 10000) / 100, dateNumber % 100, 0, 0, 0);
}

QDateTime dateWithYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       const QTimeZone *timeZone)
{
    // Out-of-range components roll over as a lenient calendar does (month 13 is January of the
    // next year, day 0 the last day of the month before).
    const QDate first = addMonthsClamped(QDate(year, 1, 1), qint64(month) - 1);
    // Days are counted on from the first of the month, so a day too many moves into the next month
    // instead of being clamped: 31 February 2023 becomes 3 March.
    const QDate date = first.addDays(qint64(day) - 1);
    const qint64 msecs = (qint64(hour) * 3600 + qint64(minute) * 60 + second) * 1000;
    // Hour 25 gives one extra day and 01:00; second -1 gives the day before and 23:59:59.
    const qint64 extraDays = floorDiv(msecs, kMSecsPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs - extraDays * kMSecsPerDay));
    return QDateTime(date.addDays(extraDays), time, timeZone ? *timeZone : QVSystemTimeZone());
}

bool isLeapYear(int32_t year)
{
    // Century years are leap years only when 400 divides them: 2000 is one, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool isLeapYear(const QDateTime &date)
{
    return isLeapYear(yearOfCommonEra(date));
}

QDateTime date2()
{
    return dateWithDateNumber(20200801);
}

QDateTime dateByAddingYears(const QDateTime &date, const QVCalendarOffset &offset)
{
    const LocalFields local = localFields(date);
    // Months go first and are clamped, then days are added: 31 January 2023 plus one month and one
    // day is 28 February, then 1 March. Another order could give another date.
    QDate day = addMonthsClamped(local.date, qint64(offset.years) * 12 + offset.months).addDays(offset.days);
    const qint64 msecs = local.msecsOfDay +
                         (qint64(offset.hours) * 3600 + qint64(offset.minutes) * 60 + offset.seconds) * 1000;
    // Time past either end of the day is carried into the date: 23:00 plus 2 hours is 01:00 a day
    // later. Adding 24 hours therefore keeps the clock reading, even across a daylight-saving
    // change.
    const qint64 extraDays = floorDiv(msecs, kMSecsPerDay);
    day = day.addDays(extraDays);
    return compose(day, msecs - extraDays * kMSecsPerDay);
}

int32_t dateNumber(const QDateTime &date)
{
    const QDate day = localFields(date).date;
    return day.year() * 10000 + day.month() * 100 + day.day();
}

QString descriptionWithFormat(const QDateTime &date, const QString &pattern)
{
    // One formatter for every caller, made with the locale of first use; the lock keeps one
    // caller's pattern from reaching another's result.
    static std::mutex mutex;
    static std::unique_ptr<QVDateFormatter> formatter;
    std::lock_guard lock(mutex);
    if (!formatter)
        formatter = std::make_unique<QVDateFormatter>(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle);
    // Set on each call, because the shared formatter still holds the last caller's pattern.
    formatter->setDateFormat(pattern);
    return formatter->stringFromDate(date);
}

int32_t yearOfCommonEra(const QDateTime &date)
{
    return localFields(date).date.year();
}

int32_t monthOfYear(const QDateTime &date)
{
    return localFields(date).date.month();
}

int32_t dayOfMonth(const QDateTime &date)
{
    return localFields(date).date.day();
}

int32_t dayOfWeek(const QDateTime &date)
{
    // Qt counts Monday 1 ... Sunday 7.
    return localFields(date).date.dayOfWeek() % 7;
}

// Counts from 1: for 15 May the loop adds April's 30 days to 15, giving 45.
int32_t dayOfQuarter(const QDateTime &date)
{
    const QDate day = localFields(date).date;
    int32_t result = day.day();
    for (int month = ((day.month() - 1) / 3) * 3 + 1; month < day.month(); ++month)
        result += QVDaysInMonth(month, day.year());
    return result;
}

// The hour on the clock, not the hours elapsed since midnight; the two differ after a
// daylight-saving change.
int32_t hourOfDay(const QDateTime &date)
{
    return int32_t(localFields(date).msecsOfDay / 3600000);
}

int32_t minuteOfHour(const QDateTime &date)
{
    return int32_t(localFields(date).msecsOfDay / 60000 % 60);
}

int32_t secondOfMinute(const QDateTime &date)
{
    return int32_t(localFields(date).msecsOfDay / 1000 % 60);
}

int32_t daysInMonth(const QDateTime &date)
{
    const QDate day = localFields(date).date;
    return QVDaysInMonth(day.month(), day.year());
}

// Counts from 0, so January gives 0 and December gives 3.
int32_t quarterOfYear(const QDateTime &date)
{
    return (monthOfYear(date) - 1) / 3;
}

int32_t daysInQuarter(const QDateTime &date)
{
    const QDate day = localFields(date).date;
    const int q = (day.month() - 1) / 3;
    return QVDaysInMonth(3 * q + 1, day.year()) + QVDaysInMonth(3 * q + 2, day.year()) +
           QVDaysInMonth(3 * q + 3, day.year());
}

// Counts from 0 in runs of seven days from the quarter's first day, whatever its weekday: day 7 is
// in week 0, day 8 in week 1.
int32_t weekOfQuarter(const QDateTime &date)
{
    return (dayOfQuarter(date) - 1) / 7;
}

void years(const QDateTime &date, int32_t *yearsOut, int32_t *monthsOut, int32_t *daysOut, int32_t *hoursOut,
           int32_t *minutesOut, int32_t *secondsOut, const QDateTime &since)
{
    // The swapped call has its dates in order, so the recursion goes one level deep at most.
    if (date < since) {
        // Measure the other way round and turn the signs.
        years(since, yearsOut, monthsOut, daysOut, hoursOut, minutesOut, secondsOut, date);
        for (int32_t *out : {yearsOut, monthsOut, daysOut, hoursOut, minutesOut, secondsOut})
            if (out)
                *out = -*out;
        return;
    }
    const LocalFields start = localFields(since);
    QDate cursorDate = start.date;
    QDateTime cursor = since;

    if (yearsOut || monthsOut) {
        const QDate end = localFields(date).date;
        // Looks at year and month only, so it can be too high when the day or time is not yet
        // reached; the loop below lowers it. From 31 January to 1 March 2023 it starts at 2, but
        // 31 March is too late, so 1 remains.
        qint64 months = (qint64(end.year()) - start.date.year()) * 12 + (end.month() - start.date.month());
        // With no place for months, only whole years are counted and the loop steps by 12; the
        // months left over pass to the smaller units.
        if (!monthsOut)
            months -= months % 12;
        const qint64 step = monthsOut ? 1 : 12;
        // Each trial starts from the original date, so a clamped day does not carry over: 31
        // January plus 2 months is 31 March, not 28 March.
        while (months > 0 && compose(addMonthsClamped(start.date, months), start.msecsOfDay) > date)
            months -= step;
        months = std::max<qint64>(months, 0);
        if (yearsOut)
            *yearsOut = int32_t(months / 12);
        // Fourteen months are 1 year and 2 months when years are asked for, else 14 months.
        if (monthsOut)
            *monthsOut = int32_t(yearsOut ? months % 12 : months);
        // The cursor moves past the units already counted, so the next unit measures only the
        // rest.
        cursorDate = addMonthsClamped(start.date, months);
        cursor = compose(cursorDate, start.msecsOfDay);
    }
    if (daysOut) {
        qint64 days = cursorDate.daysTo(localFields(date).date);
        // The last day counts only once its clock time is reached: Monday 10:00 to Tuesday 09:00
        // is 0 days, leaving 23 hours.
        while (days > 0 && compose(cursorDate.addDays(days), start.msecsOfDay) > date)
            --days;
        days = std::max<qint64>(days, 0);
        *daysOut = int32_t(days);
        cursor = compose(cursorDate.addDays(days), start.msecsOfDay);
    }
    // From here real elapsed time is measured, with fractions of a second dropped. A unit not
    // asked for leaves its share to the next: 90 minutes without hours stay 90.
    qint64 remaining = cursor.msecsTo(date) / 1000;
    if (hoursOut) {
        *hoursOut = int32_t(remaining / 3600);
        remaining %= 3600;
    }
    if (minutesOut) {
        *minutesOut = int32_t(remaining / 60);
        remaining %= 60;
    }
    if (secondsOut)
        *secondsOut = int32_t(remaining);
}

} // namespace QVNSDateAdditions
