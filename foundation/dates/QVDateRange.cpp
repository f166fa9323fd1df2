// Period presets as instants, and the packed date-number ranges.

#include "foundation/dates/QVDateRange.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVLenientNumbers.h"

#include <QStringList>
#include <QtEndian>

using namespace QVNSDateAdditions;

namespace {

// Reads the day and builds the result in the same system time zone, so the calendar day is kept
// whatever zone the date carries; its milliseconds are dropped.
QDateTime dayAt(const QDateTime &date, int hour, int minute, int second)
{
    return dateWithYear(yearOfCommonEra(date), monthOfYear(date), dayOfMonth(date), hour, minute, second);
}

// The month is passed apart from the date, which gives only the year, so that callers can ask for
// January or for the first month of a quarter.
QDateTime firstOfMonth(const QDateTime &date, int month)
{
    return dateWithYear(yearOfCommonEra(date), month, 1, 0, 0, 0);
}

QDateTime firstOfQuarter(const QDateTime &date)
{
    // Integer division finds the quarter's first month: for May, (5 - 1) / 3 is 1, and 1 * 3 + 1
    // is 4, April.
    return firstOfMonth(date, ((monthOfYear(date) - 1) / 3) * 3 + 1);
}

QDateTime startOfWeek(const QDateTime &now, int extraDaysBack)
{
    // Weekday arithmetic from noon, so that no daylight-saving change can move the day.
    const QDateTime noon = dayAt(now, 12, 0, 0);
    // With Sunday as 0, the weekday number is the count of days back to Sunday. On a Wednesday (3)
    // this goes back 3 days, or 10 when extraDaysBack is 7, which is the Sunday of the week
    // before.
    const QDateTime sunday = dateByAddingYears(noon, {.days = -extraDaysBack - dayOfWeek(noon)});
    return dayAt(sunday, 0, 0, 0);
}

// Goes to tomorrow, takes off the time of day and one second more: at 14:30:15 the result is
// 23:59:59 of the same day. The milliseconds of `now` stay in it.
QDateTime endOfToday(const QDateTime &now)
{
    return dateByAddingYears(now, {.days = 1,
                                   .hours = -hourOfDay(now),
                                   .minutes = -minuteOfHour(now),
                                   .seconds = -(secondOfMinute(now) + 1)});
}

} // namespace

void QVDateRangeForPreset(QVDateRangePreset preset, QDateTime *startOut, QDateTime *endOut)
{
    if (preset < 0 || preset > 13)
        return;
    const QDateTime now = QVCurrentDate();
    QDateTime start;
    QDateTime end;
    switch (preset) {
    case QVDateRangePresetToday:
        start = dayAt(now, 0, 0, 0);
        end = dayAt(now, 23, 59, 59);
        break;
    case QVDateRangePresetYesterday: {
        // Calendar arithmetic crosses month and year borders, so 1 January gives 31 December of
        // the year before.
        const QDateTime yesterday = dateByAddingYears(now, {.days = -1});
        start = dayAt(yesterday, 0, 0, 0);
        end = dayAt(yesterday, 23, 59, 59);
        break;
    }
    case QVDateRangePresetLastWeek:
        start = startOfWeek(now, 7);
        // Six days on from Sunday is Saturday. The hours are added on the clock, so the end reads
        // 23:59:59 even in a week with a daylight-saving change.
        end = dateByAddingYears(start, {.days = 6, .hours = 23, .minutes = 59, .seconds = 59});
        break;
    case QVDateRangePresetLastMonth:
        // Year and month both come from the shifted date, so January gives December of the year
        // before. The clamped day does no harm, as only the first of the month is used: 31 March
        // goes by way of the last day of February to 1 February.
        start = firstOfMonth(dateByAddingYears(now, {.months = -1}),
                             monthOfYear(dateByAddingYears(now, {.months = -1})));
        // The month is added before the second is taken off, so the end fits a month of any
        // length: 1 February becomes 1 March, then the last second of February.
        end = dateByAddingYears(start, {.months = 1, .seconds = -1});
        break;
    case QVDateRangePresetLastQuarter:
        // Three months back falls in the quarter before, at the same place in it: 31 May goes to
        // the end of February, whose quarter starts on 1 January.
        start = firstOfQuarter(dateByAddingYears(now, {.months = -3}));
        end = dateByAddingYears(start, {.months = 3, .seconds = -1});
        break;
    case QVDateRangePresetLastYear:
        start = firstOfMonth(dateByAddingYears(now, {.years = -1}), 1);
        end = dateByAddingYears(start, {.years = 1, .seconds = -1});
        break;
    case QVDateRangePresetThisWeek:
        start = startOfWeek(now, 0);
        end = dateByAddingYears(start, {.days = 7, .seconds = -1});
        break;
    case QVDateRangePresetThisMonth:
        start = firstOfMonth(now, monthOfYear(now));
        end = dateByAddingYears(start, {.months = 1, .seconds = -1});
        break;
    case QVDateRangePresetThisQuarter:
        start = firstOfQuarter(now);
        end = dateByAddingYears(start, {.months = 3, .seconds = -1});
        break;
    case QVDateRangePresetThisYear:
        start = firstOfMonth(now, 1);
        end = dateByAddingYears(start, {.years = 1, .seconds = -1});
        break;
    case QVDateRangePresetWeekToDate:
        start = startOfWeek(now, 0);
        end = dayAt(QVCurrentDate(), 0, 0, 0);
        break;
    case QVDateRangePresetMonthToDate:
        start = firstOfMonth(now, monthOfYear(now));
        end = endOfToday(now);
        break;
    case QVDateRangePresetQuarterToDate:
        start = firstOfQuarter(now);
        end = endOfToday(now);
        break;
    case QVDateRangePresetYearToDate:
        start = firstOfMonth(now, 1);
        end = endOfToday(now);
        break;
    }
    if (startOut)
        *startOut = start;
    if (endOut)
        *endOut = end;
}

// Unpacks to start 0 and end 0. It also stands for text or data that cannot be read as a range, so
// callers cannot tell those from a stored zero.
QVDateNumberRange QVDateNumberRangeZero()
{
    return 0;
}

QVDateNumberRange QVMakeDateNumberRange(int32_t start, int32_t end)
{
    // Each half goes through uint32_t before widening. Without that, a negative start would be
    // sign-extended and its one bits would overwrite the end: start -1 with end 0 must pack as
    // 0x00000000ffffffff.
    return QVDateNumberRange((uint64_t(uint32_t(end)) << 32) | uint64_t(uint32_t(start)));
}

int32_t QVDateNumberRangeStart(QVDateNumberRange range)
{
    return int32_t(uint32_t(uint64_t(range) & 0xffffffffULL));
}

int32_t QVDateNumberRangeEnd(QVDateNumberRange range)
{
    // The shift is done unsigned, so no sign bits come in from above; the last cast gives a
    // negative end its sign back.
    return int32_t(uint32_t(uint64_t(range) >> 32));
}

QVDateNumberRange QVDateNumberRangeFromString(const QString &text)
{
    // Exactly one comma is needed: "20240101,20240131" gives a range, while a single number or
    // three parts give the zero range. The order of start and end is not checked here.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return QVDateNumberRangeZero();
    return QVMakeDateNumberRange(QVLenientIntValue(parts.at(0)), QVLenientIntValue(parts.at(1)));
}

QString QVStringFromDateNumberRange(QVDateNumberRange range)
{
    return QStringLiteral("%1,%2").arg(QVDateNumberRangeStart(range)).arg(QVDateNumberRangeEnd(range));
}

// Both ends belong to a range, so 20240101-20240131 and 20240131-20240229 intersect in their one
// shared day.
bool QVDateNumberRangesIntersect(QVDateNumberRange a, QVDateNumberRange b)
{
    return QVDateNumberRangeStart(a) <= QVDateNumberRangeEnd(b) &&
           QVDateNumberRangeEnd(a) >= QVDateNumberRangeStart(b);
}

QVDateNumberRange QVDateNumberRangeIntersection(QVDateNumberRange a, QVDateNumberRange b)
{
    const int32_t end = std::min(QVDateNumberRangeEnd(a), QVDateNumberRangeEnd(b));
    if (QVDateNumberRangeStart(a) <= QVDateNumberRangeStart(b))
        return QVMakeDateNumberRange(QVDateNumberRangeStart(b), end);
    if (QVDateNumberRangeStart(a) >= QVDateNumberRangeEnd(b))
        return QVMakeDateNumberRange(-1, 0);
    return QVMakeDateNumberRange(QVDateNumberRangeStart(a), end);
}

// Plain integer comparison is enough, because year, month and day stand in falling weight:
// 20231231 is less than 20240101.
bool QVDateNumberRangeContainsDateNumber(QVDateNumberRange range, int32_t dateNumber)
{
    return QVDateNumberRangeStart(range) <= dateNumber && dateNumber <= QVDateNumberRangeEnd(range);
}

bool QVEqualDateNumberRanges(QVDateNumberRange a, QVDateNumberRange b)
{
    return a == b;
}

// Orders by start, then by end. Comparing the packed values directly would order by end first,
// since the end fills the high bits.
int QVCompareDateNumberRanges(QVDateNumberRange a, QVDateNumberRange b)
{
    const auto compare = [](int32_t x, int32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = compare(QVDateNumberRangeStart(a), QVDateNumberRangeStart(b)))
        return c;
    return compare(QVDateNumberRangeEnd(a), QVDateNumberRangeEnd(b));
}

namespace QVDateRange {

// The byte order is fixed, so the data reads the same on any processor: start 1 and end 2 give 01
// 00 00 00 02 00 00 00. All eight bytes are written, so the buffer needs no clearing first.
QByteArray dataWithDateNumberRange(QVDateNumberRange range)
{
    QByteArray data(8, Qt::Uninitialized);
    qToLittleEndian<int64_t>(range, data.data());
    return data;
}

QVDateNumberRange asDateNumberRange(const QByteArray &data)
{
    if (data.size() < 8)
        return QVDateNumberRangeZero();
    // Only the first eight bytes are read; longer data is accepted and the rest ignored.
    return qFromLittleEndian<int64_t>(data.constData());
}

} // namespace QVDateRange
