// Bold faces, their cache and size changes.

#include "widgets/drawing/QVNSFontAdditions.h"

#include <gtest/gtest.h>

using namespace QVNSFontAdditions;

namespace {

// Fonts from here differ in size alone, which is enough to make them different entries of the
// cache.
QFont fontOfSize(int size)
{
    QFont font(systemFontFamily());
    font.setPointSize(size);
    return font;
}

class QVBoldFontCacheTest : public ::testing::Test
{
protected:
    // The cache is shared by the whole process, so it is emptied before each test and again after
    // it, to leave nothing for other tests.
    void SetUp() override { QVBoldFontCache::clear(); }
    void TearDown() override { QVBoldFontCache::clear(); }

    // Fills the cache with fonts of sizes 6, 7, … in that order.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            QVBoldFontCache::cachedBoldFontForFont(fontOfSize(6 + i));
    }
};

} // namespace

TEST_F(QVBoldFontCacheTest, TheTwentySecondFontDropsTheOldest)
{
    // One font too many: sizes 6 to 6 + capacity. Size 6 is dropped, so the list starts at 7.
    fill(QVBoldFontCache::capacity + 1);
    const auto fonts = QVBoldFontCache::cachedFonts();
    ASSERT_EQ(fonts.size(), QVBoldFontCache::capacity);
    EXPECT_EQ(fonts.first(), fontOfSize(7));
    EXPECT_EQ(fonts.last(), fontOfSize(6 + QVBoldFontCache::capacity));
}

TEST_F(QVBoldFontCacheTest, OnlyOlderEntriesMoveToTheEndWhenAskedAgain)
{
    fill(QVBoldFontCache::capacity);
    // Position 19 and later stay where they are.
    for (int position : {19, 20}) {
        // Taken by value, so it keeps the order from before the request.
        const auto before = QVBoldFontCache::cachedFonts();
        QVBoldFontCache::cachedBoldFontForFont(before[position]);
        EXPECT_EQ(QVBoldFontCache::cachedFonts(), before) << position;
    }
    // Position 18 moves to the end.
    const auto before = QVBoldFontCache::cachedFonts();
    // The last two positions were left alone above, so the order is still that of fill and this is
    // the font of size 24.
    const QFont asked = before[18];
    const QFont bold = QVBoldFontCache::cachedBoldFontForFont(asked);
    const auto after = QVBoldFontCache::cachedFonts();
    EXPECT_EQ(after.last(), asked);
    // Moving an entry must neither duplicate it nor push another one out.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(bold, boldFace(asked));
}

TEST(QVNSFontAdditions, BoldFaceOfPlainAndBoldFonts)
{
    const QFont plain = fontOfSize(12);
    const QFont bold = boldFace(plain);
    EXPECT_GE(bold.weight(), QFont::DemiBold);
    EXPECT_EQ(bold.pointSize(), 12);
    EXPECT_EQ(bold.family(), plain.family());
    // Asking twice changes nothing, so callers need not check the weight first.
    EXPECT_EQ(boldFace(bold), bold) << "a bold font is its own bold face";

    QFont italic = plain;
    italic.setItalic(true);
    EXPECT_TRUE(boldFace(italic).italic()) << "other traits are kept";
}

TEST(QVNSFontAdditions, KitWeightsMapToQtWeightsBothWays)
{
    const struct
    {
        // Each pair is checked in both directions. Weights outside the kit's scale are tested
        // below: they go to the nearest end, -3 to Thin and 40 to Black.
        int kit;
        QFont::Weight qt;
    } cases[] = {{5, QFont::Normal}, {7, QFont::DemiBold}, {9, QFont::Bold}};
    for (const auto &c : cases) {
        EXPECT_EQ(qtWeightForKitWeight(c.kit), c.qt) << c.kit;
        EXPECT_EQ(kitWeightForQtWeight(c.qt), c.kit) << c.kit;
    }
    EXPECT_EQ(qtWeightForKitWeight(-3), QFont::Thin);
    EXPECT_EQ(qtWeightForKitWeight(40), QFont::Black);
}

TEST(QVNSFontAdditions, FontWithSize)
{
    const QFont font = fontOfSize(12);
    // Asking for the size a font already has must give an equal font.
    EXPECT_EQ(QVfontWithSize(font, font.pointSizeF()), font);
    const QFont bigger = QVfontWithSize(boldFace(font), 18);
    EXPECT_EQ(bigger.pointSizeF(), 18);
    EXPECT_GE(bigger.weight(), QFont::DemiBold) << "the face is kept";
    EXPECT_EQ(boldUserFontOfSize(9).pointSizeF(), 9);
    // Stricter than the bold face above, for which DemiBold is enough.
    EXPECT_GE(boldUserFontOfSize(9).weight(), QFont::Bold);
}

TEST(QVNSFontAdditions, UnderlineSitsBelowTheBaseline)
{
    const qreal position = adjustedUnderlinePosition(fontOfSize(13));
    // Up is positive, so a position below the baseline is negative; it stays within one font size.
    EXPECT_LE(position, 0);
    EXPECT_GT(position, -13);
}
