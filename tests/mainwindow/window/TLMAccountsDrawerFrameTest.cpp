// The accounts panel's frame arithmetic and the pending badge of the accounts list's double-click.

#include "mainwindow/window/TLMAccountsDrawerFrame.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include <gtest/gtest.h>

namespace Frame = TLMAccountsDrawerFrame;

// The three results fit content + (frame - content) / 2 + 2, cut to a whole number: 180 + 5 / 2 +
// 2 = 184.5 gives 184, where rounding would give 185.
TEST(TLMAccountsDrawerFrame, TheWidthIsTheContentAndHalfTheFrameAroundItTruncated)
{
    EXPECT_EQ(Frame::drawerWidth(180, 180), 182);
    EXPECT_EQ(Frame::drawerWidth(180, 185), 184) << "184.5 is truncated";
    EXPECT_EQ(Frame::drawerWidth(200.9, 200.9), 202);
}

TEST(TLMAccountsDrawerFrame, OpeningKeepsTheWindowWithItsPanelOnTheScreen)
{
    const QRectF screen(0, 0, 1280, 800);
    const struct
    {
        const char *name;
        // In these rows 2 is the right edge, 0 the left and 1 the bottom, which is handled as the
        // right.
        unsigned edge;
        QRectF frame;
        bool mustMove;
        QRectF moved;
        QRectF withPanel;
    } cases[] = {
        {"right edge past the screen: moves left to end at its edge",
         2,
         {400, 50, 960, 600},
         true,
         {120, 50, 960, 600},
         {120, 50, 1160, 600}},
        {"right edge with room", 2, {100, 50, 900, 600}, false, {100, 50, 900, 600}, {100, 50, 1100, 600}},
        {"right edge, too wide: narrowed to the screen",
         2,
         {0, 50, 1200, 600},
         true,
         {0, 50, 1080, 600},
         {0, 50, 1280, 600}},
        {"left edge at the screen's edge: moves right by the panel",
         0,
         {0, 50, 900, 600},
         true,
         {200, 50, 900, 600},
         {0, 50, 1100, 600}},
        {"left edge with room", 0, {300, 50, 900, 600}, false, {300, 50, 900, 600}, {100, 50, 1100, 600}},
        {"left edge, too wide", 0, {10, 50, 1250, 600}, true, {200, 50, 1080, 600}, {0, 50, 1280, 600}},
        {"bottom edge counts as the right",
         1,
         {400, 50, 960, 600},
         true,
         {120, 50, 960, 600},
         {120, 50, 1160, 600}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // With the first row, 400 + 960 + 200 = 1560 passes 1280, so x becomes 1280 - 200 - 960 =
        // 120. A window wider than 1080 is narrowed to 1080 instead. When nothing must move, the
        // frame comes back as given.
        const Frame::Opening opening = Frame::openingFrame(row.frame, 200, row.edge, screen);
        EXPECT_EQ(opening.mustMove, row.mustMove);
        EXPECT_EQ(opening.frame, row.moved);
        EXPECT_EQ(Frame::frameWithDrawer(opening.frame, 200, row.edge), row.withPanel);
        // Taking the panel off again must give the moved frame, not the one from before opening.
        EXPECT_EQ(Frame::frameWithoutDrawer(row.withPanel, 200, row.edge), row.moved);
    }
}

TEST(TLMAccountsDrawerFrame, AScreenNotAtTheOriginCountsFromItsOwnEdges)
{
    const Frame::Opening opening = Frame::openingFrame({1800, 0, 960, 600}, 200, 2, {1280, 0, 1600, 900});
    EXPECT_TRUE(opening.mustMove);
    // The window and panel would end at 2960, past the screen's 2880, so the window must end at
    // 2680. Leaving out the screen's own x would give 1400.
    EXPECT_EQ(opening.frame.right(), 1280 + 1600 - 200);
}
