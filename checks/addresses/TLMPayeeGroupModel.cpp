/*
 * Presents payee groups and their addresses to Qt as a tree of two levels. An index's internal
 * pointer tells the levels apart, and itemForIndex and indexForItem translate between rows and
 * items by searching the current groups. Row heights, the in-use state and the storing of edits
 * come from callbacks, each of which is tested before use because it may be unset. The groups
 * themselves are changed from outside, and reloadData then announces the change as a full reset.
 */
#include "checks/addresses/TLMPayeeGroupModel.h"

#include "checks/addresses/TLMPayeeGroupFonts.h"
#include "foundation/identifiers/QVKitNames.h"

#include <QColor>
#include <QSize>

#include <algorithm>
#include <cmath>

// Columns are recognised by these identifiers, not by position, so whoever builds the model
// chooses which columns appear and in what order.
const QString TLMPayeeGroupModel::addressColumn = QStringLiteral("address");
const QString TLMPayeeGroupModel::inUseColumn = QStringLiteral("inUse");

// An address row carries its group in the index; a group row carries nothing.
TLMPayeeGroupModel::TLMPayeeGroupModel(const TLMPayeeGroups &groups, const QStringList &columnIdentifiers,
                                       QObject *parent)
    : QAbstractItemModel(parent), groups(groups), identifiers(columnIdentifiers)
{
}

TLMPayeeGroupItem TLMPayeeGroupModel::itemForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    // For a row past the end, value() gives a null group and the item tests false.
    if (!index.internalPointer())
        return {groups.value(index.row()), nullptr};
    // The pointer is only compared with the current groups, not followed, so an index whose group
    // has been released does not lead to a read of freed memory.
    const auto *group = static_cast<const TLMPayeeGroup *>(index.internalPointer());
    for (const TLMPayeeGroupRef &candidate : groups)
        if (candidate.get() == group)
            return {candidate, candidate->addresses.value(index.row())};
    return {};
}

QModelIndex TLMPayeeGroupModel::indexForGroup(const TLMPayeeGroup *group, int column) const
{
    for (int row = 0; row < groups.size(); ++row)
        if (groups.at(row).get() == group)
            return createIndex(row, column, nullptr);
    return {};
}

QModelIndex TLMPayeeGroupModel::indexForItem(const TLMPayeeGroupItem &item, int column) const
{
    if (!item.group)
        return {};
    const QModelIndex groupIndex = indexForGroup(item.group.get(), column);
    // A group item ends here with its own index; an address whose group is no longer listed gets
    // the invalid one.
    if (!item.address || !groupIndex.isValid())
        return groupIndex;
    // The search compares shared pointers, so it finds this very address object and keeps two
    // addresses with the same text apart.
    const qsizetype row = item.group->addresses.indexOf(item.address);
    return row < 0 ? QModelIndex() : createIndex(int(row), column, item.group.get());
}

void TLMPayeeGroupModel::reloadData()
{
    // Nothing happens between the two calls because the groups have already been changed. The
    // reset makes attached views discard their old indexes, selection and open rows.
    beginResetModel();
    endResetModel();
}

bool TLMPayeeGroupModel::groupIsInUse(const TLMPayeeGroup &group) const
{
    return std::any_of(group.addresses.begin(), group.addresses.end(),
                       [this](const auto &address) { return addressIsInUse(address->idee()); });
}

bool TLMPayeeGroupModel::isInUse(const TLMPayeeGroupItem &item) const
{
    // Without the callback every row counts as in use. The test has to come before groupIsInUse,
    // which calls the callback unchecked for each address it looks at.
    if (!addressIsInUse)
        return true;
    return item.address ? addressIsInUse(item.address->idee()) : groupIsInUse(*item.group);
}

QModelIndex TLMPayeeGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= identifiers.size() || row < 0)
        return {};
    if (!parent.isValid())
        return row < groups.size() ? createIndex(row, column, nullptr) : QModelIndex();
    // Addresses are the lowest level, so nothing can lie below an index that carries a group
    // pointer.
    if (parent.internalPointer())
        return {};
    const TLMPayeeGroupRef group = groups.value(parent.row());
    if (!group || row >= group->addresses.size())
        return {};
    // Row 1 below the group at row 2 becomes an index with row 1 and that group's pointer;
    // parent() later searches for the pointer and finds row 2 again.
    return createIndex(row, column, group.get());
}

QModelIndex TLMPayeeGroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    return indexForGroup(static_cast<const TLMPayeeGroup *>(child.internalPointer()));
}

int TLMPayeeGroupModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(groups.size());
    // Children hang on column 0 alone, as Qt's tree models do by convention.
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    const TLMPayeeGroupRef group = groups.value(parent.row());
    return group ? int(group->addresses.size()) : 0;
}

int TLMPayeeGroupModel::columnCount(const QModelIndex &) const
{
    return int(identifiers.size());
}

bool TLMPayeeGroupModel::hasChildren(const QModelIndex &parent) const
{
    // Every group can be opened, even one whose last address is being removed.
    return !parent.isValid() || (!parent.internalPointer() && parent.column() == 0);
}

QVariant TLMPayeeGroupModel::data(const QModelIndex &index, int role) const
{
    const TLMPayeeGroupItem item = itemForIndex(index);
    if (!item)
        return {};
    const QString &column = identifiers.at(index.column());
    // Height and font are answered before the columns are told apart, so all cells of a row agree.
    // A width of -1 leaves the width unset.
    if (role == Qt::SizeHintRole)
        return heightOfRowByItem ? QSize(-1, int(std::ceil(heightOfRowByItem(item)))) : QVariant();
    if (role == Qt::FontRole)
        return item.isGroup() ? TLMPayeeGroupBoldFont() : TLMPayeeGroupFont();
    if (column == addressColumn) {
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
            return item.isGroup() ? item.group->to : item.address->address();
        return {};
    }
    if (column != inUseColumn)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return isInUse(item) ? QVCheckMarkString() : QStringLiteral(" ");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        // A group's check mark is worked out from its addresses and drawn gray; an address's own
        // mark keeps the view's colour.
        return item.isGroup() && isInUse(item) ? QVariant(QColor(Qt::lightGray)) : QVariant();
    case Qt::ToolTipRole:
        if (!showsToolTips || !isInUse(item))
            return {};
        return item.isGroup() ? tr("This To contains an Address that's assigned to one or more Entries.")
                              : tr("This Address is assigned to one or more Entries.");
    default:
        return {};
    }
}

bool TLMPayeeGroupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const TLMPayeeGroupItem item = itemForIndex(index);
    // The item is tested first because an invalid index has column -1, which at() must not be
    // given.
    if (!item || role != Qt::EditRole || !setObjectValue || identifiers.at(index.column()) != addressColumn)
        return false;
    // Showing the new value is left to the callback: no dataChanged is emitted here, and true says
    // only that the callback was called.
    setObjectValue(item, value.toString());
    return true;
}

Qt::ItemFlags TLMPayeeGroupModel::flags(const QModelIndex &index) const
{
    const TLMPayeeGroupItem item = itemForIndex(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // A group that cannot be selected is still enabled, so the user can open and close it.
    if (item.isAddress() || groupsSelectable)
        flags |= Qt::ItemIsSelectable;
    // This is the same condition that setData checks, so a cell offered for editing is one whose
    // edit is passed on.
    if (setObjectValue && identifiers.at(index.column()) == addressColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TLMPayeeGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= identifiers.size())
        return {};
    // An identifier other than the address column gets the "In Use" title, though data() fills
    // only the column named inUse.
    return identifiers.at(section) == addressColumn ? tr("To / Address") : tr("In Use");
}
