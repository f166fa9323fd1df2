// Centring and gathering on any item view. The row's index is found per call: centring is a single
// step the user or the program takes now and then, never in a loop over rows.

#include "widgets/tables/QVNSTableViewAdditions.h"

#include "foundation/diagnostics/QVLog.h"
#include "platform/QVUserDefaults.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNTableColumns.h"

#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <limits>

namespace QVNSTableViewAdditions {

namespace {

QHeaderView *horizontalHeaderOf(const QAbstractItemView &view)
{
    if (const auto *table = qobject_cast<const QTableView *>(&view))
        return table->horizontalHeader();
    if (const auto *tree = qobject_cast<const QTreeView *>(&view))
        return tree->header();
    return nullptr;
}

// Turns a row number into its index in column 0. In a tree the rows are counted as shown, so
// children of expanded items count and those of collapsed ones do not. No model or a negative row
// gives an invalid index, which rectOfRow turns into an empty rectangle.
QModelIndex indexOfRow(const QAbstractItemView &view, qint64 row)
{
    const QAbstractItemModel *model = view.model();
    if (!model || row < 0)
        return {};
    // The outline view keeps its visible rows: no walk from the top.
    if (const auto *outline = qobject_cast<const ZARNOutlineView *>(&view))
        return outline->itemAtRow(row);
    if (const auto *tree = qobject_cast<const QTreeView *>(&view)) {
        QModelIndex index = model->index(0, 0, tree->rootIndex());
        // Row 3 is three steps down from the first item; running out of items ends the walk with
        // an invalid index.
        for (qint64 step = 0; step < row && index.isValid(); ++step)
            index = tree->indexBelow(index);
        return index;
    }
    return row < model->rowCount(view.rootIndex()) ? model->index(int(row), 0, view.rootIndex())
                                                   : QModelIndex();
}

qint64 firstSelectedRow(const QAbstractItemView &view)
{
    const QItemSelectionModel *selection = view.selectionModel();
    if (!selection || !selection->hasSelection())
        return -1;
    if (const auto *outline = qobject_cast<const ZARNOutlineView *>(&view)) {
        qint64 first = -1;
        outline->forEachSelectedRow([&first](qint64 row) {
            first = row;
            return std::numeric_limits<qint64>::max(); // the first one is all that is wanted
        });
        return first;
    }
    // Here a row counts when the whole of it is selected, and the walk stops at the first such
    // row.
    if (const auto *tree = qobject_cast<const QTreeView *>(&view)) {
        qint64 row = 0;
        for (QModelIndex index = view.model()->index(0, 0, tree->rootIndex()); index.isValid();
             index = tree->indexBelow(index), ++row)
            if (selection->isRowSelected(index.row(), index.parent()))
                return row;
        return -1;
    }
    qint64 first = -1;
    // The selected indexes come in no set order, so the smallest row is looked for: of 7, 3 and 5
    // it is 3.
    for (const QModelIndex &index : selection->selectedIndexes())
        if (index.parent() == view.rootIndex() && (first < 0 || index.row() < first))
            first = index.row();
    return first;
}

QRect visibleArea(const QAbstractItemView &view)
{
    return QRect(QPoint(0, 0), view.viewport()->size());
}

// Both the view's own property and the user default can turn the animation off; either counts as
// on while it is unset.
bool wantsAnimation(const QAbstractItemView &view)
{
    const QVariant animate = QVUserDefaults::objectForKey(animateWhenCenteringSelectionKey);
    return animateCenterSelection(view) && (!animate.isValid() || animate.toBool());
}

} // namespace

// Climbs to the ancestor placed directly in the viewport, whose geometry is in the coordinates
// indexAt expects, and takes the column of the cell at its centre. Null when the widget is not
// inside the viewport, the header has no column set or no cell lies there.
ZARNTableColumn *tableColumnForView(const QAbstractItemView &view, const QWidget *cellView)
{
    const QWidget *viewport = view.viewport();
    const QWidget *cell = cellView;
    while (cell && cell->parentWidget() != viewport)
        cell = cell->parentWidget();
    const ZARNTableColumns *columns = ZARNTableColumns::of(horizontalHeaderOf(view));
    if (!cell || !columns)
        return nullptr;
    const QModelIndex index = view.indexAt(cell->geometry().center());
    return index.isValid() ? columns->column(index.column()) : nullptr;
}

void setAnimateCenterSelection(QAbstractItemView &view, bool animate)
{
    view.setProperty(animateCenterSelectionProperty, animate);
}

bool animateCenterSelection(const QAbstractItemView &view)
{
    const QVariant animate = view.property(animateCenterSelectionProperty);
    return !animate.isValid() || animate.toBool();
}

// A strip in viewport coordinates, so its top is negative for a row scrolled off above.
// QRect::right() is the last pixel inside, hence the 1: a cell ending at pixel 399 in a viewport
// 300 wide gives a width of 400.
QRect rectOfRow(const QAbstractItemView &view, qint64 row)
{
    const QModelIndex index = indexOfRow(view, row);
    if (!index.isValid())
        return {};
    const QRect cell = view.visualRect(index);
    return QRect(0, cell.top(), std::max(view.viewport()->width(), cell.right() + 1), cell.height());
}

void centerRowInVisibleArea(QAbstractItemView &view, qint64 row)
{
    const QRect rowRect = rectOfRow(view, row);
    if (rowRect.isEmpty())
        return;
    const QRect visible = visibleArea(view);
    // How far the row's middle lies below the viewport's: in a viewport 200 high, a row 20 high at
    // 300 gives 300 - (100 - 10) = 210. It is added to the scroll bar's value, so the bar has to
    // count in pixels.
    const int offset = int(std::lround(rowRect.top() - (visible.height() * 0.5 - 0.5 * rowRect.height())));
    const QPoint target(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value() + offset);
    if (wantsAnimation(view)) {
        ZARNNSViewAdditions::smoothScrollPoint(&view, target);
        return;
    }
    // The bar keeps the value within its range, so rows near either end stay off centre.
    view.verticalScrollBar()->setValue(target.y());
    QTimer::singleShot(1, &view, [viewport = view.viewport()] { viewport->update(); });
}

void centerRowIfNotInVisibleArea(QAbstractItemView &view, qint64 row)
{
    const QRect rowRect = rectOfRow(view, row);
    if (rowRect.isEmpty())
        return;
    const QRect visible = visibleArea(view);
    // A row that shows in part counts as outside, and so does one taller than the viewport.
    if (rowRect.top() < visible.top() || rowRect.bottom() > visible.bottom())
        centerRowInVisibleArea(view, row);
}

void centerSelectionInVisibleArea(QAbstractItemView &view)
{
    if (const qint64 row = firstSelectedRow(view); row >= 0)
        centerRowInVisibleArea(view, row);
}

void centerSelectionIfNotInVisibleArea(QAbstractItemView &view)
{
    if (const qint64 row = firstSelectedRow(view); row >= 0)
        centerRowIfNotInVisibleArea(view, row);
}

// The base widths plus the room between and around the columns. Three columns of 300 in all with a
// spacing of 1 come to 300 + 0 + (1 + 5) * 2 + 2 = 314.
int gatheredWidth(double baseWidthSum, int columnCount, double spacing)
{
    const int k = columnCount >= 2 ? 2 : 1;
    return int(baseWidthSum + (spacing - 1) * (columnCount - 2) + (std::ceil(spacing * 0.5) + 5) * k +
               (columnCount - 1));
}

// Sets the columns to their base widths and gives the viewport's spare width to the ones
// usesRemainder picks. Without spare width, or without a predicate, they stay at their base
// widths.
void gatherTableColumns(QAbstractItemView &view,
                        const std::function<bool(const ZARNTableColumn &)> &usesRemainder, double spacing)
{
    QHeaderView *header = horizontalHeaderOf(view);
    const ZARNTableColumns *columnSet = ZARNTableColumns::of(header);
    if (!columnSet)
        return;
    const QList<ZARNTableColumn *> columns = columnSet->tableColumns();
    QList<int> remainderColumns; // positions
    QList<double> baseWidths;
    double sum = 0;
    for (int position = 0; position < columns.size(); ++position) {
        const ZARNTableColumn &column = *columns.at(position);
        if (usesRemainder && usesRemainder(column))
            remainderColumns.append(position);
        const double base = column.identifier == dateColumnIdentifier
                                ? double(ZARNNSTableColumnAdditions::dataWidth(&view, column.logicalIndex))
                                : column.minWidth;
        baseWidths.append(base);
        sum += base;
    }
    // Qt's cells touch: the spacing the width allows for is the grid line a table draws.
    const auto *table = qobject_cast<const QTableView *>(&view);
    if (spacing < 0)
        spacing = table && table->showGrid() ? 1 : 0;
    const int remainder = view.viewport()->width() - gatheredWidth(sum, int(columns.size()), spacing);
    // If the gathered width is 314 in a viewport 501 wide, 187 is left: two picked columns get 93
    // each, and the first of them the odd pixel as well.
    const int share =
        remainder > 0 && !remainderColumns.isEmpty() ? remainder / int(remainderColumns.size()) : 0;
    for (int position = 0; position < columns.size(); ++position) {
        int width = int(baseWidths.at(position));
        if (remainderColumns.contains(position))
            width += share;
        if (!remainderColumns.isEmpty() && position == remainderColumns.first() &&
            remainder > share * remainderColumns.size())
            width += remainder - share * int(remainderColumns.size());
        header->resizeSection(columns.at(position)->logicalIndex, width);
    }
}

// Gives the flexible columns the width the fixed ones leave, in proportion to their present
// widths. Run again on columns it has fitted, it finds the same sizes, so repeated refits do not
// make them drift.
void fitColumnsInProportion(QAbstractItemView &view,
                            const std::function<bool(const ZARNTableColumn &)> &flexible)
{
    QHeaderView *header = horizontalHeaderOf(view);
    const ZARNTableColumns *columnSet = ZARNTableColumns::of(header);
    // A view not yet shown has sections its header has not laid out: they would not add up.
    if (!columnSet || !flexible || !view.isVisible())
        return;
    struct Share
    {
        int logical;
        double width;
        int minimum;
    };
    QList<Share> shares;
    int available = view.viewport()->width();
    for (const ZARNTableColumn *column : columnSet->tableColumns()) {
        const int width = header->sectionSize(column->logicalIndex);
        if (!flexible(*column)) {
            available -= width;
            continue;
        }
        const int minimum =
            std::max({int(std::ceil(column->minWidth)), header->sectionSizeHint(column->logicalIndex), 1});
        // Taking a width as at least 1 keeps the sum of the widths above zero while a column still
        // shares.
        shares.append({column->logicalIndex, double(std::max(width, 1)), minimum});
    }
    if (shares.isEmpty())
        return;
    // Columns that their share would make narrower than their minimum take the minimum, and the
    // others share what is left, until every share is at least its minimum.
    QList<bool> atMinimum(shares.size(), false);
    // What the columns still sharing in proportion have between them, and their present widths.
    int left = 0;
    double widths = 0;
    // Recounted from the start on each pass. When the minimums need more than there is, left turns
    // negative, the remaining shares fall below their minimums too, and the columns together run
    // past the viewport.
    const auto divide = [&] {
        left = available;
        widths = 0;
        for (qsizetype i = 0; i < shares.size(); ++i) {
            if (atMinimum[i])
                left -= shares[i].minimum;
            else
                widths += shares[i].width;
        }
    };
    // With 300 to share, widths 100, 100 and 200 and minimums 90, 50 and 50, the shares are 75, 75
    // and 150; the first is held at 90 and the others divide 210 as 70 and 140. Holding a column
    // lowers the others' shares, so none has to be released, and a pass that holds no further
    // column ends the loop.
    for (bool settled = false; !settled;) {
        settled = true;
        divide();
        for (qsizetype i = 0; i < shares.size() && widths > 0; ++i) {
            if (!atMinimum[i] && shares[i].width * left / widths < shares[i].minimum) {
                atMinimum[i] = true;
                settled = false;
            }
        }
    }
    divide();
    QList<int> sizes(shares.size());
    int given = 0;
    qsizetype widest = -1;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        // Rounds down: 100 over three equal widths gives 33 each, and the pixel left over goes to
        // the first, as an equal size does not replace widest.
        sizes[i] = atMinimum[i] || widths <= 0 ? shares[i].minimum : int(shares[i].width * left / widths);
        if (!atMinimum[i]) {
            given += sizes[i];
            if (widest < 0 || sizes[i] > sizes[widest])
                widest = i;
        }
    }
    // What rounding down leaves goes to the widest, so that the last column ends at the edge.
    if (widest >= 0 && left > given)
        sizes[widest] += left - given;
    // A header can count sections hidden while it was being laid out at their old widths, which
    // would leave room to scroll to beyond the last column: its own pass recounts them.
    int shownLength = 0;
    for (int logical = 0; logical < header->count(); ++logical)
        shownLength += header->sectionSize(logical);
    if (header->length() != shownLength)
        header->resizeSections(QHeaderView::Interactive);
    for (qsizetype i = 0; i < shares.size(); ++i)
        if (header->sectionSize(shares[i].logical) != sizes[i])
            header->resizeSection(shares[i].logical, sizes[i]);
}

namespace {

// Refits a view's columns when its viewport's width changes.
class ViewportWidthWatch : public QObject
{
public:
    // The watch is a child of the view and goes with it, so nothing else has to delete it.
    ViewportWidthWatch(QAbstractItemView &view, std::function<void()> refit)
        : QObject(&view), refit(std::move(refit))
    {
        view.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport has its new size by the time the event comes, so refit can read it. A
        // change of height alone does not matter to the columns.
        if (event->type() == QEvent::Resize && static_cast<QResizeEvent *>(event)->size().width() !=
                                                   static_cast<QResizeEvent *>(event)->oldSize().width())
            refit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> refit;
};

} // namespace

// Ties the fit to the view through a filter on its viewport and a connection to its header. Each
// call adds another of both, so one call per view is enough.
void keepColumnsFittedInProportion(QAbstractItemView &view,
                                   std::function<bool(const ZARNTableColumn &)> flexible)
{
    QPointer<QAbstractItemView> guarded(&view);
    const auto refit = [guarded, flexible] {
        if (guarded)
            fitColumnsInProportion(*guarded, flexible);
    };
    new ViewportWidthWatch(view, refit);
    // Sections shown, hidden or added change the header's geometry; the fit waits for the change
    // to be whole.
    if (QHeaderView *header = horizontalHeaderOf(view))
        QObject::connect(header, &QHeaderView::geometriesChanged, &view, refit, Qt::QueuedConnection);
    // Does nothing while the view is not visible; the fit then comes with a later change of width
    // or header geometry.
    refit();
}

} // namespace QVNSTableViewAdditions

void QVNSTableHeaderCellAdditions::QVdrawWithFrame()
{
    QVLog(QStringLiteral("%@"), QStringLiteral("QVdrawWithFrame:inView:"));
}
