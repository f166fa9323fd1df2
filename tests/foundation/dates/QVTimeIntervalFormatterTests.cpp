// Durations as positional components and back.

#include "foundation/dates/QVTimeIntervalFormatter.h"

#include <gtest/gtest.h>

namespace {

// The range names the smallest and the largest component written: 0 is seconds, 1 minutes, 2
// hours, 3 days and 4 weeks.
struct WriteCase
{
    const char *name;
    int32_t minimum;
    int32_t maximum;
    bool milliseconds;
    QVariant value;
    QString text;
};

class TimeIntervalWriting : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(TimeIntervalWriting, GivesComponents)
{
    QVTimeIntervalFormatter formatter(GetParam().minimum, GetParam().maximum);
    formatter.setShowsMilliseconds(GetParam().milliseconds);
    EXPECT_EQ(formatter.stringForObjectValue(GetParam().value), GetParam().text);
}

// 3725 is 3600 + 2 * 60 + 5, hence "1:02:05"; components after the first are padded to two digits.
// The largest component takes whatever is left, so 50 hours stay "50" when days are out of range.
// Values above 4294967295 are cut to it, and a string, even one of digits, is written as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeIntervalWriting,
    ::testing::Values(WriteCase{"HoursToSeconds", 0, 2, false, 3725, "1:02:05"},
                      WriteCase{"WithMilliseconds", 0, 2, true, 3725.25, "1:02:05.250"},
                      WriteCase{"HoursOnly", 2, 2, false, 7200, "2"},
                      WriteCase{"SecondsOnlyWithMilliseconds", 0, 0, true, 5.5, "5.500"},
                      WriteCase{"LargestNotReduced", 1, 2, false, 50 * 3600, "50:00"},
                      WriteCase{"WeeksToSeconds", 0, 4, false, 86400 + 3600 + 61, "0:01:01:01:01"},
                      WriteCase{"ClampedToRange", 0, 0, false, 5000000000.0, "4294967295"},
                      WriteCase{"NotANumber", 0, 2, false, QVariant("3725"), "0"},
                      WriteCase{"Nothing", 0, 2, false, QVariant(), "0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TimeIntervalReading, PartsCountFromTheSmallestComponent)
{
    QVTimeIntervalFormatter formatter(0, 2);
    QVariant value;
    ASSERT_TRUE(formatter.getObjectValue(&value, "1:02:05", nullptr));
    EXPECT_EQ(value.toDouble(), 3725);
    // Without milliseconds the fraction is read but dropped, not rounded: .75 does not make 3726.
    ASSERT_TRUE(formatter.getObjectValue(&value, "1:02:05.75", nullptr));
    EXPECT_EQ(value.toDouble(), 3725);
    EXPECT_FALSE(formatter.getObjectValue(&value, QString(), nullptr));

    QVTimeIntervalFormatter minutes(1, 2);
    // A lone part belongs to the smallest component, here minutes, and may exceed 59: 90 * 60 =
    // 5400.
    ASSERT_TRUE(minutes.getObjectValue(&value, "90", nullptr));
    EXPECT_EQ(value.toDouble(), 5400);

    QVTimeIntervalFormatter precise(0, 2);
    precise.setShowsMilliseconds(true);
    ASSERT_TRUE(precise.getObjectValue(&value, "1:02:05.250", nullptr));
    EXPECT_EQ(value.toDouble(), 3725.25);
}

TEST(TimeIntervalFormatter, DefaultsAndSetters)
{
    QVTimeIntervalFormatter formatter;
    EXPECT_EQ(formatter.minimumComponent(), 0);
    EXPECT_EQ(formatter.maximumComponent(), 4);
    // A null separator leaves the colon in use, and an unknown style ends as 0.
    formatter.setComponentSeparator(QString());
    EXPECT_EQ(formatter.componentSeparator(), ":");
    formatter.setComponentStyle(7);
    EXPECT_EQ(formatter.componentStyle(), 0);
    // Style 1 writes no text, and reading with it succeeds but gives 0.
    formatter.setComponentStyle(1);
    EXPECT_EQ(formatter.stringForObjectValue(60), "");
    QVariant value;
    ASSERT_TRUE(formatter.getObjectValue(&value, "1:00", nullptr));
    EXPECT_EQ(value.toDouble(), 0);

    // The fourth argument caps the value: 3725 is cut to 100 seconds, which is 1 minute and 40
    // seconds.
    QVTimeIntervalFormatter dotted(0, 1, 0, 100, ".", 0);
    EXPECT_EQ(dotted.stringForObjectValue(3725), "1.40");
}

} // namespace
