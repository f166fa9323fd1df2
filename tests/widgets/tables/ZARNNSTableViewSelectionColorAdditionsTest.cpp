// The selection colours and gradient derived from the base colour, refreshed on activation.

#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "platform/QVUserDefaults.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace ZARNNSTableViewSelectionColorAdditions;

namespace {

// Compares the selection colours and gradient with hue, saturation and brightness values worked
// out from a known base colour, allowing for the rounding of conversions. A fixture installs the
// base for one test and restores the user default afterwards, refreshing both times, because the
// base outlives a single test. The remaining tests check when the gradient is rebuilt and which
// source supplies the base.
void expectHSB(const QColor &color, float hue, float saturation, float brightness, const char *what)
{
    ASSERT_TRUE(color.isValid()) << what;
    float h = 0, s = 0, b = 0;
    color.toHsv().getHsvF(&h, &s, &b);
    EXPECT_NEAR(h, hue, 1e-3) << what;
    EXPECT_NEAR(s, saturation, 1e-3) << what;
    EXPECT_NEAR(b, brightness, 1e-3) << what;
}

// Takes the base colour from the HSB components for the test's lifetime.
struct SelectionBaseColor
{
    SelectionBaseColor(float hue, float saturation, float brightness)
    {
        ZARNTableDefaultHighlight::setColor(
            ZARNNSColorAdditions::rgbaColorWithColor(QColor::fromHsvF(hue, saturation, brightness)));
        // The gradient is kept between refreshes, so a new base has to be followed by one.
        refreshColors();
    }
    // Runs even when a failed ASSERT leaves the test early, so later tests do not inherit this
    // base.
    ~SelectionBaseColor()
    {
        ZARNTableDefaultHighlight::useUserDefaultColor();
        refreshColors();
    }
};

} // namespace

TEST(ZARNNSTableViewSelectionColorAdditions, ColoursAndGradientFollowTheBaseColour)
{
    const SelectionBaseColor base(0.6f, 0.8f, 0.7f);
    expectHSB(selectionActiveColor(), 0.6f, 0.8f, 0.7f, "active");
    // The outline keeps hue and saturation and takes four fifths of the brightness: 0.7 × 0.8 =
    // 0.56.
    expectHSB(selectionOutlineActiveColor(), 0.6f, 0.8f, 0.56f, "active outline");
    const auto gradient = selectionGradient();
    // The start is the base with 0.3 less saturation and 0.2 more brightness; the end takes 0.05
    // from both, giving 0.75 and 0.65.
    expectHSB(gradient->start, 0.6f, 0.5f, 0.9f, "gradient start");
    expectHSB(gradient->end, 0.6f, 0.75f, 0.65f, "gradient end");
    EXPECT_EQ(selectionInactiveColor(), QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    expectHSB(selectionOutlineInactiveColor(), 0.0f, 0.0f, 0.56f, "inactive outline");
}

TEST(ZARNNSTableViewSelectionColorAdditions, GradientComponentsOutsideZeroToOneAreHeldToThem)
{
    // Saturation 0.2 − 0.3 and brightness 0.9 + 0.2 fall outside; Qt would give no colour at all.
    const SelectionBaseColor base(0.6f, 0.2f, 0.9f);
    const auto gradient = selectionGradient();
    // The hue of 0.6 is still expected at zero saturation, so the colour has to stay in HSV form;
    // a trip through RGB would lose the hue.
    expectHSB(gradient->start, 0.6f, 0.0f, 1.0f, "start");
    expectHSB(gradient->end, 0.6f, 0.15f, 0.85f, "end");
}

TEST(ZARNNSTableViewSelectionColorAdditions, TheGradientIsKeptUntilTheApplicationBecomesActive)
{
    const SelectionBaseColor base(0.3f, 0.5f, 0.5f);
    observeApplicationActivation();
    const auto first = selectionGradient();
    // Compares the gradient objects themselves, not their colours, to show that nothing was
    // rebuilt.
    EXPECT_EQ(selectionGradient(), first);
    // The signal is emitted by hand, so the test needs no real change of focus.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(selectionGradient(), first) << "only becoming active refreshes";
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    const auto second = selectionGradient();
    EXPECT_NE(second, first);
    expectHSB(second->start, 0.3f, 0.2f, 0.7f, "the same base gives the same colours");
}

TEST(ZARNNSTableViewSelectionColorAdditions, TheUserDefaultColourWinsOverTheAccentColour)
{
    // Drops any colour set from code, so that the stored default is what counts.
    ZARNTableDefaultHighlight::useUserDefaultColor();
    QVUserDefaults::setObject(QStringLiteral("tableHighlightColor"), QStringLiteral("0.2,0.4,0.6,1"));
    refreshColors();
    EXPECT_EQ(ZARNNSColorAdditions::asCalibratedRGBString(selectionActiveColor()),
              QStringLiteral("0.20000,0.40000,0.60000,1.00000"));
    // With neither a set colour nor a stored one, the palette's active highlight is used; removing
    // the key also keeps it from reaching later tests.
    QVUserDefaults::removeObject(QStringLiteral("tableHighlightColor"));
    refreshColors();
    EXPECT_EQ(selectionActiveColor(), QApplication::palette().color(QPalette::Active, QPalette::Highlight));
}
