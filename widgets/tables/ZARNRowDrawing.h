// The kit's own drawing of table and outline rows, around what Qt's view draws of the cells:
// alternating row backgrounds (also beyond the rows), the selection in the shape and colours of the
// view's highlight style (ZARNTableDefaultHighlight bits), the marks of a drop, and an outline's
// disclosure triangles. Colours come from ZARNNSTableViewSelectionColorAdditions. Everything is in
// the viewport's coordinates.
#pragma once

#include "widgets/tables/ZARNRowDrawingView.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <functional>
#include <vector>

class QPainter;

namespace ZARNRowDrawing {

// Whether a rect is worth drawing: not more than 1000 points left of or above the bounds' origin, and
// not wider or higher than the bounds by more than 2000.
bool canDrawRect(const QRectF &rect, const QRectF &bounds);

// The alternating backgrounds of a clip rect.
struct BandLayout
{
    QRectF clip;
    double firstRowTop = 0; // the top of row 0 (of where it would be, without rows)
    double rowHeight = 0;   // without the spacing
    double intercellSpacing = 0;
    int numberOfRows = 0;
    int firstRowInClip = -1; // -1 when no row lies in the clip
    int lastRowInClip = -1;
    QRectF lastRowRect; // the last row's rect, when there are rows
    std::function<QRectF(int)> rectOfRow;
};
struct Band
{
    QRectF rect;
    bool odd;
};
// Bands across the clip's width, each made whole points outward: above row 0 (when the clip starts
// above it) bands of the row height upwards, the first odd, up to the first whose top is above the
// clip; then the rows in the clip at their own heights; then below them bands of the row height
// with its spacing, continuing the rows' parity, down to the clip's bottom.
std::vector<Band> alternatingBands(const BandLayout &layout);
void drawBackground(QPainter &painter, const ZARNRowDrawingView &view, const QRect &clip);

// The selected rows from the one just above the clip to the last in it; none when no row lies in it.
std::vector<int> selectedRowsNearClip(const ZARNRowDrawingView &view, const QRect &clip);
// The rect a row's selection fills: the row without its spacing, moved right by its indentation.
QRectF highlightRectOfRow(const ZARNRowDrawingView &view, int row);
// The selection's shape for a style: the rect, round ends (radius half the height) or rounded
// corners (radius 0.2 of it); rectangular wins over both, round ends over rounded corners.
QPainterPath selectionShape(const QRectF &rect, quint32 style);
// Fills each row's selection, or draws the program's picture in its shape; answers the rows that
// were filled, which `outlineRows` frames once the cells are drawn.
std::vector<int> highlightRows(QPainter &painter, ZARNRowDrawingView &view, const std::vector<int> &rows);
void outlineRows(QPainter &painter, const ZARNRowDrawingView &view, const std::vector<int> &rows);

// How far text clears the rounded ends of a selection in the first and last columns: a quarter of
// the cell's height with round ends, an eighth with rounded corners, in whole points; 0 otherwise.
int roundedEndTextInset(quint32 style, double cellHeight);

// A drop on a row: -1 frames the visible area; a row beyond the rows draws nothing.
void drawDropOnRow(QPainter &painter, ZARNRowDrawingView &view, int row);
// An insertion line between two rows (upper -1 and lower 0: at the top of the visible area; the last
// row and the row count: under the last row), starting `offset` points in with a circle.
void drawDropBetweenRows(QPainter &painter, const ZARNRowDrawingView &view, int upperRow, int lowerRow,
                         double offset);

// Outlines: the indentation of a row's selection when it follows the indentation (whole points of
// level × indentation, and 16 more for a leaf below the top level).
double highlightIndentation(int level, double indentationPerLevel, bool expandable);
// The image named "expanded" or "collapsed".
QList<QImage> disclosureImage(bool expanded);
// Where a disclosure image is drawn: left of the first column's cell frame, centred on it
// vertically, in whole points.
QRectF disclosureIndicatorRect(const QSizeF &imageSize, const QRectF &firstCellFrame);
void drawDisclosureIndicator(QPainter &painter, const QList<QImage> &image, const QRectF &firstCellFrame);

} // namespace ZARNRowDrawing
