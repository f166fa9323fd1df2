// Byte counts, clocks, durations in words and rounding to a multiple, at the boundaries where their
// units and forms change.

#include "foundation/text/ZARNDisplayStrings.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ZARNDisplayStrings, ByteCountsTakeTheLargestUnitTheyReach)
{
    // Units step at powers of 1024, and the unit is settled by the count before rounding: 1048575
    // / 1024 is 1023.999, which one decimal shows as 1024.0KB and not as 1.0MB. Gigabytes are the
    // last unit, so the largest count, about 2^64 / 2^30, becomes 17179869184.0GB.
    const struct
    {
        const char *name;
        uint64_t count;
        const char *text;
    } cases[] = {
        {"none", 0, "0 bytes"},
        {"below a kilobyte", 1023, "1023 bytes"},
        {"a kilobyte", 1024, "1.0KB"},
        {"a kilobyte and a half", 1536, "1.5KB"},
        {"below a megabyte", 1048575, "1024.0KB"},
        {"a megabyte", 1048576, "1.0MB"},
        {"below a gigabyte", 1073741823, "1024.0MB"},
        {"a gigabyte", 1073741824, "1.0GB"},
        {"the largest count", std::numeric_limits<uint64_t>::max(), "17179869184.0GB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZARNStringFromByteCount(c.count), QString::fromLatin1(c.text));
    }
}

TEST(ZARNDisplayStrings, ClocksRoundTheSecondsAndNeverWrapTheHours)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // 3725.4 is 3600 + 120 + 5.4, so 01:02:05, while 59.5 rounds to 60 and carries into the
    // minutes. Values too large stop at 2147483647 seconds, the largest signed 32-bit number:
    // 596523 hours leave 847 seconds, which are 14 minutes and 7 seconds.
    const struct
    {
        const char *name;
        double seconds;
        const char *text;
    } cases[] = {
        {"more than a day", 90000, "25:00:00"},
        {"a fraction below a half", 3725.4, "01:02:05"},
        {"a half rounds up", 59.5, "00:01:00"},
        {"zero", 0, "00:00:00"},
        {"not a number counts as zero", kNaN, "00:00:00"},
        {"too large saturates", 1e300, "596523:14:07"},
        {"infinitely large saturates", std::numeric_limits<double>::infinity(), "596523:14:07"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZARNClockStringFromSeconds(c.seconds), QString::fromLatin1(c.text));
    }
}

TEST(ZARNDisplayStrings, DurationsInWordsShowNoSecondsFromADayUp)
{
    // Parts that are zero are left out, and a part of one takes the singular. 200000 is 2 days
    // (172800) and 27200 seconds, that is 7 hours, 33 minutes and 20 seconds; the 20 are dropped
    // because there is a day. Zero, negative values and NaN share the dashes.
    const struct
    {
        const char *name;
        double seconds;
        const char *text;
    } cases[] = {
        {"seconds", 59, "59 seconds"},
        {"one minute one second", 61, "1 minute, 1 second"},
        {"one of each below a day", 3661, "1 hour, 1 minute, 1 second"},
        {"whole hours", 7200, "2 hours"},
        {"the last second of a day", 86399, "23 hours, 59 minutes, 59 seconds"},
        {"a day", 86400, "1 day"},
        {"a day and an hour, a minute and a second", 86400 + 3661, "1 day, 1 hour, 1 minute"},
        {"two days", 172800, "2 days"},
        {"days, hours and minutes", 200000, "2 days, 7 hours, 33 minutes"},
        {"a day and seconds only", 86400 + 30, "1 day"},
        {"zero", 0, "--:--:--:--"},
        {"negative", -5, "--:--:--:--"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "--:--:--:--"},
        {"too large saturates", 1e300, "24855 days, 3 hours, 14 minutes"},
        {"too small saturates", -1e300, "--:--:--:--"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZARNDurationStringFromSeconds(c.seconds), QString::fromLatin1(c.text));
    }
}

TEST(ZARNDisplayStrings, RoundingToAMultipleMovesNegativeValuesTowardZero)
{
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
    // The rows fit cutting toward zero and then adding n once the remainder reaches n / 2: 15
    // leaves 5 and goes to 20, -16 leaves -6 and stays at -10, and 7 by 5 leaves 2, the integer
    // half of 5, and goes to 10. For n = 0, and for kSmallest with n = -1, a plain division would
    // be undefined. The multiple above kLargest does not fit, so the one below, 7 less, is the
    // answer.
    const struct
    {
        const char *name;
        int64_t value;
        int64_t n;
        int64_t rounded;
    } cases[] = {
        {"below the half", 14, 10, 10},
        {"the half rounds up", 15, 10, 20},
        {"negative toward zero", -14, 10, -10},
        {"negative past the half toward zero", -16, 10, -10},
        {"a multiple stays", 20, 10, 20},
        {"zero", 0, 10, 0},
        {"an odd n halves down", 7, 5, 10},
        {"no multiple answers the value", 17, 0, 17},
        {"a step of minus one answers the value", kSmallest, -1, kSmallest},
        {"past the largest multiple stays below", kLargest, 10, kLargest - 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZARNRoundToNearestMultiple(c.value, c.n), c.rounded);
    }
}
