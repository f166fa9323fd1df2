// The arithmetic of the accounts panel's window frames, apart from any window so that it can be
// checked with plain rectangles.
//
// F is the window's frame without the panel. The panel takes w on its edge: opening grows the
// window by w on that side, closing shrinks it by w. Before opening, F moves (and, when the screen
// is too narrow, narrows) so that the window with its panel stays inside the screen's available
// frame V; the frame from before that change is kept, and closing puts it back unless the user has
// moved or resized the window meanwhile.
#pragma once

#include <QRectF>

namespace TLMAccountsDrawerFrame {

// The width the panel adds: w = c + (d − c) × 0.5 + 2, truncated, for content width c and the
// width d of the panel's frame.
int drawerWidth(double contentWidth, double frameWidth);

struct Opening
{
    // F after the screen rules; equal to the F given when the window need not move.
    QRectF frame;
    bool mustMove = false;
};
// The screen rules for opening on `edge` (0 left, anything else the right edge).
Opening openingFrame(const QRectF &frame, int drawerWidth, unsigned edge, const QRectF &visible);

// The window with the panel open on `edge`, from F; and F again from the window with the panel.
QRectF frameWithDrawer(const QRectF &frame, int drawerWidth, unsigned edge);
QRectF frameWithoutDrawer(const QRectF &frameWithDrawer, int drawerWidth, unsigned edge);

} // namespace TLMAccountsDrawerFrame
