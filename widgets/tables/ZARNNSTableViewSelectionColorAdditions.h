// The colours every kit table and outline draws its selected rows with, class-wide: a fill and an
// outline colour for the active and the inactive look, and a gradient for the active look, all
// derived from one base colour: the kit's default highlight colour (ZARNTableDefaultHighlight)
// when there is one, else the system's accent colour (the application palette's active Highlight).
//
// They are computed on first use and again every time the application becomes active, which picks
// up a changed accent colour or user default; the gradient is made on first use after each
// refresh and kept until the next.
#pragma once

#include <QColor>

#include <memory>

class QWidget;

struct ZARNSelectionGradient
{
    // Lighter and paler at the top of a row, slightly deeper at its bottom.
    QColor start;
    QColor end;
};

namespace ZARNNSTableViewSelectionColorAdditions {

// Computes the colours again and drops the gradient.
void refreshColors();
// Refreshes whenever the application becomes active from now on; kit views call it as they are made.
void observeApplicationActivation();

// Whether `view`'s selection shows as active: the view or an editor open in it has its window's
// focus, the window is the active window, and the view is enabled.
bool selectionShouldDrawActive(const QWidget *view);

// The active colours when `view`'s selection shows as active, else the inactive ones.
QColor selectionColor(const QWidget *view);
QColor selectionOutlineColor(const QWidget *view);

// The base colour.
QColor selectionActiveColor();
// Grey 0.7.
QColor selectionInactiveColor();
// Hue and saturation of the base colour, its brightness × 0.8, opaque.
QColor selectionOutlineActiveColor();
// The same rule on grey 0.7: grey 0.56.
QColor selectionOutlineInactiveColor();

// From hue h, saturation s and brightness b of the base colour: (h, s − 0.3, b + 0.2) at the top to
// (h, s − 0.05, b − 0.05) at the bottom, each component held within 0 to 1. The same object until
// the next refresh.
std::shared_ptr<const ZARNSelectionGradient> selectionGradient();

} // namespace ZARNNSTableViewSelectionColorAdditions
