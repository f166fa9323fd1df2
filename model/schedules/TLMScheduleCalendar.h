// Civil-day arithmetic for the occurrence engine: date numbers, day counts and month indexes of the
// Gregorian calendar, with no time of day and no time zone, so that no change of the clock can move
// an occurrence. Day counts are days since 1 January 1970 (a Thursday); a month index is
// year × 12 + month − 1.
#pragma once

#include "foundation/dates/QVNSDateAdditions.h"

#include <cstdint>

namespace TLMScheduleCalendar {

inline constexpr int64_t kNoJulianDay = INT64_MIN;
inline constexpr int32_t kLastDateNumber = 99991231;

inline int64_t floorDivide(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1 January 1970 of a valid civil day.
inline int64_t dayOfCivil(int32_t year, int32_t month, int32_t day)
{
    const int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
    const int64_t era = floorDivide(y, 400);
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The day count of a date number; kNoJulianDay for a number that names no day.
inline int64_t julianDayOfDateNumber(int32_t date)
{
    const int32_t year = date / 10000;
    const int32_t month = date / 100 % 100;
    const int32_t day = date % 100;
    if (date <= 0 || month < 1 || month > 12 || day < 1 || day > QVDaysInMonth(month, year))
        return kNoJulianDay;
    return dayOfCivil(year, month, day);
}

inline int32_t dateNumberOfJulianDay(int64_t days)
{
    const int64_t z = days + 719468;
    const int64_t era = floorDivide(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int32_t day = int32_t(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int32_t month = int32_t(mp < 10 ? mp + 3 : mp - 9);
    const int32_t year = int32_t(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return year * 10000 + month * 100 + day;
}

// 0 Sunday to 6 Saturday.
inline int32_t weekdayOfJulianDay(int64_t days)
{
    return int32_t(days + 4 - floorDivide(days + 4, 7) * 7);
}

inline int32_t monthIndexOfDateNumber(int32_t date)
{
    return date / 10000 * 12 + date / 100 % 100 - 1;
}
inline int32_t yearOfMonthIndex(int32_t monthIndex)
{
    return monthIndex / 12;
}
inline int32_t monthOfMonthIndex(int32_t monthIndex)
{
    return monthIndex % 12 + 1;
}
// The day count of the month's first day.
inline int64_t julianDayOfMonthIndex(int32_t monthIndex)
{
    return dayOfCivil(yearOfMonthIndex(monthIndex), monthOfMonthIndex(monthIndex), 1);
}
// The date number of the month's last day.
inline int32_t lastDayOfMonthIndex(int32_t monthIndex)
{
    const int32_t year = yearOfMonthIndex(monthIndex);
    const int32_t month = monthOfMonthIndex(monthIndex);
    return year * 10000 + month * 100 + QVDaysInMonth(month, year);
}

} // namespace TLMScheduleCalendar
