// The second kit's placing functions: rounding halves to even, fitting, centring, the nine
// alignment codes (y pointing up) and clamping.

#include "foundation/numbers/QVGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ZARNGeometry, IntegralRoundsEachValueHalvesToEven)
{
    // Width and height are rounded by themselves, not worked out from rounded edges. The halves
    // 1.5 and 2.5 both become 2.
    EXPECT_EQ(ZARNIntegralRect(QRectF(0.5, 1.5, 2.5, 3.49)), QRectF(0, 2, 2, 3));
    EXPECT_EQ(ZARNIntegralRect(QRectF(-0.5, -1.5, 0.51, 7.5)), QRectF(0, -2, 1, 8));
    EXPECT_EQ(ZARNIntegralPoint(QPointF(2.5, -2.5)), QPointF(2, -2));
    EXPECT_EQ(ZARNIntegralPoint(QPointF(3.5, 4.4999)), QPointF(4, 4));
}

TEST(ZARNGeometry, ScaleKeepsOriginAndAspectUpAndDown)
{
    // The smaller ratio wins: 100/10 = 10 and 100/20 = 5, so 10 by 20 grows five times to 50 by
    // 100. The target's origin plays no part, as the second case shows.
    EXPECT_EQ(ZARNScaleRectToFit(QRectF(5, 5, 10, 20), QRectF(0, 0, 100, 100)), QRectF(5, 5, 50, 100));
    EXPECT_EQ(ZARNScaleRectToFit(QRectF(1, 2, 400, 100), QRectF(50, 50, 100, 100)), QRectF(1, 2, 100, 25));
}

TEST(ZARNGeometry, CenterAndRectFromSize)
{
    EXPECT_EQ(ZARNRectFromSize(QSizeF(3, 4)), QRectF(0, 0, 3, 4));
    // Half the spare room goes on either side: x = 10 + (100 - 20)/2 = 50 and y = 10 + (50 - 10)/2
    // = 30.
    EXPECT_EQ(ZARNCenterRectInRect(QRectF(7, 7, 20, 10), QRectF(10, 10, 100, 50)), QRectF(50, 30, 20, 10));
    EXPECT_EQ(ZARNCenterRectInRect(QRectF(0, 0, 30, 30), QRectF(0, 0, 10, 10)), QRectF(-10, -10, 30, 30));
}

TEST(ZARNGeometry, AlignmentCodesPlaceWithYUp)
{
    const QRectF frame(10, 20, 100, 50);
    const QRectF rect(0, 0, 20, 10);
    // Codes run left to right in rows of three, starting at the top. With y up the top row has the
    // largest y, 20 + 50 - 10 = 60.
    const QPointF expected[9] = {{10, 60}, {50, 60}, {90, 60}, {10, 40}, {50, 40},
                                 {90, 40}, {10, 20}, {50, 20}, {90, 20}};
    for (unsigned code = 0; code < 9; ++code)
        EXPECT_EQ(ZARNAlignRectInRect(rect, code, frame), QRectF(expected[code], QSizeF(20, 10))) << code;
    // Codes from 9 up name no place and leave the rect where it was.
    EXPECT_EQ(ZARNAlignRectInRect(QRectF(3, 4, 20, 10), 9, frame), QRectF(3, 4, 20, 10));
    EXPECT_EQ(ZARNAlignRectInRect(QRectF(3, 4, 20, 10), 1000, frame), QRectF(3, 4, 20, 10));
    EXPECT_EQ(ZARNAlignRectInRect(QRectF(0, 0, 200, 70), ZARNAlignCenter, frame), QRectF(-40, 10, 200, 70))
        << "a rect larger than the frame is not clamped";
}

TEST(ZARNGeometry, ClampMovesOnlyWhatLiesOutside)
{
    const QRectF rect(10, 20, 30, 40);
    EXPECT_EQ(ZARNClampPointToRect(QPointF(15, 25), rect), QPointF(15, 25));
    // The rect spans x 10 to 40 and y 20 to 60, and its far edges count as inside.
    EXPECT_EQ(ZARNClampPointToRect(QPointF(0, 100), rect), QPointF(10, 60));
    EXPECT_EQ(ZARNClampPointToRect(QPointF(50, 0), rect), QPointF(40, 20));
}

} // namespace
