// Nine-part drawing, images by name, composing, hard alpha, representation lookup and scale.

#include "widgets/images/ZARNNSImageAdditions.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace ZARNNSImageAdditions;

namespace {

// A 30 × 10 point badge at scale 1: every column of the two 9-point ends has a colour of its own,
// the middle is green.
QImage badge()
{
    QImage image(30, 10, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 30; ++x) {
        // The left end runs through reds from 20 to 180 and the right end through blues from 20 to
        // 180, in steps of 20. A column that is shifted, repeated or blended with its neighbour
        // therefore changes value and fails an exact comparison.
        const QRgb colour = x < 9     ? qRgb(20 + x * 20, 0, 0)
                            : x >= 21 ? qRgb(0, 0, 20 + (x - 21) * 20)
                                      : qRgb(0, 200, 0);
        for (int y = 0; y < 10; ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

QImage additionsCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The size is in pixels, not points: 64 × 64 at ratio 2 measures 32 × 32 points.
QImage filledAdditionsImage(QSize pixels, qreal ratio, QColor colour)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(colour);
    return image;
}

} // namespace

TEST(ZARNNSImageAdditionsNinePart, EndsAreCopiedUnscaledAndOnlyTheMiddleStretches)
{
    const QList<QImage> image = {badge()};
    QImage wide = additionsCanvas(100, 10);
    QPainter painter(&wide);
    // Smoothing is on when the call is made, yet the ends must come out without any blending, and
    // the hint must still be on afterwards.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawInRect(painter, image, QRectF(0, 0, 100, 10), QRectF(0, 0, 30, 10),
               QPainter::CompositionMode_SourceOver, 1.0f, ZARNCapInsetsMake(9, 0, 9, 0));
    EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform)) << "smoothing is as before";
    painter.end();
    // The destination is 70 columns wider than the source. Columns 0 to 8 are the left end, 9 to
    // 90 the stretched middle and 91 to 99 the right end, taken from source columns 21 to 29.
    for (int y : {0, 9}) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(wide.pixel(x, y), image.first().pixel(x, y)) << "left end, column " << x;
            EXPECT_EQ(wide.pixel(91 + x, y), image.first().pixel(21 + x, y)) << "right end, column " << x;
        }
        for (int x = 9; x < 91; ++x)
            ASSERT_EQ(wide.pixel(x, y), qRgb(0, 200, 0)) << "middle, column " << x;
    }

    QImage same = additionsCanvas(30, 10);
    QPainter exact(&same);
    // Here the insets cut all four sides, giving nine parts. At the source's own size each part is
    // drawn 1:1, so a gap or overlap between parts would show as a difference.
    drawInRect(exact, image, QRectF(0, 0, 30, 10), QRectF(0, 0, 30, 10), QPainter::CompositionMode_SourceOver,
               1.0f, ZARNCapInsetsMake(9, 3, 9, 3));
    exact.end();
    EXPECT_EQ(same, image.first()) << "the source's own size reproduces it";
}

TEST(ZARNNSImageAdditionsNinePart, ASmallerDestinationIsTheWholePictureScaledDown)
{
    const QList<QImage> image = {badge()};
    // The destination is 15 wide but the two ends need 9 + 9 = 18, so they cannot both be kept at
    // full size. Its start at x = 2 also checks that the offset is respected.
    const QRectF source(0, 0, 30, 10), destination(2, 0, 15, 10);
    const ZARNCapInsetsRecord insets = ZARNCapInsetsMake(9, 0, 9, 0);
    QImage drawn = additionsCanvas(20, 10);
    QPainter painter(&drawn);
    // Without smoothing the result can be compared pixel for pixel with the one made by hand,
    // whose painter has smoothing off by default. It also checks the other direction of the hint:
    // off before, off after.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    drawInRect(painter, image, destination, source, QPainter::CompositionMode_SourceOver, 1.0f, insets);
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    painter.end();

    // The same picture made by hand: drawn at the source's size, then shrunk once.
    QImage full = additionsCanvas(30, 10);
    QPainter atSourceSize(&full);
    drawInRect(atSourceSize, image, source, source, QPainter::CompositionMode_SourceOver, 1.0f, insets);
    atSourceSize.end();
    QImage expected = additionsCanvas(20, 10);
    QPainter shrink(&expected);
    shrink.drawImage(destination, full, source);
    shrink.end();
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(drawn.pixel(2, 5), full.pixel(0, 5)) << "the left end is shrunk with the rest, not kept";
}

TEST(ZARNNSImageAdditionsNinePart, FractionAndOperationApplyAndArePutBack)
{
    QImage drawn = additionsCanvas(40, 10);
    QPainter painter(&drawn);
    painter.setOpacity(0.8);
    // The operation passed in differs from the painter's default, source over, so failing to put
    // it back would be noticed.
    drawInRect(painter, {badge()}, QRectF(0, 0, 40, 10), QRectF(0, 0, 30, 10),
               QPainter::CompositionMode_Source, 0.5f, ZARNCapInsetsMake(9, 0, 9, 0));
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.8);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    painter.end();
    // The fraction multiplies the painter's own opacity instead of replacing it: 0.8 * 0.5 = 0.4,
    // an alpha of about 102. Column 20 lies in the stretched middle.
    EXPECT_NEAR(qAlpha(drawn.pixel(20, 5)), 0.4 * 255, 1.5);
}

TEST(ZARNNSImageAdditions, ImagesByNameFromTheResources)
{
    // The name is accepted with or without its file extension.
    for (const char *name : {"expanded", "collapsed", "expanded.png"}) {
        const QList<QImage> image = imageNamed(QString::fromLatin1(name));
        ASSERT_EQ(image.size(), 1) << name;
        EXPECT_FALSE(image.first().isNull()) << name;
    }
    // An unknown name gives an empty list and not a list holding a null image, so callers can test
    // for emptiness.
    EXPECT_TRUE(imageNamed(QStringLiteral("no such image")).isEmpty());
}

TEST(ZARNNSImageAdditions, AnImageByNameIsTheSameEachTimeWhateverItsCallersDrewOnIt)
{
    const QImage first = imageNamed(QStringLiteral("expanded")).value(0);
    QImage drawnOn = imageNamed(QStringLiteral("expanded")).value(0);
    // Taking the first value of an empty list gives a null image, and two null images would
    // compare equal, so the test stops here if the lookup failed.
    ASSERT_FALSE(drawnOn.isNull());
    // Images share their pixels until one is written to. The fill gives this copy its own, and the
    // next lookup must still return the picture as it was.
    drawnOn.fill(Qt::red);
    const QImage again = imageNamed(QStringLiteral("expanded")).value(0);
    EXPECT_EQ(again, first);
    EXPECT_NE(again, drawnOn);
    EXPECT_TRUE(imageNamed(QStringLiteral("no such image")).isEmpty()) << "asked a second time";
}

TEST(ZARNNSImageAdditions, CompositingFitsCentresAndDrawsLaterImagesOnTop)
{
    EXPECT_TRUE(imageByCompositingImages({}).isNull());
    const QImage red = filledAdditionsImage(QSize(20, 10), 1, Qt::red);
    EXPECT_EQ(imageByCompositingImages({{red}}), red);

    // A 4 × 4 blue square is enlarged to 10 × 10 and centred over the red 20 × 10.
    const QImage composed =
        imageByCompositingImages({{red}, {filledAdditionsImage(QSize(4, 4), 1, Qt::blue)}});
    ASSERT_EQ(composed.size(), QSize(20, 10));
    // The blue square grows by min(20/4, 10/4) = 2.5 to 10 × 10 and starts at (20 - 10) / 2 = 5.
    // It covers columns 5 to 14, so 4 and 15 are the nearest columns still red.
    EXPECT_EQ(composed.pixel(4, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(composed.pixel(5, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(composed.pixel(14, 9), QColor(Qt::blue).rgb());
    EXPECT_EQ(composed.pixel(15, 5), QColor(Qt::red).rgb());
}

TEST(ZARNNSImageAdditions, FullAlphaMaskMakesEverySoftPixelOpaque)
{
    QImage soft = additionsCanvas(3, 1);
    soft.setPixel(0, 0, qRgba(40, 0, 0, 40)); // premultiplied: a tenth-opaque red
    soft.setPixel(1, 0, qRgba(0, 255, 0, 255));
    const QImage mask = asFullAlphaMask({soft});
    EXPECT_EQ(mask.pixel(0, 0) >> 24, 255u);
    // Full red at alpha 40 is stored as red 40. Only the alpha is raised, so red stays 40 and is
    // not scaled back up to 255.
    EXPECT_EQ(qRed(mask.pixel(0, 0)), 40) << "the colour stays as it was drawn";
    EXPECT_EQ(mask.pixel(1, 0), qRgba(0, 255, 0, 255));
    // A pixel never drawn on stays clear; only those with some alpha become opaque.
    EXPECT_EQ(qAlpha(mask.pixel(2, 0)), 0);
    EXPECT_TRUE(asFullAlphaMask({}).isNull());
}

TEST(ZARNNSImageAdditions, BestRepresentationForAPixelSize)
{
    EXPECT_TRUE(bestRepresentationForPixelSize({}, QSize(16, 16)).isNull());
    const auto square = [](int side, QColor colour = Qt::black) {
        return filledAdditionsImage(QSize(side, side), 1, colour);
    };
    const QList<QImage> icon = {square(16), square(32), square(64)};
    // 32 and 64 are equally far from 48, and the larger is expected.
    EXPECT_EQ(bestRepresentationForPixelSize(icon, QSize(48, 48)).width(), 64)
        << "no exact size: the largest";
    EXPECT_EQ(bestRepresentationForPixelSize(icon, QSize(32, 32)).width(), 32);
    EXPECT_EQ(bestRepresentationForPixelSize({square(16)}, QSize(64, 64)).width(), 16) << "a single one";
    const QList<QImage> twins = {square(16), square(32, Qt::red), square(32, Qt::blue)};
    // Nothing is 8 × 8, so the largest is wanted, and two share that size. The colours tell which
    // of them was returned.
    EXPECT_EQ(bestRepresentationForPixelSize(twins, QSize(8, 8)).pixelColor(0, 0), QColor(Qt::blue))
        << "the later of two";
    // Both large images have 400 pixels, yet the earlier, wide one is expected. Equal area is
    // therefore not a tie that the later image would win, as it does between the twins above.
    const QList<QImage> wideThenTall = {square(8), filledAdditionsImage(QSize(40, 10), 1, Qt::red),
                                        filledAdditionsImage(QSize(10, 40), 1, Qt::blue)};
    EXPECT_EQ(bestRepresentationForPixelSize(wideThenTall, QSize(1, 1)).size(), QSize(40, 10));
}

TEST(ZARNNSImageAdditions, BackingScaleFactorOfTheFirstRepresentation)
{
    EXPECT_FLOAT_EQ(backingScaleFactor({filledAdditionsImage(QSize(64, 64), 2, Qt::black)}), 2.0f);
    EXPECT_FLOAT_EQ(backingScaleFactor({}), 1.0f);
    // The size is in points: 64 pixels at ratio 2 make 32.
    EXPECT_EQ(size({filledAdditionsImage(QSize(64, 64), 2, Qt::black)}), QSizeF(32, 32));
    // A null image must not be wrapped in a list, or tests for an empty list would take it for a
    // picture.
    EXPECT_TRUE(imageWithImageRep(QImage()).isEmpty());
}
