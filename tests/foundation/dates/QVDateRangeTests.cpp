// Period presets on fixed days, and the packed date-number ranges.

#include "foundation/dates/QVDateRange.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

// Builds a time in the zone given by QVSystemTimeZone(), so expected values are local days
// wherever the tests run. Left out, the time of day is midnight.
QDateTime rangeLocalTime(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QVSystemTimeZone());
}

// The current time to pretend, the preset number, and the first and last moment expected for it.
struct PresetCase
{
    const char *name;
    QDateTime now;
    int preset;
    QDateTime start;
    QDateTime end;
};

} // namespace

TEST(QVDateRangeForPreset, Periods)
{
    const QDateTime wednesday = rangeLocalTime(2024, 1, 17, 15, 30, 10);
    const QDateTime sunday = rangeLocalTime(2024, 1, 14, 8, 0, 0);
    const QDateTime march31 = rangeLocalTime(2024, 3, 31, 10, 0, 0);
    const QDateTime newYear = rangeLocalTime(2024, 1, 1, 10, 0, 0);
    // Weeks run from Sunday to Saturday: 17 January 2024 is a Wednesday, so its week is 14 to 20
    // January and the one before is 7 to 13. A Sunday opens its own week. The month before 31
    // March has no day 31, yet must come out as 1 to 29 February. Week to date is the odd one out:
    // it ends at the midnight that begins today, while the other to-date presets end at 23:59:59.
    const PresetCase cases[] = {
        {"today", wednesday, 0, rangeLocalTime(2024, 1, 17), rangeLocalTime(2024, 1, 17, 23, 59, 59)},
        {"yesterday on 1 January", newYear, 1, rangeLocalTime(2023, 12, 31),
         rangeLocalTime(2023, 12, 31, 23, 59, 59)},
        {"last week", wednesday, 2, rangeLocalTime(2024, 1, 7), rangeLocalTime(2024, 1, 13, 23, 59, 59)},
        {"this week", wednesday, 6, rangeLocalTime(2024, 1, 14), rangeLocalTime(2024, 1, 20, 23, 59, 59)},
        {"this week on Sunday", sunday, 6, rangeLocalTime(2024, 1, 14),
         rangeLocalTime(2024, 1, 20, 23, 59, 59)},
        {"last week on Sunday", sunday, 2, rangeLocalTime(2024, 1, 7),
         rangeLocalTime(2024, 1, 13, 23, 59, 59)},
        {"week to date", wednesday, 10, rangeLocalTime(2024, 1, 14), rangeLocalTime(2024, 1, 17)},
        {"last month on 31 March", march31, 3, rangeLocalTime(2024, 2, 1),
         rangeLocalTime(2024, 2, 29, 23, 59, 59)},
        {"last quarter on 31 March", march31, 4, rangeLocalTime(2023, 10, 1),
         rangeLocalTime(2023, 12, 31, 23, 59, 59)},
        {"this quarter on 31 March", march31, 8, rangeLocalTime(2024, 1, 1),
         rangeLocalTime(2024, 3, 31, 23, 59, 59)},
        {"last year on 1 January", newYear, 5, rangeLocalTime(2023, 1, 1),
         rangeLocalTime(2023, 12, 31, 23, 59, 59)},
        {"this month", wednesday, 7, rangeLocalTime(2024, 1, 1), rangeLocalTime(2024, 1, 31, 23, 59, 59)},
        {"this year", wednesday, 9, rangeLocalTime(2024, 1, 1), rangeLocalTime(2024, 12, 31, 23, 59, 59)},
        {"month to date", wednesday, 11, rangeLocalTime(2024, 1, 1), rangeLocalTime(2024, 1, 17, 23, 59, 59)},
        {"quarter to date", march31, 12, rangeLocalTime(2024, 1, 1), rangeLocalTime(2024, 3, 31, 23, 59, 59)},
        {"year to date", wednesday, 13, rangeLocalTime(2024, 1, 1), rangeLocalTime(2024, 1, 17, 23, 59, 59)},
        // The week of the spring daylight-saving change still ends on Saturday 23:59:59.
        {"week with DST change", rangeLocalTime(2024, 3, 13, 12), 6, rangeLocalTime(2024, 3, 10),
         rangeLocalTime(2024, 3, 16, 23, 59, 59)},
    };
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock must be set before the preset is evaluated, because the period is worked out
        // from the current time.
        TestClock clock(c.now);
        QDateTime start, end, endOnly;
        QVDateRangeForPreset(c.preset, &start, &end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        // Either output may be null when a caller wants only one of them, and leaving out the
        // start must not change the end.
        QVDateRangeForPreset(c.preset, nullptr, &endOnly);
        EXPECT_EQ(endOnly, end);
    }
}

TEST(QVDateRangeForPreset, ToDatePresetsEndToday)
{
    // An odd time with milliseconds shows that only the day matters. Preset 10 ends at midnight
    // and the others at the end of the day, but each falls on 9 May, which as year, month and day
    // digits is 20240509.
    TestClock clock(rangeLocalTime(2024, 5, 9, 13, 14, 15).addMSecs(250));
    for (int preset : {10, 11, 12, 13}) {
        QDateTime end;
        QVDateRangeForPreset(preset, nullptr, &end);
        EXPECT_EQ(QVNSDateAdditions::dateNumber(end), 20240509) << preset;
    }
}

TEST(QVDateRangeForPreset, UnknownPresetStoresNothing)
{
    // -1 and 14 lie just outside the valid presets 0 to 13. The marker stands in both outputs
    // beforehand, so any write to them would show.
    const QDateTime marker = rangeLocalTime(1999, 1, 1);
    for (int preset : {-1, 14}) {
        QDateTime start = marker, end = marker;
        QVDateRangeForPreset(preset, &start, &end);
        EXPECT_EQ(start, marker);
        EXPECT_EQ(end, marker);
    }
}

TEST(QVDateNumberRange, PackingAndSetOperations)
{
    const QVDateNumberRange a = QVMakeDateNumberRange(20240101, 20240131);
    const QVDateNumberRange b = QVMakeDateNumberRange(20240115, 20240215);
    EXPECT_EQ(QVDateNumberRangeStart(a), 20240101);
    EXPECT_EQ(QVDateNumberRangeEnd(a), 20240131);
    EXPECT_EQ(QVStringFromDateNumberRange(a), QStringLiteral("20240101,20240131"));
    EXPECT_EQ(QVDateNumberRangeFromString(QStringLiteral("20240101,20240131")), a);
    // The text must have exactly two parts; three give the zero range instead of using the first
    // two.
    EXPECT_EQ(QVDateNumberRangeFromString(QStringLiteral("1,2,3")), QVDateNumberRangeZero());
    // Each part is read leniently: its leading number, trailing text ignored.
    EXPECT_EQ(QVDateNumberRangeFromString(QStringLiteral(" 20240101x, 20240131 days")), a);
    EXPECT_TRUE(QVDateNumberRangesIntersect(a, b));
    // The overlap takes the later start and the earlier end: 20240115 from b and 20240131 from a.
    EXPECT_EQ(QVDateNumberRangeIntersection(a, b), QVMakeDateNumberRange(20240115, 20240131));
    // March begins after b ends on 20240215, so there is no overlap. The answer is then the pair
    // -1 and 0, which differs from the zero range returned for unreadable input.
    EXPECT_EQ(QVDateNumberRangeIntersection(QVMakeDateNumberRange(20240301, 20240331), b),
              QVMakeDateNumberRange(-1, 0));
    // The end day belongs to the range, so 31 January is inside and 1 February is not.
    EXPECT_TRUE(QVDateNumberRangeContainsDateNumber(a, 20240131));
    EXPECT_FALSE(QVDateNumberRangeContainsDateNumber(a, 20240201));
    EXPECT_EQ(QVCompareDateNumberRanges(a, b), -1);
    EXPECT_EQ(QVDateRange::asDateNumberRange(QVDateRange::dataWithDateNumberRange(a)), a);
    // Four bytes are too few for a packed range, so the data is rejected as a whole and gives the
    // zero range.
    EXPECT_EQ(QVDateRange::asDateNumberRange(QByteArray(4, '\1')), QVDateNumberRangeZero());
    // The start sits in the low 32 bits in two's complement, so -5 reads there as 0xfffffffb. The
    // mask cuts off the upper half, leaving only the start to compare.
    EXPECT_EQ(QVMakeDateNumberRange(-5, 7) & 0xffffffff, 0xfffffffbLL);
}
