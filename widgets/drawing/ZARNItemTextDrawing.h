// A cell of text alone drawn as Qt's Fusion style draws an item view item (CE_ItemViewItem), pixel
// for pixel, at a fraction of the cost. The style lays a cell's text out three times (for its size,
// to elide it, and to draw it); this draws the cell's ground, then its text laid out once (and once
// more only when it is too wide and must be elided), then the focus frame. Cells it does not match
// (an icon, a check box, wrapped or multi-line text, an editing frame, another style) are left to
// the style. A view whose style sheet only sets its items' height draws them as Fusion does, so
// its cells are drawn the quick way too.
#pragma once

#include <memory>

class QPainter;
class QStyle;
class QStyleOptionViewItem;

namespace ZARNItemTextDrawing {

// Texts laid out for cells, kept for the cells drawn again: a view's cells mostly show the same
// texts in the same widths from one painting to the next.
class LaidOutTexts
{
public:
    LaidOutTexts();
    ~LaidOutTexts();
    struct Kept;
    std::unique_ptr<Kept> kept;
};

// Whether `draw` draws the cell exactly as `style` does.
bool drawsLikeStyle(const QStyleOptionViewItem &cell, const QStyle *style);

// Draws a cell that drawsLikeStyle accepts, its text laid out again or taken from `texts`.
void draw(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style,
          LaidOutTexts *texts = nullptr);

// Whether the row's ground behind a cell (PE_PanelItemViewRow) draws nothing under `style`: Fusion
// draws it as Qt's common style does, the highlight of a selected cell or the alternate ground of an
// alternate row, and neither shows for a cell that is not selected and has no alternate brush.
bool rowGroundDrawsNothing(const QStyleOptionViewItem &cell, const QStyle *style);

// The cell drawn the quick way when it matches, else by the style.
void drawItem(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style,
              LaidOutTexts *texts = nullptr);

} // namespace ZARNItemTextDrawing
