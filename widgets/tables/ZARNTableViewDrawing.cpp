// The kit table's drawing: what ZARNRowDrawing asks of it, and the passes around Qt's drawing of
// the cells (backgrounds and the selection's fill before, its outline and the drop marks after).

#include "widgets/tables/ZARNTableView.h"

#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/tables/ZARNRowDrawing.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"
#include "widgets/tables/ZARNTableViewDelegate.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// How far in from the left an insertion line starts: room for its circle.
constexpr double dropLineOffset = 8;

} // namespace

void ZARNTableView::setCellInset(const QSizeF &cellInset)
{
    inset = cellInset;
    viewport()->update();
}

void ZARNTableView::setAlternatingRowBackgroundColors(const QList<QColor> &colors)
{
    rowBackgroundColors = colors;
    viewport()->update();
}

QRectF ZARNTableView::rectOfRow(int row) const
{
    const double width = std::max(horizontalHeader()->length(), viewport()->width());
    return QRectF(-horizontalOffset(), rowViewportPosition(row), width, rowHeight(row));
}

bool ZARNTableView::isRowSelected(int row) const
{
    return selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
}

double ZARNTableView::rowHeightWithoutSpacing() const
{
    return verticalHeader()->defaultSectionSize() - intercellSpacingHeight();
}

QColor ZARNTableView::alternatingRowBackgroundColor(bool odd) const
{
    if (rowBackgroundColors.size() >= 2)
        return rowBackgroundColors[odd ? 1 : 0];
    return palette().color(QPalette::Active, odd ? QPalette::AlternateBase : QPalette::Base);
}

QImage ZARNTableView::customHighlightImageForRow(int row)
{
    if (!tableDelegate)
        return {};
    return ZARNGuardedCall("the delegate's highlight image", QImage(),
                           [&] { return tableDelegate->tableViewCustomHighlightImageForRow(this, row); });
}

bool ZARNTableView::highlightsCellContents(const QModelIndex &index, bool selected) const
{
    Q_UNUSED(index);
    return (selected && !dragPrep) || measuring;
}

int ZARNTableView::shownColumnPosition(int logicalColumn) const
{
    return tableColumnSet->position(logicalColumn);
}

void ZARNTableView::paintEvent(QPaintEvent *event)
{
    const QRect clip = event->rect();
    const QRectF bounds(0, 0, std::max(horizontalHeader()->length(), viewport()->width()),
                        std::max(verticalHeader()->length(), viewport()->height()));
    if (!ZARNRowDrawing::canDrawRect(QRectF(clip).translated(horizontalOffset(), verticalOffset()), bounds))
        return;
    if (tableDelegate)
        ZARNGuardedCall("the delegate's drawing notice",
                        [&] { tableDelegate->tableViewWillDrawRect(this, clip); });
    std::vector<int> filled;
    {
        QPainter painter(viewport());
        ZARNRowDrawing::drawBackground(painter, *this, clip);
        if (tableHighlightStyle & ZARNTableDefaultHighlight::selectionDrawnByKit)
            filled = ZARNRowDrawing::highlightRows(painter, *this,
                                                   ZARNRowDrawing::selectedRowsNearClip(*this, clip));
    }
    QTableView::paintEvent(event);
    if (filled.empty() && !dropMark)
        return;
    QPainter painter(viewport());
    ZARNRowDrawing::outlineRows(painter, *this, filled);
    drawDropMark(painter);
}

std::optional<ZARNTableView::DropMark> ZARNTableView::dropMarkAt(int row) const
{
    switch (dropIndicatorPosition()) {
    case OnItem:
        return DropMark{true, row, -1, -1};
    case AboveItem:
        return DropMark{false, -1, row - 1, row};
    case BelowItem:
        return DropMark{false, -1, row, row + 1};
    case OnViewport:
        return DropMark{true, -1, -1, -1};
    }
    return std::nullopt;
}

void ZARNTableView::drawDropMark(QPainter &painter)
{
    if (!dropMark)
        return;
    if (dropMark->onRow)
        ZARNRowDrawing::drawDropOnRow(painter, *this, dropMark->row);
    else
        ZARNRowDrawing::drawDropBetweenRows(painter, *this, dropMark->upperRow, dropMark->lowerRow,
                                            dropLineOffset);
}

void ZARNTableView::startDrag(Qt::DropActions supportedActions)
{
    // Qt makes the drag's picture first and then runs the drag in an event loop of its own, whose
    // first turn ends the preparation: the table draws as ever while the drag runs.
    dragPrep = true;
    QTimer::singleShot(0, this, [this] { dragPrep = false; });
    QTableView::startDrag(supportedActions);
    dragPrep = false;
}

void ZARNTableView::dragMoveEvent(QDragMoveEvent *event)
{
    // Qt works out where a drop would go only while it shows its own indicator; the kit draws its
    // own marks from that place.
    setDropIndicatorShown(true);
    QTableView::dragMoveEvent(event);
    setDropIndicatorShown(false);
    const int row = rowAt(qRound(event->position().y()));
    dropMark = event->isAccepted() ? dropMarkAt(row) : std::nullopt;
    viewport()->update();
}

void ZARNTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    dropMark.reset();
    QTableView::dragLeaveEvent(event);
    viewport()->update();
}

void ZARNTableView::dropEvent(QDropEvent *event)
{
    dropMark.reset();
    QTableView::dropEvent(event);
    viewport()->update();
}
