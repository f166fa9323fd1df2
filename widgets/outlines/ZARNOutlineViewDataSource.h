// A ready-made model over a keyed tree of ZARNOutlineViewItem: the root's children are the top
// rows, each column shows the items' values under its identifier, and an item that is not
// selectable cannot be selected. Default text attributes (values of Qt::FontRole,
// Qt::ForegroundRole, …) style every cell whose value is text; other values come back unchanged.
// The tree is edited directly; `reloadData` then tells the views. Headless apart from being a Qt
// model.
#pragma once

#include "widgets/outlines/ZARNOutlineViewItem.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>

#include <memory>

class ZARNOutlineViewDataSource : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ZARNOutlineViewDataSource(QObject *parent = nullptr);

    ZARNOutlineViewItem &root() const { return *rootItem; }
    void setColumnIdentifiers(const QStringList &identifiers);
    QStringList columnIdentifiers() const { return identifiers; }

    // Text attributes by role; empty: none.
    QHash<int, QVariant> defaultAttributes() const { return attributes; }
    void setDefaultAttributes(const QHash<int, QVariant> &defaultAttributes);

    // The item of an index; the root for the invalid index.
    ZARNOutlineViewItem *itemForIndex(const QModelIndex &index) const;
    QModelIndex indexForItem(const ZARNOutlineViewItem *item, int column = 0) const;
    // The root is always expandable, another item when it has a child.
    bool isItemExpandable(const ZARNOutlineViewItem *item) const;
    // After the tree was edited.
    void reloadData();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores an edit in the item; an invalid value leaves the stored value as it is.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<ZARNOutlineViewItem> rootItem;
    QStringList identifiers;
    QHash<int, QVariant> attributes;
};
