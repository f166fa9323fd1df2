// The kit's outline view. Calls into the delegate go through the guarded calls, so that nothing the
// program answers throws into Qt's event handling.

#include "widgets/outlines/ZARNOutlineView.h"

#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/tables/ZARNNSTableHeaderView.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"
#include "widgets/tables/ZARNTableCellDelegate.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNTableKeys.h"
#include "widgets/tables/ZARNTableTextCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <climits>
#include <numeric>

// Shows a tree model as a flat run of numbered rows and lets selection, copying, clicks and
// in-place editing work in those numbers. rebuildVisibleRows makes the list of shown rows when it
// is first needed, and the look-ups by row, item and level call it before they read the list.
// Selections are turned into row numbers and back, grouped by parent so that large outlines stay
// quick. Key and mouse events that go on to Qt pass through runAsUserInput, which tells the
// delegate when the user changed the selection. Columns are named by their position among the
// shown ones in most calls and are turned into the header's logical indexes before Qt sees them.
const QString ZARNOutlineViewKeyDownNotification = QStringLiteral("ZARNOutlineViewKeyDownNotification");

namespace {

// Each outline takes this value in its constructor, so a change affects the outlines made
// afterwards and not those that exist already.
quint32 outlineDefaultHighlightStyle = ZARNOutlineView::initialDefaultHighlightStyle;

// The width of the strip where an Alt-click expands or collapses the selection.
constexpr int disclosureBandWidth = 16;

} // namespace

void ZARNOutlineView::setDefaultHighlightStyle(quint32 style)
{
    outlineDefaultHighlightStyle = style;
}

quint32 ZARNOutlineView::defaultHighlightStyle()
{
    return outlineDefaultHighlightStyle;
}

ZARNOutlineView::ZARNOutlineView(QWidget *parent)
    : QTreeView(parent), userSelection(*this), outlineHighlightStyle(outlineDefaultHighlightStyle)
{
    setObjectName(QStringLiteral("outlineView"));
    auto *header = new ZARNNSTableHeaderView(Qt::Horizontal, this);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    header->setStretchLastSection(false);
    setHeader(header);
    // Built on the header, so the header has to exist first. The column methods below go through
    // this object rather than through QTreeView's own column calls.
    tableColumnSet = new ZARNTableColumns(header);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Qt then measures one row and takes its height for all of them, which keeps long outlines
    // quick but requires that every row really has the same height.
    setUniformRowHeights(true);
    cellDelegate = new ZARNTableCellDelegate(*this, this);
    setItemDelegate(cellDelegate);
    setDropIndicatorShown(false);
    // anyRowOpened is only ever raised here. Closing a row does not lower it, as other rows may
    // still be open, so the outline keeps walking its rows until a reset or a new model.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &item) {
        anyRowOpened = true;
        rowsMayHaveChanged();
        // Rows that open while a drag hovers are Qt's auto-expanding.
        if (state() == DraggingState)
            autoExpanded.append(item);
    });
    connect(this, &QTreeView::collapsed, this, [this] { rowsMayHaveChanged(); });
}

ZARNOutlineView::~ZARNOutlineView() = default;

// The base class takes the model first, so that the column set and the row list are brought up to
// date against the new one.
void ZARNOutlineView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // A new model comes with every row closed.
    anyRowOpened = false;
    tableColumnSet->modelDidChange();
    rowsMayHaveChanged();
    if (model) {
        // These are the signals after which a row may have another number or be gone. A change of
        // data alone is not among them, since it moves no row.
        const auto changed = [this] { rowsMayHaveChanged(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        // Names the tree column outright. At Qt's default of -1 the branches would be drawn in
        // whichever column stands first, and would change column when the user drags another to
        // the front.
        setTreePosition(tableColumnSet->logicalIndex(0));
    }
}

// Qt forgets which rows were expanded on a reset, so the outline may go back to the short way of
// counting only the root's rows.
void ZARNOutlineView::reset()
{
    QTreeView::reset();
    anyRowOpened = false;
    rowsMayHaveChanged();
}

// Rows.

void ZARNOutlineView::rebuildVisibleRows() const
{
    // Callers may ask as often as they like: the list is made again only after it was marked out
    // of date.
    if (visibleRowsValid)
        return;
    visibleRows.clear();
    visibleParents.clear();
    visibleLevels.clear();
    // The hash from item to row belongs to the old list. It is not filled here but by the first
    // rowForItem that needs it.
    rowOfItemValid = false;
    // Set before the early returns, so that an outline without a model and one with no open row
    // also count as built.
    visibleRowsValid = true;
    flatRows = false;
    flatRowCount = 0;
    const QAbstractItemModel *source = model();
    if (!source)
        return;
    // With no row open the rows are the root's: a register of 100,000 entries is then not walked
    // after each reset.
    if (!anyRowOpened) {
        // Only the count is kept and the three lists stay empty: shown row n is simply child n of
        // the root. Code that reads the lists directly must deal with this case first.
        flatRows = true;
        flatRowCount = size_t(std::max(0, source->rowCount(rootIndex())));
        return;
    }
    // Depth first, as the outline shows its rows: a row, then its children while it is expanded.
    // Each parent's number of rows is asked once, and the lists are sized for the top rows.
    struct Level
    {
        QModelIndex parent;
        int next = 0;
        int count = 0;
    };
    // A stack with one entry per open level, in place of recursion. With A expanded over A1 and A2
    // and followed by B, the rows come out as A, A1, A2, B with levels 0, 1, 1, 0.
    std::vector<Level> pending;
    const QModelIndex root = rootIndex();
    const int topCount = source->rowCount(root);
    visibleRows.reserve(size_t(topCount));
    visibleParents.reserve(size_t(topCount));
    visibleLevels.reserve(size_t(topCount));
    pending.push_back({root, 0, topCount});
    while (!pending.empty()) {
        // This reference holds only until the push_back at the end of the loop, which may move the
        // entries. That is why `next` is advanced and the parent copied before it.
        Level &level = pending.back();
        if (level.next >= level.count) {
            pending.pop_back();
            continue;
        }
        const QModelIndex parent = level.parent;
        const QModelIndex item = source->index(level.next++, 0, parent);
        visibleRows.push_back(item);
        visibleParents.push_back(parent);
        // The root's entry is always at the bottom of the stack, so a top row has level 0, its
        // child level 1 and so on.
        visibleLevels.push_back(int(pending.size()) - 1);
        // The model's answer first: it is mostly no, and quicker than the view's look-up.
        if (source->hasChildren(item) && isExpanded(item))
            pending.push_back({item, 0, source->rowCount(item)});
    }
}

// Counts the children of expanded rows too, not just the top rows.
qint64 ZARNOutlineView::numberOfRows() const
{
    rebuildVisibleRows();
    return qint64(shownRowCount());
}

// A row outside the outline gives an invalid index, so callers can pass the result of a hit test
// unchecked and ask isValid() afterwards.
QModelIndex ZARNOutlineView::itemAtRow(qint64 row) const
{
    rebuildVisibleRows();
    return row >= 0 && row < qint64(shownRowCount()) ? shownItem(size_t(row)) : QModelIndex();
}

// Gives -1 for an item that is not shown, such as a child of a closed row.
qint64 ZARNOutlineView::rowForItem(const QModelIndex &item) const
{
    rebuildVisibleRows();
    if (flatRows) {
        // No look-up is needed in a flat outline, but the item must belong to this model, lie
        // directly under the root and be within the count. A child's row() would otherwise be
        // taken for a top row's number.
        if (!item.isValid() || item.model() != model() || item.row() >= qint64(flatRowCount) ||
            item.parent() != rootIndex())
            return -1;
        return item.row();
    }
    // Filled on the first question after a rebuild, so that a change of rows costs nothing here
    // unless someone asks for a row by its item.
    if (!rowOfItemValid) {
        rowOfItem.clear();
        rowOfItem.reserve(qsizetype(visibleRows.size()));
        for (size_t row = 0; row < visibleRows.size(); ++row)
            rowOfItem.insert(visibleRows[row], qint64(row));
        rowOfItemValid = true;
    }
    // The list holds first-column indexes, so a cell of any other column is first led back to
    // column 0 of its row.
    return rowOfItem.value(item.siblingAtColumn(0), -1);
}

// Top rows have level 0, and -1 means that there is no such row.
int ZARNOutlineView::levelForRow(qint64 row) const
{
    rebuildVisibleRows();
    return row >= 0 && row < qint64(shownRowCount()) ? shownLevel(size_t(row)) : -1;
}

// Selection.

void ZARNOutlineView::selectAllByUser()
{
    // The same selection as selectAll, but run as the user's doing so that the delegate hears of
    // the change.
    runAsUserInput([this] { selectAll(); });
}

void ZARNOutlineView::selectRowIndexes(const std::vector<qint64> &rows, bool extend)
{
    // Numbers outside the outline are dropped by selectionOfRows. Without `extend`, a list that
    // ends up empty therefore clears the selection.
    if (selectionModel())
        selectionModel()->select(selectionOfRows(rows), (extend ? QItemSelectionModel::Select
                                                                : QItemSelectionModel::ClearAndSelect) |
                                                            QItemSelectionModel::Rows);
}

void ZARNOutlineView::selectAll()
{
    // Qt decides what selecting all means in the other modes. Only where many separate rows may be
    // selected is the selection built here.
    if (!selectionModel() || (selectionMode() != ExtendedSelection && selectionMode() != MultiSelection)) {
        QTreeView::selectAll();
        return;
    }
    // The Rows flag is left out because each range already runs from column 0 to the last column.
    selectionModel()->select(selectionOfAllRows(), QItemSelectionModel::ClearAndSelect);
}

// Leaves the selection model as it is. While this is on, selectedRowIndexes answers with every
// shown row, and the real selection comes back when it is turned off.
void ZARNOutlineView::setPretendAllIsSelected(bool pretend)
{
    pretendAll = pretend;
    viewport()->update();
}

std::vector<qint64> ZARNOutlineView::selectedRowIndexes() const
{
    // Three sources in order of rank: the pretended selection, then the rows of a running batch,
    // then the selection model.
    if (pretendAll) {
        std::vector<qint64> all(static_cast<size_t>(numberOfRows()));
        std::iota(all.begin(), all.end(), qint64(0));
        return all;
    }
    // During batchExpandOrCollapse the row numbers shift with each row that opens or closes, so
    // whoever asks meanwhile gets the rows the batch was started with.
    if (batchRows)
        return *batchRows;
    if (!selectionModel() || !selectionModel()->hasSelection())
        return {};
    return rowsOfSelection(selectionModel()->selection());
}

std::vector<qint64> ZARNOutlineView::rowsOfSelection(const QItemSelection &selection) const
{
    std::vector<qint64> rows;
    // Going on from row + 1 each time passes over nothing, so the result holds each selected shown
    // row once, in ascending order.
    visitRowsOfSelection(selection, [&rows](qint64 row) {
        rows.push_back(row);
        return row + 1;
    });
    return rows;
}

void ZARNOutlineView::forEachSelectedRow(const std::function<qint64(qint64 row)> &visit) const
{
    if (pretendAll || batchRows) {
        const std::vector<qint64> rows = selectedRowIndexes();
        for (size_t i = 0; i < rows.size();) {
            const qint64 next = visit(rows[i]);
            while (i < rows.size() && rows[i] < std::max(next, rows[i] + 1))
                ++i;
        }
        return;
    }
    // The selection is walked directly here, without first gathering its row numbers in a list.
    if (selectionModel() && selectionModel()->hasSelection())
        visitRowsOfSelection(selectionModel()->selection(), visit);
}

// Calls `visit` for the selected rows that are shown, in ascending order. Its answer is the row to
// go on from: 10 at row 3 passes over rows 4 to 9, while an answer at or below the current row
// means the next one, so the walk always moves forward. Selected items under a closed parent have
// no row and are not visited.
void ZARNOutlineView::visitRowsOfSelection(const QItemSelection &selection,
                                           const std::function<qint64(qint64 row)> &visit) const
{
    if (selection.isEmpty())
        return;
    // The selection of a tree holds a range per parent, which asking row by row would scan again
    // for every row: the ranges are sorted by parent once, and each row looks at its parent's.
    using Spans = std::vector<std::pair<int, int>>;
    QHash<QModelIndex, Spans> spansByParent;
    for (const QItemSelectionRange &range : selection)
        if (range.isValid())
            spansByParent[range.parent()].emplace_back(range.top(), range.bottom());
    for (Spans &spans : spansByParent) {
        // Sorted and merged, so that the one span starting at or before a row decides.
        std::sort(spans.begin(), spans.end());
        // Spans that overlap or touch become one: (0,3), (2,5), (6,6), (9,9) turn into (0,6),
        // (9,9). The + 1 below is what joins (6,6) to a span ending at 5.
        Spans merged;
        for (const auto &span : spans)
            if (!merged.empty() && span.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        spans = std::move(merged);
    }
    // Needs sorted spans that do not overlap. upper_bound finds the first span starting after the
    // row, so the one before it is the only one that can hold it. For row 7 and the spans (0,6),
    // (9,9) that is (0,6), which ends too early, so the answer is no.
    const auto holds = [](const Spans *spans, int row) {
        if (!spans)
            return false;
        const auto after = std::upper_bound(spans->begin(), spans->end(), std::make_pair(row, INT_MAX));
        return after != spans->begin() && std::prev(after)->second >= row;
    };
    rebuildVisibleRows();
    // Neighbouring rows often share a parent, so the last look-up is kept. An invalid index cannot
    // equal the parent of a nested row, which makes the first nested row always look its parent
    // up.
    QModelIndex lastParent;
    const Spans *lastSpans = nullptr;
    // This and lastSpans point into the hash, which must not be added to from here on.
    const Spans *rootSpans = nullptr;
    if (const auto root = spansByParent.constFind(rootIndex()); root != spansByParent.cend())
        rootSpans = &*root;
    // No row shown below another: each shown row is the top row of its number, so only the rows of
    // the spans are visited, not every shown row.
    const qint64 shown = qint64(shownRowCount());
    // The second case catches an outline whose rows were opened and closed again: as many rows are
    // shown as the root has, so none of them is nested. No range may lie under another parent
    // either. A shown row's number is then its model row.
    if (flatRows ||
        (spansByParent.size() == (rootSpans ? 1 : 0) && model() && shown == model()->rowCount(rootIndex()))) {
        qint64 row = 0;
        for (size_t span = 0; rootSpans && span < rootSpans->size(); ++span) {
            const auto [top, bottom] = (*rootSpans)[span];
            // Starting from the larger of the two keeps a jump made by `visit` across spans: after
            // a jump to 12, a span from 10 to 15 is taken up at 12. The end is cut to the last
            // shown row.
            for (row = std::max(row, qint64(top)); row <= std::min(qint64(bottom), shown - 1);)
                row = std::max(visit(row), row + 1);
        }
        return;
    }
    for (size_t row = 0; row < visibleRows.size();) {
        const Spans *spans = rootSpans;
        // The top rows' parent is the root: their level says so without comparing indexes.
        if (visibleLevels[row] > 0) {
            // Compared with the parent of the nested row before it; the hash is asked only when
            // the parent changes.
            const QModelIndex &parent = visibleParents[row];
            if (parent != lastParent) {
                lastParent = parent;
                const auto found = spansByParent.constFind(parent);
                lastSpans = found == spansByParent.cend() ? nullptr : &*found;
            }
            spans = lastSpans;
        }
        if (!holds(spans, visibleRows[row].row())) {
            ++row;
            continue;
        }
        // The row is taken from the answer of `visit`, but is always at least one further on.
        row = size_t(std::max(visit(qint64(row)), qint64(row) + 1));
    }
}

// Ascending rows give the fewest ranges, as a repeated row or a step back begins a new one.
QItemSelection ZARNOutlineView::selectionOfRows(const std::vector<qint64> &rows) const
{
    rebuildVisibleRows();
    const qint64 count = qint64(shownRowCount());
    // -1 ends the sequence, so a negative number in the list has to be passed over here or it
    // would cut off the rows after it. In an outline of 10 rows, -1, 3, 12, 4 hands on 3 and 4 and
    // then -1.
    return selectionOfRowsFrom([&rows, count, next = size_t(0)]() mutable {
        while (next < rows.size() && (rows[next] < 0 || rows[next] >= count))
            ++next;
        return next < rows.size() ? rows[next++] : qint64(-1);
    });
}

QItemSelection ZARNOutlineView::selectionOfAllRows() const
{
    rebuildVisibleRows();
    const qint64 count = qint64(shownRowCount());
    return selectionOfRowsFrom(
        [count, next = qint64(0)]() mutable { return next < count ? next++ : qint64(-1); });
}

// Takes shown rows from `nextRow` until it answers a negative number, and gives ranges that span
// whole rows. An outline without a model gives an empty selection.
QItemSelection ZARNOutlineView::selectionOfRowsFrom(const std::function<qint64()> &nextRow) const
{
    QItemSelection selection;
    const QAbstractItemModel *source = model();
    if (!source)
        return selection;
    rebuildVisibleRows();
    // A range per run of model rows under one parent, even where an expanded row's children lie
    // between them: the selection model compares ranges with one another, so the fewer the better.
    // Rows come depth first, so a run is open at each level; a row of another parent, or one that
    // does not follow, ends the run of its level.
    struct Run
    {
        qint64 firstRow = -1; // visible rows
        qint64 lastRow = -1;
    };
    // The open run of each level, by level. With A expanded over A1 and A2 and followed by B and
    // C, selecting everything makes two runs: A to C at level 0, which A1 and A2 do not interrupt,
    // and A1 to A2 at level 1.
    std::vector<Run> open;
    std::vector<Run> runs;
    for (qint64 row = nextRow(); row >= 0; row = nextRow()) {
        const size_t level = size_t(std::max(0, shownLevel(size_t(row))));
        if (open.size() <= level)
            open.resize(level + 1);
        // Taken after the resize, which may move the runs.
        Run &run = open[level];
        // The row must be the next one in the model and have the same parent. Top rows all have
        // the root as parent, so the comparison of parents is spared at level 0. Deeper down it is
        // needed: the last child of one row and the first of another can have consecutive model
        // rows.
        const bool follows =
            run.firstRow >= 0 &&
            shownModelRow(size_t(run.lastRow)) + 1 == shownModelRow(size_t(row)) &&
            (level == 0 || shownParent(size_t(run.lastRow)) == shownParent(size_t(row)));
        if (follows) {
            run.lastRow = row;
            continue;
        }
        // The run that is about to be replaced is kept first; a firstRow of -1 marks a level that
        // has had none yet.
        if (run.firstRow >= 0)
            runs.push_back(run);
        run = Run{row, row};
    }
    // The last run of each level is still open when the rows end.
    for (const Run &run : open)
        if (run.firstRow >= 0)
            runs.push_back(run);
    // In the order of their first rows, as the view looks them up near the last one it found.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.firstRow < b.firstRow; });
    selection.reserve(qsizetype(runs.size()));
    for (const Run &run : runs) {
        const QModelIndex top = shownItem(size_t(run.firstRow));
        const QModelIndex bottom = shownItem(size_t(run.lastRow));
        // Held at 0 or above, so that a parent reporting no columns does not lead to column -1.
        const int lastColumn = std::max(0, source->columnCount(top.parent()) - 1);
        selection.append(QItemSelectionRange(top, bottom.siblingAtColumn(lastColumn)));
    }
    return selection;
}

QRegion ZARNOutlineView::visualRegionForSelection(const QItemSelection &selection) const
{
    // The kit draws a selection across whole rows, and one change may hold thousands of ranges:
    // the rows on screen are drawn again rather than every range measured against the header.
    return selection.isEmpty() ? QRegion() : QRegion(viewport()->rect());
}

void ZARNOutlineView::batchExpandOrCollapse(bool expand, const std::vector<qint64> &rows)
{
    // Asked before batchRows is set, as selectedRowIndexes would answer with the batch from then
    // on.
    savedBatchSelection = selectedRowIndexes();
    batchRows = rows;
    // All items are looked up before the first one opens or closes: expanding row 2 would give the
    // rows below it new numbers, and those in `rows` would then mean other items.
    QList<QModelIndex> items;
    items.reserve(qsizetype(rows.size()));
    for (qint64 row : rows)
        items.append(itemAtRow(row));
    // With a layout pending, Qt only records each expansion; the rows are laid out once below.
    scheduleDelayedItemsLayout();
    for (const QModelIndex &item : std::as_const(items)) {
        if (!item.isValid())
            continue;
        if (expand)
            QTreeView::expand(item);
        else
            QTreeView::collapse(item);
    }
    executeDelayedItemsLayout();
    rowsMayHaveChanged();
    // From here on the selected rows are again those of the selection model.
    batchRows.reset();
    savedBatchSelection.reset();
    viewport()->update();
}

// Columns.

int ZARNOutlineView::outlineTableColumn() const
{
    // The answer is a logical index. Qt reports -1 while no tree column has been named, and the
    // first shown column then stands for it.
    const int position = treePosition();
    return position >= 0 ? position : tableColumnSet->logicalIndex(0);
}

void ZARNOutlineView::hideColumn(int column)
{
    // `column` is a position among the shown columns. A position without a column does nothing,
    // and the last shown column cannot be hidden.
    const int logical = tableColumnSet->logicalIndex(column);
    if (logical < 0 || numberOfColumns() < 2)
        return;
    // The branches need a shown column, so they move to the first one, or to the second when the
    // first is going. This comes before the hiding, while the positions still count the column
    // that goes.
    if (logical == outlineTableColumn())
        setTreePosition(tableColumnSet->logicalIndex(column == 0 ? 1 : 0));
    std::ignore = tableColumnSet->hideColumn(column);
}

void ZARNOutlineView::hideColumnWithIdentifier(const QString &identifier)
{
    const int position = tableColumnSet->columnWithIdentifier(identifier);
    // An identifier that is not among the shown columns leaves everything as it is.
    if (position >= 0)
        hideColumn(position);
}

ZARNTableColumn *ZARNOutlineView::hiddenTableColumnWithIdentifier(const QString &identifier) const
{
    return tableColumnSet->hiddenTableColumnWithIdentifier(identifier);
}

void ZARNOutlineView::showColumnWithIdentifier(const QString &identifier)
{
    std::ignore = tableColumnSet->showColumnWithIdentifier(identifier);
}

// Records the shown columns in their order, and their widths by identifier, so that a width finds
// its column again wherever it has moved.
void ZARNOutlineView::saveDefaultTableColumns()
{
    QStringList identifiers;
    for (const ZARNTableColumn *column : tableColumns()) {
        identifiers.append(column->identifier);
        defaultColumnWidths.insert(column->identifier, header()->sectionSize(column->logicalIndex));
    }
    defaultColumns = identifiers;
}

QStringList ZARNOutlineView::defaultTableColumns() const
{
    // Until defaults have been saved, the columns shown now are the defaults.
    if (defaultColumns)
        return *defaultColumns;
    QStringList identifiers;
    for (const ZARNTableColumn *column : tableColumns())
        identifiers.append(column->identifier);
    return identifiers;
}

void ZARNOutlineView::restoreDefaultTableColumns()
{
    if (!defaultColumns)
        return;
    QHeaderView *columnHeader = header();
    // Kept by identifier, because the hiding and moving below changes the positions.
    const ZARNTableColumn *outline = tableColumnSet->column(outlineTableColumn());
    const QString outlineIdentifier = outline ? outline->identifier : QString();
    const int sorted = columnHeader->sortIndicatorSection();
    const Qt::SortOrder order = columnHeader->sortIndicatorOrder();
    // Qt keeps an outline column of its own while columns go and come, so no stand-in column is
    // needed: the columns that are not defaults go, then each default comes to the right end in
    // its order.
    for (int position = numberOfColumns() - 1; position >= 0; --position)
        if (!defaultColumns->contains(tableColumnSet->tableColumns().at(position)->identifier))
            std::ignore = tableColumnSet->hideColumn(position);
    // Sending each default to the right end in turn leaves them in their order. With c, a, b shown
    // and a, b, c as defaults, the steps are c, b, a, then c, a, b, then a, b, c.
    for (const QString &identifier : std::as_const(*defaultColumns)) {
        if (tableColumnSet->hiddenTableColumnWithIdentifier(identifier)) {
            std::ignore = tableColumnSet->showColumnWithIdentifier(identifier);
            continue;
        }
        // A default that is neither hidden nor shown no longer exists and is passed over.
        const int position = tableColumnSet->columnWithIdentifier(identifier);
        if (position < 0)
            continue;
        const int logical = tableColumnSet->logicalIndex(position);
        // moveSection wants visual positions, while the column set gives logical indexes, hence
        // the conversion.
        columnHeader->moveSection(columnHeader->visualIndex(logical), columnHeader->count() - 1);
    }
    // The branches go back to the column that had them, or to the first one if that column was not
    // a default.
    const int outlinePosition = tableColumnSet->columnWithIdentifier(outlineIdentifier);
    setTreePosition(tableColumnSet->logicalIndex(outlinePosition >= 0 ? outlinePosition : 0));
    for (const ZARNTableColumn *column : tableColumns())
        if (const auto width = defaultColumnWidths.constFind(column->identifier);
            width != defaultColumnWidths.cend())
            columnHeader->resizeSection(column->logicalIndex, *width);
    // The sorted section is a logical index, so it still names the same column after the moves. A
    // column that is now hidden does not get the indicator back.
    if (sorted >= 0 && !columnHeader->isSectionHidden(sorted))
        columnHeader->setSortIndicator(sorted, order);
}

// Null when a header of another class has been installed.
ZARNNSTableHeaderView *ZARNOutlineView::tableHeaderView() const
{
    return qobject_cast<ZARNNSTableHeaderView *>(header());
}

// Rounded to whole pixels, so 23.5 gives 24.
void ZARNOutlineView::setHeaderViewHeight(float height)
{
    // The header's height comes off the viewport's at once, as the table's does.
    header()->setFixedHeight(qRound(height));
    updateGeometries();
}

// Copy.

QString ZARNOutlineView::stringFromSelection() const
{
    std::vector<ZARNTableTextCopy::Row> rows;
    const std::vector<qint64> selected = selectedRowIndexes();
    // During a batch selectedRowIndexes returns without building the list, and the shown...
    // look-ups below read it. Batch rows may also lie past the end once rows have closed, which
    // the range check catches.
    rebuildVisibleRows();
    rows.reserve(selected.size());
    for (qint64 row : selected)
        if (row >= 0 && row < qint64(shownRowCount()))
            rows.push_back({shownParent(size_t(row)), shownModelRow(size_t(row)), shownLevel(size_t(row))});
    return ZARNTableTextCopy::stringFromRows(*this, tableColumns(), copyStyle, rows);
}

void ZARNOutlineView::copy()
{
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(ZARNTableTextCopy::mimeDataWithText(stringFromSelection()));
}

// Keys.

void ZARNOutlineView::runAsUserInput(const std::function<void()> &handler)
{
    // The handler comes first in the condition, so it runs with or without a delegate. The notice
    // follows once the handler is done, when the new selection is in place.
    if (userSelection.runAsUserInput(handler) && outlineDelegate)
        ZARNGuardedCall("the delegate's selection notice",
                        [this] { outlineDelegate->outlineViewUserDidChangeSelection(this); });
}

void ZARNOutlineView::keyPressEvent(QKeyEvent *event)
{
    // With the focus in a cell's editor, a key arriving here is one the editor passed on. It goes
    // straight to Qt, without the kit's own keys and without the notification.
    if (state() == EditingState && !hasFocus()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // An empty answer means that the delegate, or the lack of one, leaves the key undecided, which
    // differs from an answer of false.
    const ZARNTableKeys::DelegateAnswers answers{
        [this]() -> std::optional<bool> {
            return outlineDelegate ? outlineDelegate->outlineViewReturnKey(this) : std::nullopt;
        },
        [this]() -> std::optional<bool> {
            return outlineDelegate ? outlineDelegate->outlineViewDeleteBackward(this) : std::nullopt;
        },
    };
    // Copy is tried first, then the kit's table keys, and Qt gets what is left. Only that last
    // branch is wrapped as user input here.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
    } else if (ZARNTableKeys::keyDown(*this, *event, answers)) {
        event->accept();
    } else {
        runAsUserInput([this, event] { QTreeView::keyPressEvent(event); });
    }
    // Posted after the key has been dealt with, whichever of the three branches took it.
    ZARNTableKeys::postKeyDown(ZARNOutlineViewKeyDownNotification, *this, *event);
}

void ZARNOutlineView::deleteBackward()
{
    // The delegate's answer is dropped, as there is no key event here to pass on.
    if (outlineDelegate)
        std::ignore = ZARNGuardedCall("the delegate's delete key", std::optional<bool>(),
                                      [this] { return outlineDelegate->outlineViewDeleteBackward(this); });
}

// Clicks.

bool ZARNOutlineView::isInDisclosureBand(const QPoint &viewportPoint, qint64 row) const
{
    const QModelIndex item = itemAtRow(row);
    if (!item.isValid())
        return false;
    // The header's viewport position takes horizontal scrolling into account. With the outline
    // column at 0, an indentation of 20 and a row of level 2, the strip covers x from 40 to 55.
    const int outlineLeft = header()->sectionViewportPosition(outlineTableColumn());
    const int left = outlineLeft + int(double(levelForRow(row)) * indentation());
    return viewportPoint.x() >= left && viewportPoint.x() < left + disclosureBandWidth;
}

// Serves both press and release, so Alt must still be held when the button comes up. `row` is
// written only when the answer is true.
bool ZARNOutlineView::altClickOnSelectedDisclosure(const QMouseEvent &event, qint64 *row) const
{
    if (event.button() != Qt::LeftButton || !(event.modifiers() & Qt::AltModifier))
        return false;
    const QPoint point = event.position().toPoint();
    const qint64 clicked = rowAtViewportY(point.y());
    if (clicked < 0 || !isInDisclosureBand(point, clicked) || !selectionModel())
        return false;
    const QModelIndex item = itemAtRow(clicked);
    if (!selectionModel()->isRowSelected(item.row(), item.parent()))
        return false;
    *row = clicked;
    return true;
}

void ZARNOutlineView::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    qint64 row = -1;
    if (altClickOnSelectedDisclosure(*event, &row)) {
        // The press is kept from Qt, which would otherwise change the selection that the release
        // is about to expand or collapse.
        pendingAltClickRow = row;
        event->accept();
        return;
    }
    pendingAltClickRow = -1;
    // The delegate hears of the click before Qt acts on it, so the selection is still the old one.
    // A click below the last row is reported with an invalid item.
    if (outlineDelegate) {
        const QModelIndex item = itemAtRow(rowAtViewportY(event->position().toPoint().y()));
        ZARNGuardedCall("the delegate's click notice",
                        [&] { outlineDelegate->outlineViewDidClickItem(this, item); });
    }
    if (event->button() == Qt::RightButton && outlineDelegate) {
        // Looked up again, because the delegate may have changed the rows during the notice above.
        const QModelIndex item = itemAtRow(rowAtViewportY(event->position().toPoint().y()));
        if (item.isValid() && selectionModel() &&
            !selectionModel()->isRowSelected(item.row(), item.parent())) {
            const std::optional<bool> select =
                ZARNGuardedCall("the delegate's selection question", std::optional<bool>(),
                                [&] { return outlineDelegate->outlineViewShouldSelectItem(this, item); });
            // True only for an actual no; an empty answer lets the click select the row as usual.
            if (select == false) {
                event->accept();
                return;
            }
        }
    }
    runAsUserInput([this, event] { QTreeView::mousePressEvent(event); });
}

void ZARNOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    qint64 row = -1;
    // The release must land in the strip of the very row that was pressed. Anywhere else the
    // Alt-click lapses and the release goes to Qt.
    if (pendingAltClickRow >= 0 && altClickOnSelectedDisclosure(*event, &row) && row == pendingAltClickRow) {
        pendingAltClickRow = -1;
        // The clicked row decides for the whole selection: if it is closed, all selected rows
        // open, even when some of them are open already.
        const bool expand = !isExpanded(itemAtRow(row));
        batchExpandOrCollapse(expand, selectedRowIndexes());
        event->accept();
        return;
    }
    pendingAltClickRow = -1;
    runAsUserInput([this, event] { QTreeView::mouseReleaseEvent(event); });
}

void ZARNOutlineView::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging across rows can change the selection too, so moves are reported like clicks.
    runAsUserInput([this, event] { QTreeView::mouseMoveEvent(event); });
}

void ZARNOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    runAsUserInput([this, event] { QTreeView::mouseDoubleClickEvent(event); });
}

// Enabling.

void ZARNOutlineView::saveState()
{
    savedPalette = palette();
    // Qt has disabled the outline already; a scroll bar's own state is its state within it.
    savedVerticalScrollerEnabled = verticalScrollBar()->isEnabledTo(this);
    savedHorizontalScrollerEnabled = horizontalScrollBar()->isEnabledTo(this);
}

void ZARNOutlineView::applyEnabledLook(bool enabled)
{
    if (!enabled) {
        saveState();
        QPalette grey = palette();
        // All three groups are set, so the grey look does not depend on which group the outline is
        // painted with.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            grey.setColor(group, QPalette::Text, QColor::fromRgbF(0.5, 0.5, 0.5));
            grey.setColor(group, QPalette::Base, QColor::fromRgbF(0.94, 0.94, 0.94));
            grey.setColor(group, QPalette::AlternateBase, QColor::fromRgbF(0.94, 0.94, 0.94));
        }
        setPalette(grey);
        setFocusPolicy(Qt::NoFocus);
    } else {
        // Without an earlier disabling there is no palette to put back.
        if (savedPalette)
            setPalette(*savedPalette);
        savedPalette.reset();
        setFocusPolicy(Qt::StrongFocus);
    }
    // A scroll bar that was off before the outline was disabled stays off when the outline comes
    // back.
    verticalScrollBar()->setEnabled(enabled && savedVerticalScrollerEnabled);
    horizontalScrollBar()->setEnabled(enabled && savedHorizontalScrollerEnabled);
}

void ZARNOutlineView::changeEvent(QEvent *event)
{
    // Qt also sends EnabledChange when a parent is enabled or disabled, so the look follows
    // whether the outline can really be used, not just its own setting.
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyEnabledLook(isEnabled());
}

// Drags.

void ZARNOutlineView::startDrag(Qt::DropActions supportedActions)
{
    // Qt starts a drag only once the pointer moved QApplication::startDragDistance(), so the
    // delegate's picture is the drag's picture from the start.
    const QModelIndexList items = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // The delegate may fill this in along with the picture; it becomes the point of the picture
    // that sits under the pointer.
    QPoint offset;
    dragPrep = true;
    const QPixmap pixmap =
        outlineDelegate && !items.isEmpty()
            ? ZARNGuardedCall(
                  "the delegate's drag picture", QPixmap(),
                  [&] { return outlineDelegate->outlineViewDragImageForRows(this, items, offset); })
            : QPixmap();
    // In the coordinates of the outline itself, header included, not in the viewport's.
    const QPoint start = mapFromGlobal(QCursor::pos());
    if (outlineDelegate)
        ZARNGuardedCall("the delegate's drag notice",
                        [&] { outlineDelegate->outlineViewBeganDragAt(this, start); });
    Qt::DropAction result = Qt::IgnoreAction;
    if (pixmap.isNull() || items.isEmpty()) {
        // Lowered before the drag runs in either branch, since a drag runs its own event loop
        // until it ends.
        dragPrep = false;
        QTreeView::startDrag(supportedActions);
    } else {
        QMimeData *data = model()->mimeData(selectedIndexes());
        dragPrep = false;
        // A model that gives no data starts no drag, yet the delegate still gets the end notice
        // that matches its begin notice, with IgnoreAction.
        if (data) {
            auto *drag = new QDrag(this);
            drag->setMimeData(data);
            drag->setPixmap(pixmap);
            drag->setHotSpot(offset);
            // Returns only when the drag is over, so the notice below carries its real outcome.
            result = drag->exec(supportedActions, defaultDropAction());
        }
    }
    if (outlineDelegate)
        ZARNGuardedCall("the delegate's drag notice", [&] {
            outlineDelegate->outlineViewEndedDragAt(this, mapFromGlobal(QCursor::pos()), result);
        });
}

void ZARNOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    // Each drag that enters starts with an empty list, so rows opened by an earlier one are not
    // closed on its account.
    autoExpanded.clear();
    QTreeView::dragEnterEvent(event);
}

void ZARNOutlineView::collapseAutoExpanded(bool deposited)
{
    // The items are persistent indexes because a drop can insert, move or remove rows before this
    // runs; an item whose row is gone is passed over.
    if (shouldCollapseAutoExpandedItemsForDeposited(deposited))
        for (const QPersistentModelIndex &item : std::as_const(autoExpanded))
            if (item.isValid())
                collapse(item);
    // Cleared even when the rows stay open, as they then belong to the outline like any other open
    // row.
    autoExpanded.clear();
}

void ZARNOutlineView::dropEvent(QDropEvent *event)
{
    // Qt handles the drop first, and whether the event ends up accepted tells if something was
    // deposited.
    QTreeView::dropEvent(event);
    collapseAutoExpanded(event->isAccepted());
}

void ZARNOutlineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTreeView::dragLeaveEvent(event);
    // A drag that leaves has deposited nothing.
    collapseAutoExpanded(false);
}

// Editing.

bool ZARNOutlineView::isEditableAtColumn(qint64 column, const QModelIndex &item) const
{
    // The column is a position among the shown ones. It is brought into int's range before the
    // cast, as a value such as 4294967296 would otherwise turn into 0, a real column.
    const int logical = tableColumnSet->logicalIndex(int(std::clamp<qint64>(column, -1, INT_MAX)));
    const ZARNTableColumn *tableColumn = tableColumnSet->column(logical);
    if (!tableColumn || !item.isValid() || !model())
        return false;
    // The model has a veto: a cell must be both editable and enabled, or neither the delegate nor
    // the column is asked.
    const bool allowed = ZARNGuardedCall("the model's flags", false, [&] {
        const Qt::ItemFlags flags = model()->flags(item.siblingAtColumn(logical));
        return flags.testFlag(Qt::ItemIsEditable) && flags.testFlag(Qt::ItemIsEnabled);
    });
    if (!allowed)
        return false;
    // A yes or no from the delegate outranks the column's own setting; an empty answer leaves the
    // matter to the column.
    if (outlineDelegate)
        if (const std::optional<bool> answer =
                ZARNGuardedCall("the delegate's editing question", std::optional<bool>(), [&] {
                    return outlineDelegate->outlineViewShouldEditTableColumn(
                        const_cast<ZARNOutlineView *>(this), *tableColumn, item.siblingAtColumn(0));
                }))
            return *answer;
    return tableColumn->editable;
}

bool ZARNOutlineView::editColumn(qint64 column, qint64 row, bool select)
{
    const QModelIndex item = itemAtRow(row);
    const int logical = tableColumnSet->logicalIndex(int(std::clamp<qint64>(column, -1, INT_MAX)));
    if (!item.isValid() || logical < 0)
        return false;
    const QModelIndex cell = item.siblingAtColumn(logical);
    QTreeView::edit(cell);
    // indexWidget also finds the editor that edit() has just opened, so null means that the cell
    // did not go into editing.
    QWidget *editor = indexWidget(cell);
    if (!editor)
        return false;
    editor->setFocus(Qt::OtherFocusReason);
    // An editor made of several widgets passes its focus to an inner one, and that is where the
    // text field is looked for.
    if (auto *field = qobject_cast<QLineEdit *>(editor->focusProxy() ? editor->focusProxy() : editor)) {
        if (select)
            field->selectAll();
        else
            field->deselect();
    }
    return true;
}

void ZARNOutlineView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    using namespace ZARNTableEditingMoves;
    // Read before the editor closes. The current cell is taken to be the edited one, which is why
    // the move below sets it before opening the next editor.
    const QModelIndex edited = currentIndex();
    const int movement = movementForHint(hint);
    const int editedColumn = tableColumnSet->position(edited.column());
    const qint64 editedRow = rowForItem(edited);
    // Return moves on only when returnBehavior is 1; Tab and Backtab always try to.
    const bool moves = movement == tabMovement || movement == backtabMovement ||
                       (movement == returnMovement && returnBehavior == 1);
    std::optional<Cell> target;
    // The next cell is sought by shown positions, with isEditableAtColumn deciding which cells
    // will do.
    if (moves && edited.isValid() && editedColumn >= 0 && editedRow >= 0)
        target =
            targetCell(movement, Cell{editedColumn, int(editedRow)}, numberOfColumns(), int(numberOfRows()),
                       [this](int column, int row) { return isEditableAtColumn(column, itemAtRow(row)); });
    // With nowhere to go, the hint is passed on unchanged and Qt ends the editing in its own way.
    if (!target) {
        QTreeView::closeEditor(editor, hint);
        return;
    }
    // Qt's own move would go to the next index of the model; the kit's goes where the table's would.
    QTreeView::closeEditor(
        editor, hint == QAbstractItemDelegate::SubmitModelCache ? hint : QAbstractItemDelegate::NoHint);
    if (movement == tabMovement && outlineDelegate) {
        // The delegate gets column and row by reference in its call and may send the Tab
        // elsewhere.
        qint64 column = target->column, row = target->row;
        ZARNGuardedCall("the delegate's Tab", [&] {
            outlineDelegate->tableViewWillTabToColumn(this, column, row, editedColumn, editedRow);
        });
        // A cell outside the outline, such as column -1, calls the move off. The editor is closed
        // by then and the current cell stays where it was.
        if (column < 0 || column >= numberOfColumns() || row < 0 || row >= numberOfRows())
            return;
        target = Cell{int(column), int(row)};
    }
    const QModelIndex item = itemAtRow(target->row);
    // Selects the new row before the editor opens, so that the next closeEditor finds this cell as
    // the current one.
    selectionModel()->setCurrentIndex(item.siblingAtColumn(tableColumnSet->logicalIndex(target->column)),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    std::ignore = editColumn(target->column, target->row, true);
}
