// Colour text read into and written from the colours Qt paints with.

#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "support/TestCommaLocale.h"

#include <gtest/gtest.h>

using namespace ZARNNSColorAdditions;

namespace {

// Checks a colour by its floating-point components rather than with QColor's own comparison, so
// stored rounding does not fail a test. The text in what names the failing case in the output.
void expectRGBA(const QColor &color, double red, double green, double blue, double alpha, const char *what)
{
    // QColor keeps RGB components as 16-bit integers, so 0.1 times 65535, 6553.5, cannot be held
    // exactly. One whole step allows for that rounding and nothing coarser.
    constexpr double step = 1.0 / 65535;
    EXPECT_NEAR(color.redF(), red, step) << what;
    EXPECT_NEAR(color.greenF(), green, step) << what;
    EXPECT_NEAR(color.blueF(), blue, step) << what;
    EXPECT_NEAR(color.alphaF(), alpha, step) << what;
}

} // namespace

TEST(ZARNNSColorAdditions, ColourTextReadsFourComponentsOrOpaqueBlack)
{
    expectRGBA(colorFromCalibratedRGBString(QStringLiteral("0.5,0.25,1,1")), 0.5, 0.25, 1.0, 1.0,
               "four parts");
    expectRGBA(colorFromCalibratedRGBString(QStringLiteral("1,1,1,1,7")), 1, 1, 1, 1,
               "a fifth part is ignored");
    // Null, empty and too short texts all give opaque black. Nothing of a partial colour is kept:
    // "1,0,0" does not read as red.
    for (const QString &text :
         {QString(), QStringLiteral(""), QStringLiteral("1,0,0"), QStringLiteral("0.1,0.2")})
        expectRGBA(colorFromCalibratedRGBString(text), 0, 0, 0, 1,
                   qPrintable(QStringLiteral("'%1'").arg(text)));
    // Qt holds components within 0 to 1 only.
    expectRGBA(colorFromCalibratedRGBString(QStringLiteral("1.5,-1,0.5,2")), 1, 0, 0.5, 1, "out of range");
}

TEST(ZARNNSColorAdditions, ColourTextIsWrittenWithFiveDecimalsAndAFullStop)
{
    // A locale with a decimal comma would turn "0.5,0.5" into text that cannot be split again. It
    // stays in force for the reading back below as well.
    TestCommaLocale comma;
    ASSERT_TRUE(comma.isActive()) << qPrintable(comma.failure());
    struct Case
    {
        QColor color;
        const char *text;
    };
    // The 8-bit colour shows the division by 255: 128 gives 0.50196 and 64 gives 0.25098. An
    // invalid QColor is written as four zeros, alpha included, unlike the opaque black that
    // unreadable text gives.
    const Case cases[] = {
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f), "0.50000,0.50000,0.50000,1.00000"},
        {QColor::fromHsvF(0.0f, 0.0f, 0.5f, 0.25f), "0.50000,0.50000,0.50000,0.25000"},
        {QColor::fromRgbF(0.67059f, 0.1098f, 0.0f, 1.0f), "0.67059,0.10980,0.00000,1.00000"},
        {QColor(128, 64, 255), "0.50196,0.25098,1.00000,1.00000"},
        {QColor(), "0.00000,0.00000,0.00000,0.00000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(asCalibratedRGBString(c.color), QString::fromLatin1(c.text)) << c.text;
    // The components have at most five decimals, so the written text loses nothing of them.
    const QColor back =
        colorFromCalibratedRGBString(asCalibratedRGBString(QColor::fromRgbF(0.1234f, 0.9f, 0.33333f)));
    expectRGBA(back, 0.1234, 0.9, 0.33333, 1.0, "written and read back");
}

TEST(ZARNNSColorAdditions, AlmostBlackAndScaledAlpha)
{
    expectRGBA(almostBlackColor(), 0.01, 0.01, 0.01, 1.0, "almost black");
    // Only the alpha is multiplied, 0.8 by 0.5 to 0.4; the other three components stay.
    expectRGBA(colorByScalingAlphaComponent(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f), 0.5f), 0.2, 0.4, 0.6,
               0.4, "half the alpha");
    EXPECT_DOUBLE_EQ(colorByScalingAlphaComponent(Qt::red, 3.0f).alphaF(), 1.0) << "held at opaque";
}
