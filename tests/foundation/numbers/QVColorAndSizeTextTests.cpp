/*
 * Checks the comma-separated text of colours and the braced text of sizes, in both directions.
 * Writing is tested under a locale with a decimal comma, because a comma inside a number could not
 * be told from the separator.
 */
#include "foundation/numbers/QVGeometry.h"
#include "foundation/numbers/QVRGBAColor.h"
#include "support/TestCommaLocale.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorText, ReadsFourComponentsOrGivesBlack)
{
    struct Case
    {
        const char *text;
        QVRGBAColor color;
    };
    // A bad component reads as 0 by itself, be it "x" or the overflowing 1e999, but fewer than
    // four give opaque black as a whole. A fifth is ignored.
    const Case cases[] = {
        {"0.67059,0.10980,0.00000,1.00000", {0.67059, 0.1098, 0.0, 1.0}},
        {"1,0.5,0.25,0.75,9", {1.0, 0.5, 0.25, 0.75}},
        {" 0.5, x,1e999,1", {0.5, 0.0, 0.0, 1.0}},
        {"0.1,0.2,0.3", {0.0, 0.0, 0.0, 1.0}},
        {"", {0.0, 0.0, 0.0, 1.0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVRGBAColor::colorFromCalibratedRGBString(QString::fromLatin1(c.text)), c.color) << c.text;
}

TEST(ColorText, WritesFiveDecimalsWithAPointInAnyLocale)
{
    TestCommaLocale comma;
    // If no comma locale took effect, the checks below would pass without proving anything.
    ASSERT_TRUE(comma.isActive()) << qPrintable(comma.failure());
    EXPECT_EQ((QVRGBAColor{0.67059, 0.1098, 0.0, 1.0}).asCalibratedRGBString(),
              QStringLiteral("0.67059,0.10980,0.00000,1.00000"));
    EXPECT_EQ(QVRGBAColor::colorWithCalibratedWhite(0.87, 1.0).asCalibratedRGBString(),
              QStringLiteral("0.87000,0.87000,0.87000,1.00000"));
}

TEST(SizeText, WritesAndReadsBracedPairs)
{
    TestCommaLocale comma;
    EXPECT_EQ(QVStringFromSize(QSizeF(492, 242)), QStringLiteral("{492, 242}"));
    EXPECT_EQ(QVStringFromSize(QSizeF(260.5, -1)), QStringLiteral("{260.5, -1}"));
    struct Case
    {
        const char *text;
        QSizeF size;
    };
    // Sizes are stricter than colours: one bad number, a missing brace or a third value makes the
    // whole size {0, 0}.
    const Case cases[] = {
        {"{400, 100}", {400, 100}}, {" { 1.5 ,2} ", {1.5, 2}},
        {"{400 100}", {0, 0}},      {"{400, 100, 3}", {0, 0}},
        {"400, 100", {0, 0}},       {"{1e999, 2}", {0, 0}},
        {"{nan, 2}", {0, 0}},       {"", {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVSizeFromString(QString::fromLatin1(c.text)), c.size) << c.text;
}

} // namespace
