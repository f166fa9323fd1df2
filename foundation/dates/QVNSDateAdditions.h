// Date numbers (year × 10000 + month × 100 + day) and calendar arithmetic on instants, in the
// Gregorian calendar and the system time zone as it was when first used. Safe on any thread.
#pragma once

#include "platform/QVSystemTimeZone.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>

// Days in a month; February and any month outside 1-12 give 29 in a leap year, else 28.
int32_t QVDaysInMonth(int32_t month, int32_t year);

// An amount of each calendar unit, written with designated initializers ({.months = -1}); the units
// left out add nothing.
struct QVCalendarOffset
{
    int32_t years = 0;
    int32_t months = 0;
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
};

namespace QVNSDateAdditions {

// Seconds since the system started (monotonic clock, millisecond resolution).
double timeIntervalSinceSystemStartup();
QDateTime dateWithDateNumber(int32_t dateNumber);
// A null `timeZone` means the system time zone.
QDateTime dateWithYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       const QTimeZone *timeZone = nullptr);
bool isLeapYear(int32_t year);
bool isLeapYear(const QDateTime &date);
QDateTime date2();

// Adds all six amounts at once; months clamp to the month's last day (31 January + 1 month is the
// last day of February), the time of day is added on the clock.
QDateTime dateByAddingYears(const QDateTime &date, const QVCalendarOffset &offset);
int32_t dateNumber(const QDateTime &date);
// Formats with an ICU date pattern in the user's locale.
QString descriptionWithFormat(const QDateTime &date, const QString &pattern);

int32_t yearOfCommonEra(const QDateTime &date);
int32_t monthOfYear(const QDateTime &date);
int32_t dayOfMonth(const QDateTime &date);
// 0 = Sunday ... 6 = Saturday.
int32_t dayOfWeek(const QDateTime &date);
int32_t dayOfQuarter(const QDateTime &date);
int32_t hourOfDay(const QDateTime &date);
int32_t minuteOfHour(const QDateTime &date);
int32_t secondOfMinute(const QDateTime &date);
int32_t daysInMonth(const QDateTime &date);
int32_t daysInQuarter(const QDateTime &date);
int32_t quarterOfYear(const QDateTime &date);
int32_t weekOfQuarter(const QDateTime &date);

// The calendar difference from `since` to `date` in the units whose pointers are given (others may
// be null); the largest unit takes all it can. A later `date` gives positive values.
void years(const QDateTime &date, int32_t *years, int32_t *months, int32_t *days, int32_t *hours,
           int32_t *minutes, int32_t *seconds, const QDateTime &since);

} // namespace QVNSDateAdditions
