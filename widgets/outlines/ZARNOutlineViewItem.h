// A node of a keyed tree that ZARNOutlineViewDataSource shows: its values by column identifier,
// its children in display order, an identifier to find it by and whether it may be selected.
// Children are shared (one node may be handed around) and know their parent while they are in a
// tree. Invalid arguments are ignored: adding nothing, inserting past the end, removing past it.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class ZARNOutlineViewItem
{
public:
    ZARNOutlineViewItem() = default;
    ZARNOutlineViewItem(const ZARNOutlineViewItem &) = delete;
    ZARNOutlineViewItem &operator=(const ZARNOutlineViewItem &) = delete;
    ~ZARNOutlineViewItem();

    void setObject(const QVariant &value, const QString &key);
    QVariant objectForKey(const QString &key) const;

    bool selectable() const { return isSelectable; }
    void setSelectable(bool selectable) { isSelectable = selectable; }
    QString identifier() const { return itemIdentifier; }
    void setIdentifier(const QString &identifier) { itemIdentifier = identifier; }

    const std::vector<std::shared_ptr<ZARNOutlineViewItem>> &children() const { return childItems; }
    ZARNOutlineViewItem *parent() const { return parentItem; }
    // The first child named `identifier`; null for an empty identifier or when none is.
    std::shared_ptr<ZARNOutlineViewItem> childWithIdentifier(const QString &identifier) const;
    // Where `child` is among the children; -1 when it is not one. Quick for a child whose place has
    // not changed since last asked: models ask it for every index's parent.
    int indexOfChild(const ZARNOutlineViewItem *child) const;

    void addChild(const std::shared_ptr<ZARNOutlineViewItem> &child);
    void addChildren(const std::vector<std::shared_ptr<ZARNOutlineViewItem>> &children);
    // Inserts at 0 up to the number of children inclusive; nothing otherwise or for null.
    void insertChild(const std::shared_ptr<ZARNOutlineViewItem> &child, qint64 index);
    // Removes every occurrence of `child`.
    void removeChild(const std::shared_ptr<ZARNOutlineViewItem> &child);
    void removeChildren();
    void removeChildAtIndex(quint64 index);

private:
    // What a view asks of every row as it lays its rows out comes first, together.
    std::vector<std::shared_ptr<ZARNOutlineViewItem>> childItems;
    ZARNOutlineViewItem *parentItem = nullptr;
    // Where this item was last found among its parent's children; checked before it is used.
    mutable size_t lastIndexInParent = 0;
    bool isSelectable = true;
    // An item holds a value for each of a few columns: kept in one small block searched in order,
    // as a hash table would take kilobytes of each item and scatter a large tree over memory.
    std::vector<std::pair<QString, QVariant>> dictionary;
    QString itemIdentifier;
};
