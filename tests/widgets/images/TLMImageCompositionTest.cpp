// Composed button images and count badges: where each layer lands, what is tinted, and how a
// badge stretches behind its text.

#include "widgets/images/TLMImageComposition.h"

#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Composes images from flat one-colour layers, so that a single pixel tells which layer is on top
// at that point. filledComposite supplies the layers, and inkRect finds how far a drawing reaches
// over a clear base. Badge offsets count y upwards and several layers are anchored at the bottom
// left, while QImage rows count down, so the expected rows are converted. Without a base, the
// functions tried that way return a null image.
constexpr QRgb red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff, white = 0xffffffff, clear = 0;

// fill stores the word as it is, so a translucent colour would have to be premultiplied by the
// caller. The ratio stays 1, so points are pixels.
QImage filledComposite(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The smallest rect, y down, holding every pixel that is not fully transparent.
QRect inkRect(const QImage &image)
{
    // A null rect united with another gives the other, so the first inked pixel sets the rect and
    // a fully clear image returns a null one.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(TLMStarburstBadgeImage, CountOnTheStarburstStretchedBehindIt)
{
    // value(0) gives a null image when the list is empty, which the assertion stops on. Converting
    // to the base's format lets the artwork's pixels be compared word for word.
    const QImage starburst = ZARNNSImageAdditions::imageNamed(QStringLiteral("starburst"))
                                 .value(0)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(starburst.isNull());
    const QImage base = filledComposite(32, 32, clear);
    for (const QString &text : {QStringLiteral("3"), QStringLiteral("128")}) {
        SCOPED_TRACE(text.toStdString());
        const QImage badged = TLMStarburstBadgeImage(base, QImage(), text, QPointF(-6, 6));
        ASSERT_EQ(badged.size(), QSize(38, 38));
        // Seven points of margin on each side of the text make the 14. The text is measured rather
        // than given a fixed width, because fonts differ between machines.
        const int badgeWidth =
            int(std::ceil(QFontMetricsF(TLMStarburstBadgeFont()).horizontalAdvance(text) + 14));
        EXPECT_EQ(inkRect(badged), QRect(0, 0, badgeWidth, 20))
            << "top left corner 6 points beyond the base's";
        // The text starts 7 points in, so the outer columns show the artwork's ends as drawn.
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 20; ++y) {
                ASSERT_EQ(badged.pixel(x, y), starburst.pixel(x, y)) << x << "," << y;
                ASSERT_EQ(badged.pixel(badgeWidth - 1 - x, y), starburst.pixel(starburst.width() - 1 - x, y))
                    << x << "," << y;
            }
    }
}

TEST(TLMStarburstBadgeImage, BaseSitsInTheBottomRightCornerOfTheRoomMade)
{
    const QImage base = filledComposite(32, 32, blue);
    const QImage badge = filledComposite(10, 8, red);
    // An offset starts at the base's top left corner, with x to the right and y up: (4, −3) puts
    // the badge at column 4, row 3, and (−6, 6) adds 6 to the width and the height, 32 + 6 = 38.
    const struct
    {
        const char *name;
        QPointF offset;
        QSize size;
        QRect badgeRect;
    } cases[] = {
        {"out to the left and over the top", {-6, 6}, {38, 38}, {0, 0, 10, 8}},
        {"inward: no room is made", {4, -3}, {32, 32}, {4, 3, 10, 8}},
        {"at the corner", {0, 0}, {32, 32}, {0, 0, 10, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage badged = TLMStarburstBadgeImage(base, badge, QString(), c.offset);
        ASSERT_EQ(badged.size(), c.size);
        EXPECT_EQ(badged.pixel(c.size.width() - 1, c.size.height() - 1), blue);
        EXPECT_EQ(badged.pixel(c.size.width() - 32, c.size.height() - 32 + 9), blue);
        EXPECT_EQ(badged.pixel(c.badgeRect.left(), c.badgeRect.top()), red);
        EXPECT_EQ(badged.pixel(c.badgeRect.right(), c.badgeRect.bottom()), red)
            << "a badge without text keeps its size";
        EXPECT_NE(badged.pixel(c.badgeRect.right() + 1, c.badgeRect.bottom() + 1), red);
    }
}

TEST(TLMStarburstBadgeImage, WithoutBadgeAndTextTheBaseItself)
{
    const QImage base = filledComposite(16, 16, blue);
    // Equal cache keys mean the same shared image came back, not a redrawn copy that looks alike.
    EXPECT_EQ(TLMStarburstBadgeImage(base, QImage(), QString(), QPointF(-6, 6)).cacheKey(), base.cacheKey());
}

TEST(TLMLayeredImage, LayersAtTheBottomLeftOverlayTinted)
{
    const QImage base = filledComposite(10, 10, red);
    const QImage overlay = filledComposite(6, 4, 0xff000000);
    const QImage top = filledComposite(2, 2, white);
    // Drawn from the bottom up as base, tinted overlay, top. The overlay covers columns 0 to 5 and
    // rows 6 to 9, the top image columns 0 and 1 of rows 8 and 9, and the samples sit on either
    // side of those edges.
    const QImage layered = TLMLayeredImage(base, top, QColor(Qt::green), overlay);
    ASSERT_EQ(layered.size(), QSize(10, 10));
    EXPECT_EQ(layered.pixel(0, 0), red);
    EXPECT_EQ(layered.pixel(9, 9), red);
    EXPECT_EQ(layered.pixel(5, 6), green);
    EXPECT_EQ(layered.pixel(5, 5), red);
    EXPECT_EQ(layered.pixel(0, 9), white);
    EXPECT_EQ(layered.pixel(2, 9), green);

    EXPECT_EQ(TLMLayeredImage(base, QImage(), QColor(), overlay).pixel(0, 9), 0xff000000u) << "untinted";
    EXPECT_TRUE(TLMLayeredImage(QImage(), top, QColor(Qt::green), overlay).isNull());
}

TEST(TLMImageDrawnIntoNewImage, TintedOverlayShowsWhereTheBaseIsClear)
{
    QImage base = filledComposite(10, 10, clear);
    QPainter(&base).fillRect(5, 0, 5, 10, blue);
    const QImage drawn =
        TLMImageDrawnIntoNewImage(base, filledComposite(10, 10, 0xff000000), QColor(Qt::green));
    EXPECT_EQ(drawn.pixel(2, 2), green);
    EXPECT_EQ(drawn.pixel(7, 2), blue);
    // Without a valid tint the overlay is left out here, whereas TLMLayeredImage draws it
    // untinted.
    EXPECT_EQ(TLMImageDrawnIntoNewImage(base, filledComposite(10, 10, 0xff000000), QColor()).pixel(2, 2),
              clear);
}

TEST(TLMScaledImageInRect, FittedCentredWithTheCornerMark)
{
    // 16 × 8 grows by 4 to 64 × 32 and is centred at (64 − 32) / 2 = 16, so it fills rows 16 to
    // 47. The mark keeps its 8 × 8 in the top left corner.
    const QImage scaled = TLMScaledImageInRect(filledComposite(16, 8, blue), filledComposite(8, 8, red));
    ASSERT_EQ(scaled.size(), QSize(64, 64));
    EXPECT_EQ(scaled.pixel(0, 0), red);
    EXPECT_EQ(scaled.pixel(7, 7), red);
    EXPECT_EQ(scaled.pixel(8, 8), clear);
    EXPECT_EQ(scaled.pixel(63, 15), clear);
    EXPECT_EQ(scaled.pixel(63, 16), blue);
    EXPECT_EQ(scaled.pixel(0, 47), blue);
    EXPECT_EQ(scaled.pixel(0, 48), clear);
    EXPECT_TRUE(TLMScaledImageInRect(QImage(), filledComposite(8, 8, red)).isNull());
}

TEST(TLMImageFromImageArray, LaterImagesOverEarlierOnesInTheFirstsSize)
{
    const QImage composed =
        TLMImageFromImageArray({filledComposite(20, 10, blue), filledComposite(4, 4, red)});
    ASSERT_EQ(composed.size(), QSize(20, 10));
    EXPECT_EQ(composed.pixel(0, 0), blue);
    EXPECT_EQ(composed.pixel(10, 5), red);
    EXPECT_TRUE(TLMImageFromImageArray({}).isNull());
}

TEST(TLMShadedImage, TheLabelFadesInFromTheLeftOverTheBase)
{
    EXPECT_TRUE(
        TLMShadedImage(QImage(), filledComposite(40, 20, white), QImage(), QColor(), QImage()).isNull());

    const QImage base = filledComposite(60, 40, green);
    const QImage shaded = TLMShadedImage(base, filledComposite(40, 20, white), QImage(), QColor(), QImage());
    ASSERT_EQ(shaded.size(), base.size());
    // The label's box: 4 points in, 8 up from the bottom, 40 × 20; y down, rows 12 to 31.
    EXPECT_EQ(shaded.pixel(6, 20), green) << "the label is invisible at its left end";
    EXPECT_EQ(shaded.pixel(40, 20), white) << "and whole from 32 points into it";
    // Column 20 is 16 points into the label, half of the 32 over which it fades in. Red is 0 in
    // the base and 255 in the label, so it measures how far the label shows; the wide bounds leave
    // the exact curve open.
    const QColor middle = QColor::fromRgba(shaded.pixel(20, 20));
    EXPECT_GT(middle.red(), 40) << "fading in between";
    EXPECT_LT(middle.red(), 215);
    EXPECT_EQ(shaded.pixel(40, 5), green) << "above the box";
    EXPECT_EQ(shaded.pixel(40, 35), green) << "below the box";

    // A top image covers the whole; the overlay is tinted under it only with a tint.
    const QImage top = filledComposite(30, 20, clear);
    const QImage overlay = filledComposite(10, 10, white);
    const QImage tinted = TLMShadedImage(base, QImage(), top, QColor(Qt::red), overlay);
    EXPECT_EQ(tinted.pixel(2, 37), red) << "the overlay in the tint at the bottom left";
    EXPECT_EQ(tinted.pixel(20, 20), green);
    const QImage untinted = TLMShadedImage(base, QImage(), top, QColor(), overlay);
    EXPECT_EQ(untinted.pixel(2, 37), green) << "no tint, no overlay";
    // Pixel (59, 0) lies beyond 30 columns, so an image drawn from the left at its own size would
    // miss it.
    const QImage covered = TLMShadedImage(base, QImage(), filledComposite(30, 20, blue), QColor(), QImage());
    EXPECT_EQ(covered.pixel(59, 0), blue) << "the top image stretched over the whole";
}
