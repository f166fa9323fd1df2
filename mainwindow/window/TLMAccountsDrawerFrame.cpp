/*
 * Plain rectangle arithmetic for a side panel: drawerWidth gives the width that the other
 * functions take, openingFrame makes room for it on the screen, and the last two add and remove it
 * on the same edge, each undoing the other.
 */
#include "mainwindow/window/TLMAccountsDrawerFrame.h"

#include <cmath>

namespace TLMAccountsDrawerFrame {

int drawerWidth(double contentWidth, double frameWidth)
{
    // Content 200 and frame 215 give 200 + 7.5 + 2 = 209.5, truncated to 209.
    return int(std::trunc(contentWidth + (frameWidth - contentWidth) * 0.5 + 2));
}

Opening openingFrame(const QRectF &frame, int drawerWidth, unsigned edge, const QRectF &visible)
{
    Opening result{frame, false};
    QRectF &f = result.frame;
    const double w = drawerWidth;
    if (edge == 0) {
        if (f.x() - w < visible.x()) {
            result.mustMove = true;
            if (visible.width() < f.width() + w)
                f.setWidth(visible.width() - w);
            f.moveLeft(visible.x() + w);
        }
    } else if (visible.x() + visible.width() < f.x() + f.width() + w) {
        result.mustMove = true;
        if (visible.width() < f.width() + w)
            f.setWidth(visible.width() - w);
        // Needs the narrowed width: on a screen from 0 to 1000, a panel of 200 cuts a 900 wide
        // frame to 800 and puts its left at 0.
        f.moveLeft(visible.x() + visible.width() - w - f.width());
    }
    return result;
}

QRectF frameWithDrawer(const QRectF &frame, int drawerWidth, unsigned edge)
{
    return edge == 0 ? frame.adjusted(-drawerWidth, 0, 0, 0) : frame.adjusted(0, 0, drawerWidth, 0);
}

QRectF frameWithoutDrawer(const QRectF &frameWithDrawer, int drawerWidth, unsigned edge)
{
    return edge == 0 ? frameWithDrawer.adjusted(drawerWidth, 0, 0, 0)
                     : frameWithDrawer.adjusted(0, 0, -drawerWidth, 0);
}

} // namespace TLMAccountsDrawerFrame
