// The tree of a payee-group list: the groups are the top rows, each group's addresses its
// children. Column "address" shows a group's payee name (bold) and an address's text; column
// "inUse", where the list has it, a check mark for what entries use. What differs between the
// chooser and the manager (whether groups can be selected, editing, the use of an address, tool
// tips) is set by the list's owner.
#pragma once

#include "checks/addresses/TLMPayeeGroup.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>

class TLMPayeeGroupModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static const QString addressColumn;
    static const QString inUseColumn;

    TLMPayeeGroupModel(const TLMPayeeGroups &groups, const QStringList &columnIdentifiers, QObject *parent);

    TLMPayeeGroupItem itemForIndex(const QModelIndex &index) const;
    QModelIndex indexForItem(const TLMPayeeGroupItem &item, int column = 0) const;
    QModelIndex indexForGroup(const TLMPayeeGroup *group, int column = 0) const;
    int columnWithIdentifier(const QString &identifier) const { return int(identifiers.indexOf(identifier)); }
    // After the groups changed.
    void reloadData();

    // Whether entries use an address; without it every row shows the check mark.
    std::function<bool(const QVUIID &)> addressIsInUse;
    // The height of a row, in points.
    std::function<double(const TLMPayeeGroupItem &)> heightOfRowByItem;
    // Stores an edit of column "address"; without it nothing is editable.
    std::function<void(const TLMPayeeGroupItem &, const QString &)> setObjectValue;
    bool groupsSelectable = true;
    bool showsToolTips = false;

    bool groupIsInUse(const TLMPayeeGroup &group) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool isInUse(const TLMPayeeGroupItem &item) const;

    const TLMPayeeGroups &groups;
    QStringList identifiers;
};
