// The painter of one row of a view-based kit table (ZARNViewBasedTableView): it draws the row's
// background (the table's two alternating colours, else its own background colour) and, while the
// row is selected, the kit's selection in the shape of the table's highlight style: a gradient
// with the active outline in the active window, a flat grey with the inactive outline elsewhere.
// It marks the row's cell widgets for repainting only when the row's selection flips, since they
// draw their text differently in a selected row (QVTableRowViewCell).
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;
class ZARNTableView;

class QVTableRowView
{
public:
    QVTableRowView() = default;
    virtual ~QVTableRowView() = default;

    ZARNTableView *tableView() const { return table; }
    // Not owned.
    void setTableView(ZARNTableView *tableView);

    // Where the row lies in the table's viewport; the row view draws in its own coordinates, its
    // bounds starting at (0, 0).
    QRectF frame() const { return rowFrame; }
    void setFrame(const QRectF &frame) { rowFrame = frame; }
    QRectF bounds() const { return {0, 0, rowFrame.width(), rowFrame.height()}; }

    // The table's row at the centre of the frame; -1 without a table.
    int row() const;
    bool isSelected() const;
    // Whether the selection shows as active: the table's window is the active window.
    bool selectionShouldDrawActive() const;
    // The table's base colour unless set.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color) { ownBackground = color; }
    bool wasSelectedInLastDraw() const { return wasSelected; }

    // Before the row is drawn: when its selection flipped since the last draw, every widget in the
    // row, at any depth, is marked for repainting.
    void viewWillDraw();
    // The selection over the whole row, less the table's row spacing.
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect);
    void drawBackgroundInRect(QPainter &painter, const QRectF &dirtyRect);

    // The selection's shape for a rect and a highlight style, and its outline.
    static QPainterPath selectionPath(const QRectF &rect, quint32 highlightStyle);
    static void drawOutline(QPainter &painter, const QRectF &rect, quint32 highlightStyle,
                            const QColor &color);

    // The widgets placed in the row (the cells' widgets and everything inside them).
    QList<QWidget *> rowWidgets() const;

private:
    QPointer<ZARNTableView> table;
    QRectF rowFrame;
    QColor ownBackground;
    bool wasSelected = false;
};
