// The keyed tree as a Qt model. An index's internal pointer is its item's parent, so that
// `parent()` needs no search upwards past one level.

#include "widgets/outlines/ZARNOutlineViewDataSource.h"

#include "widgets/tables/ZARNTableColumn.h"

namespace {

// How many rows ahead of the one asked for an item is fetched.
constexpr size_t prefetchDistance = 4;

} // namespace

// The root is made here and never replaced, so a pointer to it kept in the index of a top row
// stays good for the model's life.
ZARNOutlineViewDataSource::ZARNOutlineViewDataSource(QObject *parent)
    : QAbstractItemModel(parent), rootItem(std::make_unique<ZARNOutlineViewItem>())
{
}

void ZARNOutlineViewDataSource::setColumnIdentifiers(const QStringList &columnIdentifiers)
{
    beginResetModel();
    identifiers = columnIdentifiers;
    endResetModel();
}

// Any text cell may change its look, so the whole model is reset; a ZARNOutlineView then closes
// its open rows.
void ZARNOutlineViewDataSource::setDefaultAttributes(const QHash<int, QVariant> &defaultAttributes)
{
    attributes = defaultAttributes;
    reloadData();
}

// A full reset, because each index holds a raw pointer to its parent item, which an edit of the
// tree can leave stale; the reset makes views drop the indexes they keep.
void ZARNOutlineViewDataSource::reloadData()
{
    beginResetModel();
    endResetModel();
}

// An index of another model also gives the root. Null means that the parent now has too few
// children for the index's row, so callers test for it.
ZARNOutlineViewItem *ZARNOutlineViewDataSource::itemForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return rootItem.get();
    // The pointer is the parent, not the item itself; the row then picks the item among its
    // children.
    const auto *parentItem = static_cast<const ZARNOutlineViewItem *>(index.internalPointer());
    const auto &children = parentItem->children();
    return index.row() < int(children.size()) ? children[size_t(index.row())].get() : nullptr;
}

QModelIndex ZARNOutlineViewDataSource::indexForItem(const ZARNOutlineViewItem *item, int column) const
{
    if (!item || item == rootItem.get() || !item->parent())
        return {};
    // Items store no row here: it is looked up among the siblings, and an item not found there
    // gives the invalid index.
    const int row = item->parent()->indexOfChild(item);
    return row < 0 ? QModelIndex() : createIndex(row, column, item->parent());
}

bool ZARNOutlineViewDataSource::isItemExpandable(const ZARNOutlineViewItem *item) const
{
    return !item || item == rootItem.get() || !item->children().empty();
}

QModelIndex ZARNOutlineViewDataSource::index(int row, int column, const QModelIndex &parent) const
{
    const ZARNOutlineViewItem *parentItem = itemForIndex(parent);
    if (!parentItem || row < 0 || row >= int(parentItem->children().size()) || column < 0 ||
        column >= identifiers.size())
        return {};
    // Views walk rows in order, asking each one's flags next: the items a few rows on are fetched
    // into the cache meanwhile, as a large tree's items lie far apart in memory.
    const auto &children = parentItem->children();
    // Row 0 fetches children 1 to 4; each later row fetches just one, row 5 child 9, as the rows
    // before it already asked for 6 to 8.
    for (size_t ahead = row == 0 ? 1 : size_t(row) + prefetchDistance;
         ahead <= size_t(row) + prefetchDistance && ahead < children.size(); ++ahead)
        __builtin_prefetch(children[ahead].get());
    return createIndex(row, column, const_cast<ZARNOutlineViewItem *>(parentItem));
}

QModelIndex ZARNOutlineViewDataSource::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // For a top row the pointer is the root, which gives the invalid index, as Qt expects; any
    // other parent is answered in column 0.
    return indexForItem(static_cast<const ZARNOutlineViewItem *>(child.internalPointer()));
}

int ZARNOutlineViewDataSource::rowCount(const QModelIndex &parent) const
{
    // Only cells of column 0 have children, as is usual in Qt's tree models; `hasChildren` must
    // agree.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const ZARNOutlineViewItem *item = itemForIndex(parent);
    return item ? int(item->children().size()) : 0;
}

int ZARNOutlineViewDataSource::columnCount(const QModelIndex &) const
{
    return int(identifiers.size());
}

bool ZARNOutlineViewDataSource::hasChildren(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const ZARNOutlineViewItem *item = itemForIndex(parent);
    // The last test matters for the root, which counts as expandable even when the tree is empty.
    return item && isItemExpandable(item) && !item->children().empty();
}

QVariant ZARNOutlineViewDataSource::data(const QModelIndex &index, int role) const
{
    const ZARNOutlineViewItem *item = index.isValid() ? itemForIndex(index) : nullptr;
    if (!item || index.column() >= identifiers.size())
        return {};
    const QVariant value = item->objectForKey(identifiers.at(index.column()));
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value;
    // The stored value's type decides, so a number gets no default font or colour; a role without
    // an attribute gives an invalid value.
    if (value.typeId() == QMetaType::QString)
        return attributes.value(role);
    return {};
}

bool ZARNOutlineViewDataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ZARNOutlineViewItem *item = index.isValid() ? itemForIndex(index) : nullptr;
    if (role != Qt::EditRole || !item || index.column() >= identifiers.size())
        return false;
    if (value.isValid()) {
        item->setObject(value, identifiers.at(index.column()));
        // No roles are named, so views ask for all of them again: an edit from text to a number
        // also changes which attributes apply.
        Q_EMIT dataChanged(index, index);
    }
    return true;
}

Qt::ItemFlags ZARNOutlineViewDataSource::flags(const QModelIndex &index) const
{
    const ZARNOutlineViewItem *item = index.isValid() ? itemForIndex(index) : nullptr;
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (item->selectable())
        flags |= Qt::ItemIsSelectable;
    // Views then never ask a leaf for children while they lay out their rows.
    if (item->children().empty())
        flags |= Qt::ItemNeverHasChildren;
    else // the view may go on to its children next
        __builtin_prefetch(item->children().data());
    return flags;
}

QVariant ZARNOutlineViewDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= identifiers.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    // The identifier is both the shown title and the key by which `data` and `setData` reach an
    // item's value.
    if (role == Qt::DisplayRole || role == ZARNTableColumn::identifierRole)
        return identifiers.at(section);
    return {};
}
