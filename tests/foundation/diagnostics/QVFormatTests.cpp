#include "foundation/diagnostics/QVFormat.h"

#include "support/TestCommaLocale.h"

#include <gtest/gtest.h>

TEST(QVFormat, Conversions)
{
    EXPECT_EQ(QVFormat(QStringLiteral("%i-%i"), 3, 10412), QStringLiteral("3-10412"));
    EXPECT_EQ(QVFormat(QStringLiteral("%@:  %s\n\n%@:  %s"), QStringLiteral("Statement"), "SELECT 1",
                       QStringLiteral("Error"), "boom"),
              QStringLiteral("Statement:  SELECT 1\n\nError:  boom"));
    EXPECT_EQ(QVFormat(QStringLiteral("%.2f|%5d|%-4s|%x|%%"), 1.005, 42, "ab", -1),
              QStringLiteral("1.00|   42|ab  |ffffffff|%"));
    EXPECT_EQ(QVFormat(QStringLiteral("%ld,%ld"), qint64(20240101), qint64(20241231)),
              QStringLiteral("20240101,20241231"));
}

TEST(QVFormat, ArgumentsAreNeverFormats)
{
    EXPECT_EQ(QVFormat(QStringLiteral("Logged: %@"), QStringLiteral("100% %s %@ %n")),
              QStringLiteral("Logged: 100% %s %@ %n"));
    // Too few arguments: the conversion produces nothing instead of reading past the list.
    EXPECT_EQ(QVFormat(QStringLiteral("a %@ b %i c")), QStringLiteral("a  b  c"));
    EXPECT_EQ(QVFormat(QStringLiteral("trailing %")), QStringLiteral("trailing %"));
}

// Log lines and stored texts must not change with the user's language.
TEST(QVFormat, NumbersKeepTheDecimalPointInACommaLocale)
{
    TestCommaLocale comma;
    ASSERT_TRUE(comma.isActive()) << qPrintable(comma.failure());
    EXPECT_EQ(QVFormat(QStringLiteral("%.2f|%e|%G|%a|%@"), 12.5, 1.5, 0.25, 1.5, 2.75),
              QStringLiteral("12.50|1.500000e+00|0.25|0x1.8p+0|2.75"));
    // The grouping flag is dropped, so no separator from the locale comes in either.
    EXPECT_EQ(QVFormat(QStringLiteral("%'d|%'.1f"), 1234567, 1234.5), QStringLiteral("1234567|1234.5"));
}
