// The outline's row layout for a flat outline. Qt's tree view keeps one item per shown row and
// builds the list again after every reset, insertion and removal, asking each row of the model
// whether it is hidden, spans, is expanded and has children: about 150 instructions a row, which
// is most of a register's switch at 50,000 entries. While no row is open, none is hidden and none
// spans, each item is fully known from its row and whether it can have children.
//
// This reads Qt's private tree view list; the layout it writes is the one Qt's own walk writes for
// such an outline (tests/widgets compares the two item by item), and any other outline is left
// to Qt.

#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineTopRows.h"

#include <QHeaderView>
#include <QtWidgets/private/qtreeview_p.h>

#include <algorithm>

void ZARNOutlineView::doItemsLayout()
{
    if (!layOutTopRowsInOrder())
        QTreeView::doItemsLayout();
}

bool ZARNOutlineView::layOutTopRowsInOrder()
{
    auto *d = static_cast<QTreeViewPrivate *>(QObjectPrivate::get(this));
    QAbstractItemModel *source = model();
    const QModelIndex root = rootIndex();
    if (!source || root.isValid() || !d->expandedIndexes.isEmpty() || !d->hiddenIndexes.isEmpty() ||
        !d->spanningIndexes.isEmpty() || source->canFetchMore(root))
        return false;
    // Removed rows leave invalid entries only in the expanded and hidden sets, both empty here.
    d->hasRemovedItems = false;
    const int count = source->hasChildren(root) ? source->rowCount(root) : 0;
    if (count > 0) {
        if (d->uniformRowHeights)
            d->defaultItemHeight = indexRowSizeHint(source->index(0, 0, root));
        // The list keeps its memory from the last layout. Qt empties it on a reset, and the items
        // it makes come as a top row with no parent, closed, no children; any it left are made so
        // again. The indexes are then written a slice at a time while the slice is in cache: a
        // register of 100,000 rows is 3 MB of items.
        const int left = int(std::min<qsizetype>(d->viewItems.size(), count));
        d->viewItems.resize(count);
        QTreeViewItem *items = d->viewItems.data();
        std::fill(items, items + left, QTreeViewItem());
        const auto setHasChildren = [&](int row) {
            QTreeViewItem &item = items[row];
            item.hasChildren =
                !(source->flags(item.index) & Qt::ItemNeverHasChildren) && source->hasChildren(item.index);
        };
        const auto *topRows = dynamic_cast<const ZARNOutlineTopRows *>(source);
        // Rows 0 … handedOver − 1 had their indexes written by the model at once.
        int handedOver = 0;
        constexpr int slice = 512;
        for (int from = 0; from < count; from += slice) {
            const int end = std::min(count, from + slice);
            for (int row = from; row < end; ++row)
                items[row].hasMoreSiblings = true;
            if (topRows && handedOver == from &&
                topRows->writeTopRowIndexes(&items[from].index, sizeof(QTreeViewItem), from, end - from)) {
                handedOver = end;
                continue;
            }
            for (int row = from; row < end; ++row) {
                items[row].index = source->index(row, 0, root);
                setHasChildren(row);
            }
        }
        items[count - 1].hasMoreSiblings = false;
        if (handedOver > 0)
            for (const int row : topRows->topRowsThatMayHaveChildren())
                if (row >= 0 && row < handedOver)
                    setHasChildren(row);
    } else {
        d->viewItems.clear();
    }
    // What Qt's layout does after its walk: the scroll bars, the viewport and the header.
    QAbstractItemView::doItemsLayout();
    header()->doItemsLayout();
    return true;
}
