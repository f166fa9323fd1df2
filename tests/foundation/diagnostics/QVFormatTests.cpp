#include "foundation/diagnostics/QVFormat.h"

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
