// Bitmap sizes at a backing scale, alpha masks, and cropping to the pixels that hold data.

#include "widgets/images/QVNSBitmapImageRepAdditions.h"

#include <gtest/gtest.h>

using namespace QVNSBitmapImageRepAdditions;

namespace {

// Builds small premultiplied ARGB bitmaps in memory, runs them through the helpers and checks
// sizes and single pixels. bitmapWithPixels starts from a clear bitmap at scale 1 and writes raw
// words by row and then column, whereas QImage::pixel takes x and then y, so row 0, column 2 is
// read back as pixel(2, 0). The words must already be premultiplied, since nothing converts them.
QImage bitmapWithPixels(int size, std::initializer_list<std::tuple<int, int, QRgb>> pixels)
{
    QImage bitmap = bitmapImageRepWithSize(QSizeF(size, size), 1);
    for (const auto &[row, column, word] : pixels)
        reinterpret_cast<QRgb *>(bitmap.scanLine(row))[column] = word;
    return bitmap;
}

} // namespace

TEST(QVNSBitmapImageRepAdditions, PixelSizeAtScale)
{
    // The pixel count is the scaled size cut to a whole number: 10.5 × 2 = 21, 10.5 × 1.5 = 15.75
    // gives 15, and scale 0.5 is raised to 1, so 10.5 gives 10.
    const struct
    {
        const char *name;
        float scale;
        int pixels;
    } cases[] = {{"retina", 2, 21}, {"cut down", 1.5f, 15}, {"below one counts as one", 0.5f, 10}};
    for (const auto &c : cases) {
        const QImage bitmap = bitmapImageRepWithSize(QSizeF(10.5, 10.5), c.scale);
        EXPECT_EQ(bitmap.size(), QSize(c.pixels, c.pixels)) << c.name;
        EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied) << c.name;
        EXPECT_EQ(bitmap.pixel(0, 0), 0u) << c.name;
    }
    // Scale 0: the largest screen's; the offscreen screen is 1×.
    applicationDidChangeScreenParameters();
    EXPECT_EQ(maximumBackingScale(), 1.0);
    EXPECT_EQ(bitmapImageRepWithSize(QSizeF(4, 3), 0).size(), QSize(4, 3));
    EXPECT_TRUE(bitmapImageRepWithSize(QSizeF(0, 3), 1).isNull());
}

TEST(QVNSBitmapImageRepAdditions, DrawingFlippedAndUnflipped)
{
    // At 20 × 20 pixels a bar one point high covers two pixel rows: 0 and 1 flipped, 18 and 19
    // unflipped.
    QImage bitmap = bitmapImageRepWithSize(QSizeF(10, 10), 2);
    lockFocus(bitmap, true)->fillRect(QRectF(0, 0, 10, 1), Qt::red);
    lockFocus(bitmap, false)->fillRect(QRectF(0, 0, 10, 1), Qt::blue);
    EXPECT_EQ(bitmap.pixel(3, 0), qRgb(255, 0, 0));  // top row
    EXPECT_EQ(bitmap.pixel(3, 19), qRgb(0, 0, 255)); // y 0 unflipped is the bottom row
    EXPECT_EQ(bitmap.pixel(3, 10), 0u);
}

TEST(QVNSBitmapImageRepAdditions, AlphaMask)
{
    const QImage bitmap = bitmapWithPixels(
        3, {{0, 0, qRgba(1, 0, 0, 1)}, {0, 1, qRgba(2, 1, 1, 2)}, {0, 2, qRgba(200, 100, 50, 255)}});
    // Alpha 1 becomes clear while alpha 2 already becomes fully opaque; the intensity then scales
    // the result, 255 × 0.5 = 127.5 cut to 127.
    const QImage mask = asAlphaMaskWithIntensity(bitmap, 1.0);
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(mask.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(mask.pixel(2, 0)), 255);
    EXPECT_EQ(qAlpha(asAlphaMaskWithIntensity(bitmap, 0.5).pixel(2, 0)), 127);
    EXPECT_EQ(bitmap.pixel(0, 0), qRgba(1, 0, 0, 1)) << "the original is unchanged";

    const QImage tinted = asAlphaMaskWithIntensity(bitmap, 1.0, QColor(0, 0, 255), 0.01);
    const QRgb word = reinterpret_cast<const QRgb *>(tinted.constScanLine(0))[2];
    EXPECT_EQ(word, 0xff0000ffu);

    const QImage alpha = bitmapImageRepByExtractingAlphaChannel(bitmap);
    EXPECT_EQ(reinterpret_cast<const QRgb *>(alpha.constScanLine(0))[2], 0xff000000u);
}

TEST(QVNSBitmapImageRepAdditions, CroppingToPixelsWithData)
{
    const QImage bitmap = bitmapWithPixels(10, {{3, 5, qRgba(10, 20, 30, 255)}});
    const QImage cropped = bitmapImageRepByCroppingToPixelsWithData(bitmap);
    ASSERT_EQ(cropped.size(), QSize(1, 1));
    EXPECT_EQ(cropped.pixel(0, 0), qRgba(10, 20, 30, 255));
    // The rect's y is the height less the index of the lowest row with data: 10 − 3 = 7 here, 10 −
    // 6 = 4 for the wider bitmap.
    EXPECT_EQ(rectOfPixelsWithData(bitmap), QRectF(5, 7, 1, 1));

    // Alpha 1 without any colour still counts as data. Columns 1 to 8 and rows 2 to 6 give 8 × 5.
    const QImage wider = bitmapWithPixels(10, {{2, 1, 0xff000001}, {6, 8, 0x01000000}});
    EXPECT_EQ(bitmapImageRepByCroppingToPixelsWithData(wider).size(), QSize(8, 5));
    EXPECT_EQ(rectOfPixelsWithData(wider), QRectF(1, 4, 8, 5));

    const QImage empty = bitmapWithPixels(10, {});
    EXPECT_TRUE(bitmapImageRepByCroppingToPixelsWithData(empty).isNull());
    EXPECT_TRUE(rectOfPixelsWithData(empty).isEmpty());
}
