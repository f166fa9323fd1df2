// The kit outline's drawing: what ZARNRowDrawing asks of it, the passes around Qt's drawing of the
// rows (backgrounds and the selection's fill before, its outline after), and the disclosure
// indicators in place of Qt's branch arrows.

#include "widgets/outlines/ZARNOutlineView.h"

#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"
#include "widgets/tables/ZARNRowDrawing.h"
#include "widgets/tables/ZARNTableViewEmptyStringOverlayView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

// Paints the outline in layers and answers the row questions those layers depend on. paintEvent
// first has beginPaint record which rows are painted and how they are selected, then draws the
// backgrounds and the selection's fill. QTreeView's painting then comes back through drawRow and
// drawBranches, and the filled rows are outlined last. initViewItemOption empties the brushes with
// which Qt would cover the lower layers. The setters change state that a paint reads, so each asks
// for a viewport repaint.
void ZARNOutlineView::setHighlightStyle(quint32 style)
{
    outlineHighlightStyle = style;
    viewport()->update();
}

void ZARNOutlineView::setHighlightsSelection(bool highlights)
{
    drawsSelection = highlights;
    viewport()->update();
}

void ZARNOutlineView::setHighlightFollowsIndentation(bool follows)
{
    followsIndentation = follows;
    viewport()->update();
}

void ZARNOutlineView::setCellInset(const QSizeF &cellInset)
{
    inset = cellInset;
    viewport()->update();
}

void ZARNOutlineView::setAlternatingRowBackgroundColors(const QList<QColor> &colors)
{
    rowBackgroundColors = colors;
    viewport()->update();
}

// The first row stands for every row. An empty outline has none to measure, so the font's height
// plus 4 is used.
double ZARNOutlineView::rowHeightWithoutSpacing() const
{
    const QModelIndex first = itemAtRow(0);
    if (first.isValid())
        return visualRect(first).height();
    return fontMetrics().height() + 4;
}

int ZARNOutlineView::rowAtViewportY(int y) const
{
    // Rows are of one height (uniformRowHeights), so the row is a division away.
    const double height = rowHeightWithoutSpacing();
    // Positions above the first row are refused before the division, because the conversion to an
    // integer drops the fraction: -5 / 20 would otherwise become row 0.
    if (height <= 0 || y + verticalOffset() < 0)
        return -1;
    // With rows 20 high and a vertical offset of 50, y = 15 gives 65 / 20 = 3.25, so row 3.
    const qint64 row = qint64((y + verticalOffset()) / height);
    return row < numberOfRows() ? int(row) : -1;
}

// The inverse of rowAtViewportY: row 3 at height 20 and offset 50 starts at y = 10. The width is
// the larger of the columns' total and the viewport, so a row reaches the right edge even when its
// columns do not. The row number is not checked.
QRectF ZARNOutlineView::rectOfRow(int row) const
{
    const double height = rowHeightWithoutSpacing();
    const double width = std::max(header()->length(), viewport()->width());
    return QRectF(-horizontalOffset(), row * height - verticalOffset(), width, height);
}

// The sources are asked in order of precedence: the pretence that all rows are selected, the
// selection saved for a batch, what the current paint recorded, and last the selection model.
bool ZARNOutlineView::isRowSelected(int row) const
{
    if (pretendAll)
        return row >= 0 && row < numberOfRows();
    // The binary search needs the saved row numbers in ascending order.
    if (savedBatchSelection)
        return std::binary_search(savedBatchSelection->begin(), savedBatchSelection->end(), qint64(row));
    const QModelIndex item = itemAtRow(row);
    if (!item.isValid() || !selectionModel())
        return false;
    // While painting, the row's selection is known; a row the selection holds whole is selected
    // when one of its cells may be (the selection model ignores the others).
    if (const std::optional<RowSelection> painting = paintedRowSelection(row);
        painting && painted->items[size_t(row - painted->first)] == item) {
        // A partly selected row matches neither case and goes on to the selection model, since
        // several ranges may together cover it.
        if (*painting == RowSelection::none)
            return false;
        if (*painting == RowSelection::whole) {
            const int columns = model()->columnCount(item.parent());
            for (int column = 0; column < columns; ++column)
                if (model()->flags(item.siblingAtColumn(column)).testFlag(Qt::ItemIsSelectable))
                    return true;
            return false;
        }
    }
    return selectionModel()->isRowSelected(item.row(), item.parent());
}

QColor ZARNOutlineView::alternatingRowBackgroundColor(bool odd) const
{
    // Fewer than two colours cannot alternate, so the palette's pair is used instead, from the
    // active group even in an inactive window.
    if (rowBackgroundColors.size() >= 2)
        return rowBackgroundColors[odd ? 1 : 0];
    return palette().color(QPalette::Active, odd ? QPalette::AlternateBase : QPalette::Base);
}

QImage ZARNOutlineView::customHighlightImageForRow(int row)
{
    if (!outlineDelegate)
        return {};
    const QModelIndex item = itemAtRow(row);
    return ZARNGuardedCall("the delegate's highlight image", QImage(), [&] {
        return outlineDelegate->outlineViewCustomHighlightImageForItem(this, item);
    });
}

bool ZARNOutlineView::highlightsCellContents(const QModelIndex &index, bool selected) const
{
    Q_UNUSED(index);
    // While measuring, the answer is yes for unselected cells too; otherwise a selected cell loses
    // its highlight during drag preparation or when selections are not drawn.
    return (selected && drawsSelection && !dragPrep) || measuring;
}

double ZARNOutlineView::highlightIndentationOfRow(int row) const
{
    if (!followsIndentation)
        return 0;
    const QModelIndex item = itemAtRow(row);
    // Adding the horizontal offset undoes scrolling: a column shown at -30 with an offset of 50
    // lies at 20 in the content.
    const double outlineLeft = header()->sectionViewportPosition(outlineTableColumn()) + horizontalOffset();
    return outlineLeft + ZARNRowDrawing::highlightIndentation(levelForRow(row), indentation(),
                                                              model() && model()->hasChildren(item));
}

void ZARNOutlineView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTreeView::initViewItemOption(option);
    // Qt fills alternate rows and the selection cell by cell, over the kit's bands and selection.
    option->palette.setBrush(QPalette::AlternateBase, Qt::NoBrush);
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
    // Qt's own fill stays only when selections are shown and the style does not leave them to the
    // kit.
    if (outlineHighlightStyle & ZARNTableDefaultHighlight::selectionDrawnByKit || !drawsSelection)
        option->palette.setBrush(QPalette::Highlight, Qt::NoBrush);
}

void ZARNOutlineView::paintEvent(QPaintEvent *event)
{
    if (drawingDisabled)
        return;
    const QRect clip = event->rect();
    if (outlineDelegate)
        ZARNGuardedCall("the delegate's drawing notice",
                        [&] { outlineDelegate->tableViewWillDrawRect(this, clip); });
    // Recorded after the delegate's notice, so a selection change made there is included.
    beginPaint(event->region());
    // Dropped on every way out, so that isRowSelected does not answer from an old paint's rows
    // later.
    const auto endPaint = qScopeGuard([this] { painted.reset(); });
    std::vector<int> filled;
    {
        // This painter must end with the block, before QTreeView opens its own on the same
        // viewport.
        QPainter painter(viewport());
        ZARNRowDrawing::drawBackground(painter, *this, clip);
        if (drawsSelection && (outlineHighlightStyle & ZARNTableDefaultHighlight::selectionDrawnByKit))
            filled = ZARNRowDrawing::highlightRows(painter, *this,
                                                   ZARNRowDrawing::selectedRowsNearClip(*this, clip));
        // An outline has no overlay: it draws the text itself, as the tables' overlay does.
        if (numberOfRows() == 0)
            if (const QString text = ZARNTableViewEmptyStringOverlayView::attributedEmptyString(
                    plainEmptyString, styledEmptyString);
                !text.isNull())
                ZARNTableViewEmptyStringOverlayView::drawEmptyString(painter, text,
                                                                     QRectF(viewport()->rect()));
    }
    QTreeView::paintEvent(event);
    if (filled.empty())
        return;
    QPainter painter(viewport());
    ZARNRowDrawing::outlineRows(painter, *this, filled);
}

void ZARNOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (outlineDelegate) {
        // The row is looked up at its vertical centre, away from the borders with its neighbours.
        const int row = rowAtViewportY(option.rect.center().y());
        const QRectF rect = rectOfRow(row);
        // Saving and restoring keeps a pen, clip or transform the delegate sets from reaching the
        // cells.
        painter->save();
        ZARNGuardedCall("the delegate's row drawing notice", [&] {
            outlineDelegate->outlineViewWillDrawItem(const_cast<ZARNOutlineView *>(this), *painter,
                                                     index.siblingAtColumn(0), rect);
        });
        painter->restore();
    }
    // drawRowCells refuses a row before painting any of it, so Qt can then draw the whole row
    // without doubling cells.
    if (!drawRowCells(painter, option, index))
        QTreeView::drawRow(painter, option, index);
}

void ZARNOutlineView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Qt's arrows are not drawn: an expandable row shows the delegate's indicator or the kit's,
    // unless the delegate keeps the row's marker hidden.
    if (!model() || !model()->hasChildren(index))
        return;
    auto *self = const_cast<ZARNOutlineView *>(this);
    // Only an explicit false hides the indicator: an empty optional does not equal false, so no
    // answer, or a call that throws, leaves it shown.
    if (outlineDelegate &&
        ZARNGuardedCall("the delegate's indentation marker question", std::optional<bool>(), [&] {
            return outlineDelegate->outlineViewShouldShowIndentationMarkerForItem(self, index);
        }) == false)
        return;
    const bool open = isExpanded(index);
    QImage image;
    if (outlineDelegate)
        image = ZARNGuardedCall("the delegate's indicator", QImage(), [&] {
            return open ? outlineDelegate->outlineViewExpandedIndicatorForItem(self, index)
                        : outlineDelegate->outlineViewCollapsedIndicatorForItem(self, index);
        });
    const QList<QImage> indicator =
        image.isNull() ? ZARNRowDrawing::disclosureImage(open) : QList<QImage>{image};
    // QRect::right() is the last pixel inside, so one more is where the cell begins: a branch area
    // at 0 with width 20 gives x = 20.
    const QRectF firstCellFrame(rect.right() + 1, rect.top(), 1, rect.height());
    ZARNRowDrawing::drawDisclosureIndicator(*painter, indicator, firstCellFrame);
}
