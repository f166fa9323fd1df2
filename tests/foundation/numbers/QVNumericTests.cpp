// Rounding to cents with the stored arithmetic, decimal rounding, multiples and hexadecimal text.

#include "foundation/numbers/QVNumeric.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(QVRoundToCents, HalvesAwayFromZeroWithTheStoredArithmetic)
{
    struct Row
    {
        double in;
        double out;
    };
    // The product with 100 decides, not the decimal as written: 2.675 * 100 comes out as exactly
    // 267.5 and goes up, while 1.005 * 100 is just below 100.5 and goes down to 1.0.
    const Row rows[] = {
        {0.125, 0.13},   {-0.125, -0.13}, {0.005, 0.01},       {-0.005, -0.01},
        {0.004999, 0.0}, {-0.0, 0.0},     {1234.565, 1234.57}, {0.1 + 0.2, 0.3},
        {2.675, 2.68},   {1.005, 1.0},    {10.005, 10.01},     {-10.005, -10.01},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        // The expected value is built the same way, as whole cents times 0.01, since the literal
        // in the table may be a neighbouring double: 1999 * 0.01 is not 19.99.
        EXPECT_EQ(QVRoundToCents(row.in),
                  double(int64_t(row.out * 100.0 + (row.out < 0 ? -0.5 : 0.5))) * 0.01);
    }
    // The final multiplication by 0.01 keeps its error: this exact double is stored data.
    EXPECT_EQ(QVRoundToCents(19.99), 19.990000000000002);
    EXPECT_EQ(QVRoundToCents(QVRoundToCents(19.99)), 19.990000000000002);
}

// A rounded amount rounds to itself, whatever its size: a record that writes its amount and reads
// it back (a copy, a paste, a sync) must keep it.
TEST(QVRoundToCents, RoundingTwiceGivesTheFirstAnswer)
{
    // The large values are where a second rounding could drift. 9e15 + 3 times 100 passes 2^53,
    // above which not every whole number has a double, and -4.6e18 times 100 does not fit an int64
    // at all.
    const double values[] = {19.99,          -0.005,        123456789.125,      -98765432109.875,
                             1e12 + 0.015,   -3.7e12 - 0.4, 11258999068426.23, -37016395757802.914,
                             -37016395757649.93, 9e15 + 3,  -4.6e18};
    for (const double value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(QVRoundToCents(QVRoundToCents(value)), QVRoundToCents(value));
    }
}

TEST(QVRoundToCents, NonFiniteAndHugeValuesAreSafe)
{
    // NaN is unequal even to itself, so it takes isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(QVRoundToCents(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(QVRoundToCents(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    // The cents of 1e300 fit no integer, so the value comes back as it is.
    EXPECT_EQ(QVRoundToCents(1e300), 1e300);
    EXPECT_EQ(QVRoundToCents(-1e300), -1e300);
}

// The decimal the double was written as is rounded, so 1.005 (stored as 1.00499999999999989...)
// gives 1.01; the answer is the double nearest the rounded decimal.
TEST(QVRoundDecimalToPlaces, HalvesOfTheWrittenDecimalGoAwayFromZero)
{
    struct Row
    {
        double in;
        int32_t places;
        double out;
    };
    // 1.005 gives 1.01 here but 1.0 from QVRoundToCents, so the two cannot stand in for each
    // other. Negative places round before the decimal point: with -1, 1234.5 goes to 1230 and the
    // half 1235 to 1240. A carry may add a digit, as 9.995 to 10.
    const Row rows[] = {
        {1.005, 2, 1.01},     {-1.005, 2, -1.01},   {2.675, 2, 2.68},
        {-0.125, 2, -0.13},   {1.0049, 2, 1.0},     {9.995, 2, 10.0},
        {-99.995, 2, -100.0}, {0.005, 2, 0.01},     {0.0049, 2, 0.0},
        {1e-7, 2, 0.0},       {2.5, 0, 3.0},        {-2.5, 0, -3.0},
        {1234.5, -1, 1230.0}, {1235.0, -1, 1240.0}, {123456789.125, 2, 123456789.13},
        {19.99, 2, 19.99},    {1e21, 2, 1e21},      {1e300, 2, 1e300},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.in << " to " << row.places);
        EXPECT_EQ(QVRoundDecimalToPlaces(row.in, row.places), row.out);
    }
    EXPECT_TRUE(std::isnan(QVRoundDecimalToPlaces(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(QVRoundDecimalToPlaces(-std::numeric_limits<double>::infinity(), 2),
              -std::numeric_limits<double>::infinity());
}

TEST(QVNumeric, RoundToNearestMultiple)
{
    struct Row
    {
        int64_t value, step, out;
    };
    // Halves go away from zero, so 5 with step 10 gives 10 and -5 gives -10. Steps 0 and 1 leave
    // the value alone, and the sign of the step does not matter. The largest int64 ends in 807:
    // its nearest multiple of 10 would end in 810 and overflow, so the one below, ending in 800,
    // is taken.
    const Row rows[] = {
        {7, 5, 5},   {8, 5, 10},
        {-7, 5, -5}, {-8, 5, -10},
        {5, 10, 10}, {-5, 10, -10},
        {13, 2, 14}, {-13, 2, -14},
        {13, 0, 13}, {13, 1, 13},
        {8, -5, 10}, {std::numeric_limits<int64_t>::max(), 10, std::numeric_limits<int64_t>::max() / 10 * 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " step " << row.step);
        EXPECT_EQ(QVRoundToNearestMultiple(row.value, row.step), row.out);
    }
    // Up and down follow the number line, not the distance from zero: -11 goes up to -10 and down
    // to -15.
    EXPECT_EQ(QVRoundUpToMultiple(11, 5), 15);
    EXPECT_EQ(QVRoundUpToMultiple(-11, 5), -10);
    EXPECT_EQ(QVRoundDownToMultiple(11, 5), 10);
    EXPECT_EQ(QVRoundDownToMultiple(-11, 5), -15);
}

TEST(QVNumeric, HexAndSmallHelpers)
{
    EXPECT_EQ(QVHexStringToUInt64(QStringLiteral("0x1A")), 26u);
    EXPECT_EQ(QVHexStringToUInt64(QStringLiteral("  1a")), 26u);
    EXPECT_EQ(QVHexStringToUInt64(QStringLiteral("zz")), 0u);
    // Eighteen digits need 72 bits; the result stops at the largest value instead of wrapping.
    EXPECT_EQ(QVHexStringToUInt64(QStringLiteral("ffffffffffffffffff")),
              std::numeric_limits<uint64_t>::max());
    // The limit itself is kept: 0.0009 becomes 0, but -0.001 stays.
    EXPECT_EQ(QVZeroIfNegligible(0.0009), 0.0);
    EXPECT_EQ(QVZeroIfNegligible(-0.001), -0.001);
    // Digits are cut toward zero, so -1.239 gives -1.23, where rounding down would give -1.24.
    EXPECT_DOUBLE_EQ(QVTruncateToDecimals(2, 1.239), 1.23);
    EXPECT_DOUBLE_EQ(QVTruncateToDecimals(2, -1.239), -1.23);
    EXPECT_DOUBLE_EQ(QVFloatRemainder(7.5, 2.0), 1.5);
}
