// Stored numbers to integers and dates: NaN, infinities and values past the target's range give
// nothing (or the field's default, logged once), and every value that fits converts as a cast would.

#include "foundation/numbers/QVCheckedNumbers.h"

#include "foundation/dates/QVClock.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(QVCheckedNumbers, DoublesFitTheTargetOrGiveNothing)
{
    struct Row
    {
        double in;
        std::optional<int64_t> asInt64;
        std::optional<int32_t> asInt32;
    };
    // Fractions are cut before the range is judged, so 2147483647.9 still fits 32 bits. The
    // largest int64, 2^63 - 1, has no double of its own and rounds to 2^63, which is already too
    // large; a check against that rounded limit must exclude it. 9223372036854774784 is the
    // nearest double below, 1024 less.
    const Row rows[] = {
        {notANumber, {}, {}},
        {infinity, {}, {}},
        {-infinity, {}, {}},
        {1e300, {}, {}},
        {-1e300, {}, {}},
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {-0.5, 0, 0},
        // The ends of each range, and the first value past them.
        {9223372036854775808.0, {}, {}},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min(), {}},
        {9223372036854774784.0, 9223372036854774784LL, {}},
        {2147483647.9, 2147483647, 2147483647},
        {2147483648.0, 2147483648LL, {}},
        {-2147483648.9, -2147483648LL, std::numeric_limits<int32_t>::min()},
        {-2147483649.0, -2147483649LL, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(QVCheckedIntegerFromDouble<int64_t>(row.in), row.asInt64);
        EXPECT_EQ(QVCheckedIntegerFromDouble<int32_t>(row.in), row.asInt32);
    }
    // The same cut holds for unsigned targets: -0.9 becomes 0 and fits, while -1 has no unsigned
    // value.
    EXPECT_EQ(QVCheckedIntegerFromDouble<uint32_t>(-1.0), std::nullopt);
    EXPECT_EQ(QVCheckedIntegerFromDouble<uint32_t>(-0.9), 0u);
}

TEST(QVCheckedNumbers, PropertyListValuesGiveTheirNumberOrTheDefaultWithOneLogLine)
{
    struct Row
    {
        const char *name;
        QVariant in;
        int32_t out;
        bool logged;
    };
    // An absent value takes the default 99 silently, while one that is present but unusable is
    // logged too. The row past 32 bits is 2^40 + 5: a plain cast would keep the low bits and give
    // a believable 5.
    const Row rows[] = {
        {"integer", QVariant(qint64(-42)), -42, false},
        {"real", QVariant(12.75), 12, false},
        {"boolean", QVariant(true), 1, false},
        {"text", QVariant(QStringLiteral("17")), 17, false},
        {"absent", QVariant(), 99, false},
        {"NaN", QVariant(notANumber), 99, true},
        {"infinity", QVariant(-infinity), 99, true},
        {"huge real", QVariant(1e300), 99, true},
        {"past 32 bits", QVariant(qint64(1) << 40 | 5), 99, true},
        {"huge unsigned", QVariant(std::numeric_limits<quint64>::max()), 99, true},
        {"not a number", QVariant(QStringLiteral("seven")), 99, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One capture for each row, so that lines from earlier rows are not counted.
        TestLogCapture log;
        EXPECT_EQ(QVIntegerFromNumber<int32_t>(row.in, 99, "check number"), row.out);
        EXPECT_EQ(log.lines().size(), row.logged ? 1 : 0);
        // A failed EXPECT does not stop the test, so the list is checked again before first(),
        // which needs at least one line.
        if (row.logged && !log.lines().isEmpty())
            EXPECT_TRUE(log.lines().first().contains(QStringLiteral("check number")))
                << log.lines().first().toStdString();
    }
    // Both calls share this capture: the NaN logs its one line and 3.5 adds none.
    TestLogCapture log;
    EXPECT_EQ(QVIntegerFromDouble<int64_t>(notANumber, -1, "row"), -1);
    EXPECT_EQ(QVIntegerFromDouble<int64_t>(3.5, -1, "row"), 3);
    EXPECT_EQ(log.lines().size(), 1);
}

// Stored intervals become dates from the year 1 to 9999; anything else is no date.
TEST(QVCheckedNumbers, IntervalsOutsideTheYearsOneToNineThousandNineHundredNinetyNineAreNoDate)
{
    // The bounds are seconds from 1 January 2001, 00:00 UTC: 730485 days back and 2921574 days
    // ahead, at 86400 seconds a day. The first bound is itself a date, the second is not.
    const double firstDay = -63113904000.0;    // 1 January of the year 1, 00:00 UTC
    const double pastLastDay = 252423993600.0; // 1 January 10000, 00:00 UTC
    // In milliseconds 9.3e15 seconds is 9.3e18, past the largest int64 of about 9.22e18, so the
    // range has to be checked before that conversion.
    for (const double seconds :
         {notANumber, infinity, -infinity, 1e300, -1e300, 9.3e15, firstDay - 0.001, pastLastDay}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(QVCheckedDateWithTimeIntervalSinceReferenceDate(seconds), std::nullopt);
        // The capture starts after the checked call, so the line counted belongs to the second
        // function, which answers with an invalid date where the checked one gives nothing.
        TestLogCapture log;
        EXPECT_FALSE(QVDateWithTimeIntervalSinceReferenceDate(seconds).isValid());
        EXPECT_EQ(log.lines().size(), 1);
    }
    EXPECT_EQ(QVCheckedDateWithTimeIntervalSinceReferenceDate(firstDay),
              QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(QVCheckedDateWithTimeIntervalSinceReferenceDate(pastLastDay - 0.001),
              QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    // To the millisecond, halves away from zero, as the stored dates were always read.
    EXPECT_EQ(QVDateWithTimeIntervalSinceReferenceDate(0.0625),
              QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 63), Qt::UTC));
    // 0.0625 is exact in binary, so 62.5 ms is a true half. It becomes 63 ms, and counted back
    // from midnight that leaves 937 ms in the last second of the day before.
    EXPECT_EQ(QVDateWithTimeIntervalSinceReferenceDate(-0.0625),
              QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 937), Qt::UTC));
}
