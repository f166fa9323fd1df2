// Tinted icons and images with an overlay placed in one of nine places.

#include "widgets/images/ZARNImageUtilities.h"
#include "foundation/numbers/QVGeometry.h"

#include <gtest/gtest.h>

namespace {

QImage filled(QSize pixels, qreal ratio, QColor colour)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(colour);
    return image;
}

} // namespace

TEST(ZARNImageUtilities, TintingKeepsEachRepresentationsSizesAndAlpha)
{
    QImage small = filled(QSize(16, 16), 1, Qt::transparent);
    small.setPixelColor(3, 3, QColor(0, 0, 0, 255));
    small.setPixelColor(4, 3, QColor(90, 90, 90, 128));
    const QImage large = filled(QSize(32, 32), 2, Qt::black);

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
    const QList<QImage> base = {filled(QSize(20, 20), 1, Qt::white)};
    const QList<QImage> overlay = {filled(QSize(4, 4), 1, Qt::red)};
    struct Case
    {
        qint32 alignment;
        QPoint topLeft;
    };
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
                const bool inOverlay = QRect(c.topLeft, QSize(4, 4)).contains(x, y);
                ASSERT_EQ(composed.pixelColor(x, y), inOverlay ? QColor(Qt::red) : QColor(Qt::white))
                    << "alignment " << c.alignment << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(ZARNImageInRectWithAlignment({}, overlay, 0).isNull());
}
