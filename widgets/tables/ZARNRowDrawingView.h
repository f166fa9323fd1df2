// What the kit's row drawing (ZARNRowDrawing) and its cell delegate (ZARNTableCellDelegate) ask of
// the table or outline they draw, so that both views share one drawing. Rows are counted as the
// view shows them (an outline's visible rows); rects are in the viewport's coordinates.
#pragma once

#include <QColor>
#include <QImage>
#include <QModelIndex>
#include <QRectF>
#include <QSizeF>

class QAbstractItemView;

class ZARNRowDrawingView
{
public:
    // Tables and outlines differ in a few colours and marks.
    enum class Kind { table, outline };

    virtual ~ZARNRowDrawingView() = default;

    virtual Kind rowDrawingKind() const { return Kind::table; }
    // The view drawn: its viewport, palette, window, focus and enabled state.
    virtual QAbstractItemView *rowDrawingItemView() const = 0;
    // The bits of ZARNTableDefaultHighlight.
    virtual quint32 highlightStyle() const = 0;
    // Taken off each side of every cell's frame: the width left and right, the height top and bottom.
    virtual QSizeF cellInset() const = 0;

    virtual int numberOfDrawnRows() const = 0;
    // The row at a viewport y; -1 above or below every row.
    virtual int rowAtViewportY(int y) const = 0;
    // The whole width of the view (at least its viewport's) and the row's height with the spacing
    // below it.
    virtual QRectF rectOfRow(int row) const = 0;
    virtual bool isRowSelected(int row) const = 0;
    // The spacing between rows that a row's rect includes (the grid line).
    virtual double intercellSpacingHeight() const = 0;
    // The height of a row without its spacing, for the bands drawn beyond the rows.
    virtual double rowHeightWithoutSpacing() const = 0;
    // The background of even rows (odd false) and odd rows.
    virtual QColor alternatingRowBackgroundColor(bool odd) const = 0;
    virtual bool usesAlternatingRowBackgroundColors() const = 0;
    // The program's picture for the selection of a row, drawn instead of the colours; null for none.
    virtual QImage customHighlightImageForRow(int row) = 0;

    // Whether the cell's text is prepared as selected text (white, and bold with a shadow by style).
    virtual bool highlightsCellContents(const QModelIndex &index, bool selected) const = 0;
    // The position of a model column among the shown columns, left to right; -1 when hidden.
    virtual int shownColumnPosition(int logicalColumn) const = 0;
    virtual int numberOfShownColumns() const = 0;

    // An outline draws no selection at all while this is false.
    virtual bool highlightsSelection() const { return true; }
    // How far the selection of a row starts right of the row's left edge.
    virtual double highlightIndentationOfRow(int row) const
    {
        Q_UNUSED(row);
        return 0;
    }
};
