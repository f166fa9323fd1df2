// Date numbers, calendar components, additions and differences in New York time.

#include "foundation/dates/QVNSDateAdditions.h"

#include <gtest/gtest.h>

using namespace QVNSDateAdditions;

namespace {

// The time defaults to midnight, so a call with three arguments means the start of that local day.
// QDateTime compares instants, so the expected values hold whatever zone form a result carries.
QDateTime additionsLocalTime(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QVSystemTimeZone());
}

} // namespace

TEST(QVDateNumbers, RoundTripThroughInstants)
{
    // The number is the local date's digits, year * 10000 + month * 100 + day, so the first and
    // the last second of a day give the same one.
    EXPECT_EQ(dateNumber(additionsLocalTime(2020, 8, 1, 0, 0, 0)), 20200801);
    EXPECT_EQ(dateNumber(additionsLocalTime(2020, 8, 1, 23, 59, 59)), 20200801);
    EXPECT_EQ(dateWithDateNumber(20200801), additionsLocalTime(2020, 8, 1));
    EXPECT_EQ(date2(), additionsLocalTime(2020, 8, 1));
    // The system zone is New York: a UTC instant late in the evening is still the previous local day.
    EXPECT_EQ(dateNumber(QDateTime(QDate(2020, 8, 2), QTime(2, 0), Qt::UTC)), 20200801);
}

TEST(QVDateNumbers, MonthLengthsAndLeapYears)
{
    struct Row
    {
        int month, year, days;
    };
    // Century years are leap years only when 400 divides them: 2000 has a February of 29 days,
    // 1900 and 2100 one of 28. The months 0 and 13 are out of range and answer with the length of
    // February in the given year.
    const Row rows[] = {{2, 2000, 29},  {2, 2024, 29}, {2, 1900, 28}, {2, 2100, 28}, {2, 2023, 28},
                        {12, 2023, 31}, {4, 2023, 30}, {0, 2024, 29}, {13, 2023, 28}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.month << "/" << row.year);
        EXPECT_EQ(QVDaysInMonth(row.month, row.year), row.days);
    }
    // The first quarter has 31 + 29 + 31 = 91 days in a leap year and 90 otherwise; the last has
    // 31 + 30 + 31 = 92.
    EXPECT_EQ(daysInQuarter(additionsLocalTime(2024, 2, 10)), 91);
    EXPECT_EQ(daysInQuarter(additionsLocalTime(2023, 2, 10)), 90);
    EXPECT_EQ(daysInQuarter(additionsLocalTime(2100, 2, 10)), 90);
    EXPECT_EQ(daysInQuarter(additionsLocalTime(2023, 11, 10)), 92);
}

TEST(QVDateNumbers, Components)
{
    EXPECT_EQ(dayOfWeek(additionsLocalTime(2024, 1, 14)), 0); // Sunday
    EXPECT_EQ(dayOfWeek(additionsLocalTime(2024, 1, 20)), 6); // Saturday
    // Days of a quarter count from 1, while weeks and quarters count from 0. 30 June is day 30 +
    // 31 + 30 = 91, and its week is 12, as (91 - 1) / 7 gives.
    EXPECT_EQ(dayOfQuarter(additionsLocalTime(2023, 4, 1)), 1);
    EXPECT_EQ(dayOfQuarter(additionsLocalTime(2023, 6, 30)), 91);
    EXPECT_EQ(dayOfQuarter(additionsLocalTime(2024, 3, 1)), 31 + 29 + 1);
    EXPECT_EQ(weekOfQuarter(additionsLocalTime(2023, 4, 1)), 0);
    EXPECT_EQ(weekOfQuarter(additionsLocalTime(2023, 6, 30)), 12);
    EXPECT_EQ(quarterOfYear(additionsLocalTime(2023, 12, 31)), 3);
    const QDateTime t = additionsLocalTime(2023, 5, 6, 7, 8, 9);
    EXPECT_EQ(hourOfDay(t), 7);
    EXPECT_EQ(minuteOfHour(t), 8);
    EXPECT_EQ(secondOfMinute(t), 9);
}

TEST(QVDateNumbers, CalendarAddition)
{
    // February has no 31st, so the day is cut to the 28th while the clock time stays.
    EXPECT_EQ(dateByAddingYears(additionsLocalTime(2023, 1, 31, 10), {.months = 1}),
              additionsLocalTime(2023, 2, 28, 10));
    // Years and months are added together before the day is cut to fit. Adding the year alone
    // first would give 28 February 2025 and then 28 March.
    EXPECT_EQ(dateByAddingYears(additionsLocalTime(2024, 2, 29), {.years = 1, .months = 1}),
              additionsLocalTime(2025, 3, 29));
    EXPECT_EQ(dateByAddingYears(additionsLocalTime(2024, 2, 1), {.months = 1, .seconds = -1}),
              additionsLocalTime(2024, 2, 29, 23, 59, 59));
    // Across the spring daylight-saving change the clock time is kept.
    EXPECT_EQ(dateByAddingYears(additionsLocalTime(2024, 3, 9, 12), {.days = 1}),
              additionsLocalTime(2024, 3, 10, 12));
    // This day has only 23 hours, so the days must be added before the hours. The other way round,
    // 23:59:59 of elapsed time would already reach 00:59:59 on 11 March, and the result would fall
    // on 17 March.
    EXPECT_EQ(dateByAddingYears(additionsLocalTime(2024, 3, 10),
                                {.days = 6, .hours = 23, .minutes = 59, .seconds = 59}),
              additionsLocalTime(2024, 3, 16, 23, 59, 59));
}

TEST(QVDateNumbers, DifferenceInRequestedUnitsOnly)
{
    int32_t months = -1, days = -1, years = 99, hours = 77;
    // The result is the first date minus the last argument. Two months from 15 January reach 15
    // March, which leaves 5 days.
    QVNSDateAdditions::years(additionsLocalTime(2023, 3, 20), nullptr, &months, &days, nullptr, nullptr,
                             nullptr, additionsLocalTime(2023, 1, 15));
    EXPECT_EQ(months, 2);
    EXPECT_EQ(days, 5);

    days = -1;
    // Without months to take them up, all the days are counted: 16 in January, 28 in February and
    // 20 in March.
    QVNSDateAdditions::years(additionsLocalTime(2023, 3, 20), nullptr, nullptr, &days, nullptr, nullptr,
                             nullptr, additionsLocalTime(2023, 1, 15));
    EXPECT_EQ(days, 64);
    EXPECT_EQ(years, 99);
    EXPECT_EQ(hours, 77);

    // An earlier first date gives negative units. The 5 days beyond a year and two months are
    // dropped, as days are not asked for.
    QVNSDateAdditions::years(additionsLocalTime(2023, 1, 15), &years, &months, nullptr, nullptr, nullptr,
                             nullptr, additionsLocalTime(2024, 3, 20));
    EXPECT_EQ(years, -1);
    EXPECT_EQ(months, -2);

    int32_t h = 0, m = 0, s = 0;
    QVNSDateAdditions::years(additionsLocalTime(2023, 1, 1, 1, 2, 5), nullptr, nullptr, nullptr, &h, &m, &s,
                             additionsLocalTime(2023, 1, 1));
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
}

TEST(QVDateNumbers, DescriptionWithIcuPattern)
{
    EXPECT_EQ(
        descriptionWithFormat(additionsLocalTime(2024, 1, 17, 9, 5), QStringLiteral("yyyy-MM-dd HH:mm EEE")),
        QStringLiteral("2024-01-17 09:05 Wed"));
}
