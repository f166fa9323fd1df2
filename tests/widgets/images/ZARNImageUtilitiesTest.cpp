// Tinted icons and images with an overlay placed in one of nine places.

#include "widgets/images/ZARNImageUtilities.h"
#include "foundation/numbers/QVGeometry.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Feeds small painted images through the icon helpers and compares the outcome pixel by pixel. An
// icon is a QList of QImage, its representations, whose device pixel ratios may differ, so 32
// pixels at ratio 2 and 16 at ratio 1 are both 16 points. Tinting and filling hand back a list
// with one image for each given; placing, stretching, layering and stacking hand back a single
// flattened image. Missing input or an unusable size gives an empty list or a null image.
QImage filledUtilityImage(QSize pixels, qreal ratio, QColor colour)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(colour);
    return image;
}

} // namespace

TEST(ZARNImageUtilities, TintingKeepsEachRepresentationsSizesAndAlpha)
{
    QImage small = filledUtilityImage(QSize(16, 16), 1, Qt::transparent);
    // Opaque black and a half-opaque grey: tinting must replace both colours and keep only the
    // alpha, so the grey's 90 in green has to come out as 0.
    small.setPixelColor(3, 3, QColor(0, 0, 0, 255));
    small.setPixelColor(4, 3, QColor(90, 90, 90, 128));
    const QImage large = filledUtilityImage(QSize(32, 32), 2, Qt::black);

    const QList<QImage> tinted = ZARNTintedImage({small, large}, QColor(255, 0, 0));
    ASSERT_EQ(tinted.size(), 2);
    EXPECT_EQ(tinted[0].size(), QSize(16, 16));
    EXPECT_EQ(tinted[1].size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(tinted[1].devicePixelRatio(), 2.0);
    EXPECT_EQ(tinted[0].pixelColor(3, 3), QColor(255, 0, 0));
    const QColor half = tinted[0].pixelColor(4, 3);
    EXPECT_NEAR(half.alpha(), 128, 1);
    EXPECT_EQ(half.green(), 0) << "the colour alone, as strongly as the icon is opaque";
    EXPECT_EQ(tinted[0].pixelColor(0, 0).alpha(), 0);

    EXPECT_TRUE(ZARNTintedImage({}, Qt::red).isEmpty());
    EXPECT_TRUE(ZARNTintedImage({small}, QColor()).isEmpty());
}

TEST(ZARNImageUtilities, TheOverlayIsPlacedByItsAlignmentCode)
{
    const QList<QImage> base = {filledUtilityImage(QSize(20, 20), 1, Qt::white)};
    const QList<QImage> overlay = {filledUtilityImage(QSize(4, 4), 1, Qt::red)};
    struct Case
    {
        qint32 alignment;
        QPoint topLeft;
    };
    // A 4-point overlay on 20 points starts at (20 − 4) / 2 = 8 when centred and at 20 − 4 = 16
    // against the far edges. The codes 9 and −1 both land at the bottom left.
    const Case cases[] = {
        {ZARNAlignTopLeft, {0, 0}},
        {ZARNAlignCenter, {8, 8}},
        {ZARNAlignBottomRight, {16, 16}},
        {ZARNAlignTopRight, {16, 0}},
        {9, {0, 16}},
        {-1, {0, 16}},
    };
    for (const Case &c : cases) {
        const QImage composed = ZARNImageInRectWithAlignment(base, overlay, c.alignment);
        ASSERT_EQ(composed.size(), QSize(20, 20));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Checking every pixel also shows that the overlay keeps its size and leaves no
                // trace elsewhere.
                const bool inOverlay = QRect(c.topLeft, QSize(4, 4)).contains(x, y);
                ASSERT_EQ(composed.pixelColor(x, y), inOverlay ? QColor(Qt::red) : QColor(Qt::white))
                    << "alignment " << c.alignment << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(ZARNImageInRectWithAlignment({}, overlay, 0).isNull());
}

namespace {

// A 30 × 30 point image at `ratio` whose four 10 × 10 corners have their own colours over grey.
QImage cornered(qreal ratio)
{
    // Only this side is in pixels: the ratio is set on the image, so the fills below are in points
    // and the corners are 10 points at any ratio.
    const int side = int(30 * ratio);
    QImage image = filledUtilityImage(QSize(side, side), ratio, Qt::gray);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    painter.fillRect(QRectF(20, 0, 10, 10), Qt::green);
    painter.fillRect(QRectF(0, 20, 10, 10), Qt::blue);
    painter.fillRect(QRectF(20, 20, 10, 10), Qt::yellow);
    return image;
}

} // namespace

TEST(ZARNImageUtilities, StretchingKeepsTheCornersAndFitsALargerImageFirst)
{
    // Scaled to 20 by 20 the image has corners of 6 points; its right column is taken from 12 to 18,
    // so its leftmost point is still grey and its last two points are not used.
    const struct
    {
        const char *name;
        QSizeF size;
        int corner;
        int rightCornerGrey;
    } cases[] = {
        {"wider and higher", QSizeF(100, 40), 10, 0},
        {"narrower, scaled to 20 by 20 first", QSizeF(20, 40), 6, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 100 × 40 has room for the 30 × 30 image, so its corners stay 10. 20 × 40 is narrower, so
        // the image is first shrunk to 20 × 20, and a third of that, 6.67, is cut to 6.
        const QImage stretched = ZARNStretchedImage({cornered(1)}, c.size);
        ASSERT_EQ(stretched.deviceIndependentSize(), c.size);
        const int right = int(c.size.width()) - 1, bottom = int(c.size.height()) - 1, last = c.corner - 1;
        // The innermost sample of the right corners, one point in from where the colour begins: 99
        // − 9 + 0 + 1 = 91 for the wide case, 19 − 5 + 1 + 1 = 16 for the narrow one, past the
        // grey column at 14.
        const int rightInner = right - last + c.rightCornerGrey + 1;
        // The outer and inner ends of the four corners, then the middle of the left edge and the
        // centre, which must stay grey.
        const struct
        {
            QPoint pixel;
            QColor colour;
        } samples[] = {
            {{0, 0}, Qt::red},
            {{last, last}, Qt::red},
            {{right, 0}, Qt::green},
            {{rightInner, last}, Qt::green},
            {{0, bottom}, Qt::blue},
            {{last, bottom - last}, Qt::blue},
            {{right, bottom}, Qt::yellow},
            {{rightInner, bottom - last}, Qt::yellow},
            {{0, int(c.size.height()) / 2}, Qt::gray},
            {{int(c.size.width()) / 2, int(c.size.height()) / 2}, Qt::gray},
        };
        for (const auto &sample : samples)
            EXPECT_EQ(stretched.pixelColor(sample.pixel), sample.colour)
                << sample.pixel.x() << "," << sample.pixel.y();
        if (c.rightCornerGrey)
            EXPECT_EQ(stretched.pixelColor(right - last, 0), QColor(Qt::gray))
                << "the right column starts at 12";
    }
    EXPECT_EQ(ZARNStretchedImage({cornered(1)}, QSizeF(100, 40)).pixelColor(10, 0), QColor(Qt::gray))
        << "the corners end at ten points";
}

TEST(ZARNImageUtilities, StretchingNothingOrToNothingGivesNoImage)
{
    EXPECT_TRUE(ZARNStretchedImage({}, QSizeF(10, 10)).isNull());
    EXPECT_TRUE(ZARNStretchedImage({QImage()}, QSizeF(10, 10)).isNull());
    EXPECT_TRUE(ZARNStretchedImage({cornered(1)}, QSizeF(0, 10)).isNull());
    // Half a point is a width above zero, yet shrinking the image to fit it leaves no whole pixel.
    EXPECT_TRUE(ZARNStretchedImage({cornered(1)}, QSizeF(0.5, 10)).isNull()) << "scaled to no width";
}

TEST(ZARNImageUtilities, StretchingOverABackgroundTakesTheBackgroundsSize)
{
    QImage frame = filledUtilityImage(QSize(30, 30), 1, Qt::transparent);
    // The temporary painter ends with the statement, which completes the frame before it is used.
    // Only this corner is opaque, so the background has to show at the centre.
    QPainter(&frame).fillRect(QRect(0, 0, 10, 10), Qt::red);
    const QList<QImage> background = {filledUtilityImage(QSize(60, 40), 1, Qt::white)};

    const QImage composed = ZARNStretchedImageOverBackground({frame}, background);
    ASSERT_EQ(composed.size(), QSize(60, 40));
    EXPECT_EQ(composed.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(composed.pixelColor(30, 20), QColor(Qt::white));
    EXPECT_TRUE(ZARNStretchedImageOverBackground({}, background).isNull());
    EXPECT_TRUE(ZARNStretchedImageOverBackground({frame}, {}).isNull());
}

TEST(ZARNImageUtilities, TintingThroughAMaskColoursWhatTheImageLeavesOpenInsideIt)
{
    const QColor colour(0, 0, 255), ink(200, 0, 0);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize pixels = QSize(8, 8) * int(ratio);
        // The mask covers the left half; the image is opaque in the top half.
        QImage mask = filledUtilityImage(pixels, ratio, Qt::transparent);
        QPainter(&mask).fillRect(QRectF(0, 0, 4, 8), Qt::black);
        QImage image = filledUtilityImage(pixels, ratio, Qt::transparent);
        QPainter(&image).fillRect(QRectF(0, 0, 8, 4), ink);
        // Clear and listed first in the mask: if it were taken instead of the representation that
        // matches the image, no colour would appear at the bottom left.
        const QImage other = filledUtilityImage(QSize(4, 4), 1, Qt::transparent);

        const QList<QImage> tinted = ZARNImageTintedThroughMask({image}, {other, mask}, colour);
        ASSERT_EQ(tinted.size(), 1);
        EXPECT_EQ(tinted[0].size(), pixels);
        EXPECT_DOUBLE_EQ(tinted[0].devicePixelRatio(), ratio);
        const int low = pixels.height() - 1, right = pixels.width() - 1;
        // The four corners of the image give the four combinations of mask and image. Where both
        // are opaque the image's ink wins, so the colour lies beneath it.
        const struct
        {
            const char *name;
            QPoint pixel;
            QColor expected;
        } cases[] = {
            {"mask opaque, image transparent", {0, low}, colour},
            {"both opaque", {0, 0}, ink},
            {"mask transparent, image opaque", {right, 0}, ink},
            {"both transparent", {right, low}, QColor(0, 0, 0, 0)},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(tinted[0].pixelColor(c.pixel), c.expected);
        }
    }
    const QList<QImage> some = {filledUtilityImage(QSize(2, 2), 1, Qt::black)};
    EXPECT_TRUE(ZARNImageTintedThroughMask({}, some, Qt::red).isEmpty());
    EXPECT_TRUE(ZARNImageTintedThroughMask(some, {}, Qt::red).isEmpty());
    EXPECT_TRUE(ZARNImageTintedThroughMask(some, some, QColor()).isEmpty());
}

TEST(ZARNImageUtilities, FillingPaintsTheColourOverTheOpaquePartsAtEveryRepresentation)
{
    QImage small = filledUtilityImage(QSize(4, 4), 1, Qt::transparent);
    small.setPixelColor(1, 1, Qt::black);
    QImage large = filledUtilityImage(QSize(8, 8), 2, Qt::transparent);
    // Pixel (2, 2) at ratio 2 is point (1, 1), the same spot as in the small one, but half opaque;
    // the fill has to keep that alpha.
    large.setPixelColor(2, 2, QColor(0, 0, 0, 128));

    const QList<QImage> coloured = ZARNImageFilledWithColor({small, large}, QColor(0, 255, 0));
    ASSERT_EQ(coloured.size(), 2);
    EXPECT_EQ(coloured[1].size(), QSize(8, 8));
    EXPECT_EQ(coloured[0].pixelColor(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(coloured[0].pixelColor(0, 0).alpha(), 0);
    EXPECT_NEAR(coloured[1].pixelColor(2, 2).alpha(), 128, 1);
    EXPECT_EQ(coloured[1].pixelColor(2, 2).red(), 0);
    EXPECT_TRUE(ZARNImageFilledWithColor({}, Qt::red).isEmpty());
}

TEST(ZARNImageUtilities, LayersDrawTheBaseTheTintedMiddleAndTheOverlay)
{
    const QList<QImage> base = {filledUtilityImage(QSize(10, 10), 1, Qt::white)};
    QImage middle = filledUtilityImage(QSize(10, 10), 1, Qt::transparent);
    QPainter(&middle).fillRect(QRect(0, 0, 5, 10), Qt::black);
    QImage overlay = filledUtilityImage(QSize(10, 10), 1, Qt::transparent);
    QPainter(&overlay).fillRect(QRect(0, 0, 10, 2), Qt::green);

    // The arguments run base, overlay, colour, middle, while drawing runs base, middle, overlay.
    // At (0, 0) the three overlap and the overlay's green wins; at (0, 5) the tinted middle covers
    // the base.
    const QImage layered = ZARNLayeredImage(base, {overlay}, QColor(Qt::red), {middle});
    ASSERT_EQ(layered.size(), QSize(10, 10));
    EXPECT_EQ(layered.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(layered.pixelColor(0, 5), QColor(Qt::red));
    EXPECT_EQ(layered.pixelColor(9, 5), QColor(Qt::white));
    // An invalid colour leaves the middle as it is, black here, and an empty overlay is skipped.
    EXPECT_EQ(ZARNLayeredImage(base, {}, QColor(), {middle}).pixelColor(0, 5), QColor(Qt::black));
    EXPECT_TRUE(ZARNLayeredImage({}, {overlay}, Qt::red, {middle}).isNull());
}

TEST(ZARNImageUtilities, StackingDrawsEachImageCentredAtWholePoints)
{
    const QList<QImage> canvas = {filledUtilityImage(QSize(64, 64), 1, Qt::white)};
    // Higher than wide, so its height sets the scale and it reaches the top row, as the sample at
    // (46, 0) shows.
    const QList<QImage> tall = {filledUtilityImage(QSize(10, 21), 1, Qt::red)};

    // 21 points scale by 64 / 21 to 30.48 points wide, at 16.76: drawn from 17 to 47.
    const QImage stacked = ZARNStackedImage({canvas, tall});
    ASSERT_EQ(stacked.size(), QSize(64, 64));
    EXPECT_EQ(stacked.pixelColor(16, 32), QColor(Qt::white));
    EXPECT_EQ(stacked.pixelColor(17, 32), QColor(Qt::red));
    EXPECT_EQ(stacked.pixelColor(46, 0), QColor(Qt::red));
    EXPECT_EQ(stacked.pixelColor(47, 63), QColor(Qt::white));

    EXPECT_TRUE(ZARNStackedImage({}).isNull());
    // One image without a size spoils the whole stack instead of being skipped; a QImage made 0
    // wide is null as well.
    EXPECT_TRUE(ZARNStackedImage({canvas, {QImage()}}).isNull()) << "an image of no size";
    EXPECT_TRUE(ZARNStackedImage({canvas, {filledUtilityImage(QSize(0, 5), 1, Qt::red)}}).isNull());
}
