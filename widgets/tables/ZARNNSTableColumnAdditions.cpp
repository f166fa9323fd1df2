// Measuring runs through the item delegate's size hint, as Qt's own sizing to contents does, but
// over every row and within the kit column's limits.

#include "widgets/tables/ZARNNSTableColumnAdditions.h"

#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/tables/ZARNTableColumns.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The disclosure band of an outline's tree column.
constexpr float disclosureWidth = 16.0f;

// Tables and outlines name their header differently; any other view, or null, gives null, which
// callers take as having no header.
QHeaderView *headerOf(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    return nullptr;
}

struct Limits
{
    double minimum;
    double maximum;
};

// The kit column's own limits win; a header without kit columns, or without this one, falls back
// to Qt's section sizes, which hold for all its sections.
Limits limitsOf(const QHeaderView *header, int logicalColumn)
{
    if (const ZARNTableColumns *columns = ZARNTableColumns::of(header))
        if (const ZARNTableColumn *column = columns->column(logicalColumn))
            return {column->minWidth, column->maxWidth};
    if (header)
        return {double(header->minimumSectionSize()), double(header->maximumSectionSize())};
    // A view without a header (a list) has one column of no limits.
    return {0, std::numeric_limits<double>::infinity()};
}

// The tree column of an outline: its logical index, -1 for any other view.
int treeColumnOf(const QAbstractItemView *view)
{
    auto *tree = qobject_cast<const QTreeView *>(view);
    if (!tree)
        return -1;
    // Qt reports -1 while no tree column is set and then uses the first column as shown, which may
    // be any logical column once the user has moved columns.
    const int position = tree->treePosition();
    return position < 0 ? tree->header()->logicalIndex(0) : position;
}

// Tells the view that a measurement runs for as long as the scope lives, so each way out of
// dataWidth ends it. A view without the measuring interface is left alone and gets plain options.
// Scopes must not be nested on one view, since the inner one's end would switch measuring off for
// the outer.
class MeasuringScope
{
public:
    explicit MeasuringScope(QAbstractItemView *view) : measuring(dynamic_cast<ZARNDataWidthMeasuring *>(view))
    {
        if (measuring)
            measuring->setMeasuringTableColumnDataWidths(true);
    }
    ~MeasuringScope()
    {
        if (measuring)
            measuring->setMeasuringTableColumnDataWidths(false);
    }
    void initOption(QAbstractItemView *view, QStyleOptionViewItem *option) const
    {
        // The view's own option replaces the plain one entirely, so both measure with the font
        // their cells use.
        if (measuring) {
            measuring->initDataWidthItemOption(option);
            return;
        }
        option->initFrom(view);
        option->font = view->font();
        option->fontMetrics = view->fontMetrics();
    }

private:
    ZARNDataWidthMeasuring *measuring;
};

// Asks the delegate for this very index, so delegates set for a single row or column are measured
// too. The 0 handed to the guard is a width that cannot widen the column.
float cellWidth(QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return ZARNGuardedCall("measuring a cell", 0.0f, [&] {
        return float(view->itemDelegateForIndex(index)->sizeHint(option, index).width());
    });
}

} // namespace

namespace ZARNNSTableColumnAdditions {

// Starts from the minimum width and lets each cell only raise it, so a view without a model or
// rows still gets a usable width. One option serves all cells; the cost grows with the number of
// rows.
float dataWidth(QAbstractItemView *view, int logicalColumn)
{
    const QHeaderView *header = headerOf(view);
    const Limits limits = limitsOf(header, logicalColumn);
    float width = float(limits.minimum);
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return width;
    const MeasuringScope measuring(view);
    QStyleOptionViewItem option;
    measuring.initOption(view, &option);
    const bool treeColumn = treeColumnOf(view) == logicalColumn;
    if (treeColumn) {
        // Every shown row of the outline, with its indentation.
        const auto *tree = static_cast<const QTreeView *>(view);
        const float indent = float(std::trunc(tree->indentation()));
        // The walk follows the rows as shown, so children of collapsed rows do not count. It runs
        // over the first model column, and the measured cell is that row's sibling in the wanted
        // column.
        for (QModelIndex row = model->index(0, 0, view->rootIndex()); row.isValid();
             row = tree->indexBelow(row)) {
            // Ancestors below the view's root make the level: a cell 80 wide two levels deep, with
            // an indentation of 20, needs 120, and the disclosure band makes it 136.
            int level = 0;
            for (QModelIndex parent = row.parent(); parent.isValid() && parent != view->rootIndex();
                 parent = parent.parent())
                ++level;
            const float cell = cellWidth(view, option, row.siblingAtColumn(logicalColumn));
            width = std::max(width, cell + float(level) * indent);
        }
        width += disclosureWidth;
    } else {
        const QModelIndex root = view->rootIndex();
        const ZARNModelExtent extent = ZARNModelExtent::of(*model, root);
        // A column outside the model keeps its minimum width.
        if (logicalColumn < 0 || logicalColumn >= extent.columns)
            return width;
        for (int row = 0; row < extent.rows; ++row)
            width = std::max(width, cellWidth(view, option, model->index(row, logicalColumn, root)));
    }
    // Rounding up comes before the cap, so the maximum has the last word: 83.2 becomes 84, but 80
    // where the maximum is 80. An infinite maximum never caps.
    width = std::ceil(width);
    return double(width) > limits.maximum ? float(limits.maximum) : width;
}

void sizeToFitData(QAbstractItemView *view, int logicalColumn)
{
    // A view without a header has no section to resize, so nothing happens there.
    if (QHeaderView *header = headerOf(view))
        header->resizeSection(logicalColumn, int(dataWidth(view, logicalColumn)));
}

} // namespace ZARNNSTableColumnAdditions
