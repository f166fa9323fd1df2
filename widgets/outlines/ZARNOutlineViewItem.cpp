// The keyed tree's nodes.

#include "widgets/outlines/ZARNOutlineViewItem.h"

#include <algorithm>

// Keeps a node's values and its ordered, shared children. Parent links are plain pointers, so
// removal, and destruction through removeChildren, clears those that still name this node, as a
// child held elsewhere may outlive it.
ZARNOutlineViewItem::~ZARNOutlineViewItem()
{
    removeChildren();
}

// Replacing the value of a known key keeps keys unique, so objectForKey can stop at its first
// match.
void ZARNOutlineViewItem::setObject(const QVariant &value, const QString &key)
{
    for (auto &[existingKey, existingValue] : dictionary)
        if (existingKey == key) {
            existingValue = value;
            return;
        }
    dictionary.emplace_back(key, value);
}

QVariant ZARNOutlineViewItem::objectForKey(const QString &key) const
{
    for (const auto &[existingKey, value] : dictionary)
        if (existingKey == key)
            return value;
    return {};
}

std::shared_ptr<ZARNOutlineViewItem> ZARNOutlineViewItem::childWithIdentifier(const QString &identifier) const
{
    // Identifiers are empty until set, so a search for an empty one would find the first unnamed
    // child.
    if (identifier.isEmpty())
        return nullptr;
    for (const auto &child : childItems)
        if (child->identifier() == identifier)
            return child;
    return nullptr;
}

int ZARNOutlineViewItem::indexOfChild(const ZARNOutlineViewItem *child) const
{
    // The remembered place counts only if it still holds this child. After an insertion at 0, a
    // child remembered at 1 is found at 2 by the search below, which stores the new place.
    if (child && child->lastIndexInParent < childItems.size() &&
        childItems[child->lastIndexInParent].get() == child)
        return int(child->lastIndexInParent);
    const auto found = std::find_if(childItems.begin(), childItems.end(),
                                    [child](const auto &candidate) { return candidate.get() == child; });
    if (found == childItems.end())
        return -1;
    child->lastIndexInParent = size_t(found - childItems.begin());
    return int(child->lastIndexInParent);
}

void ZARNOutlineViewItem::addChild(const std::shared_ptr<ZARNOutlineViewItem> &child)
{
    insertChild(child, qint64(childItems.size()));
}

void ZARNOutlineViewItem::addChildren(const std::vector<std::shared_ptr<ZARNOutlineViewItem>> &children)
{
    for (const auto &child : children)
        addChild(child);
}

void ZARNOutlineViewItem::insertChild(const std::shared_ptr<ZARNOutlineViewItem> &child, qint64 index)
{
    if (!child || index < 0 || index > qint64(childItems.size()))
        return;
    childItems.insert(childItems.begin() + index, child);
    // A former parent is not told and may still list the child, which is why removals compare
    // parentItem with this.
    child->parentItem = this;
    child->lastIndexInParent = size_t(index);
}

void ZARNOutlineViewItem::removeChild(const std::shared_ptr<ZARNOutlineViewItem> &child)
{
    if (!child)
        return;
    const auto removed = std::remove(childItems.begin(), childItems.end(), child);
    if (removed != childItems.end() && child->parentItem == this)
        child->parentItem = nullptr;
    childItems.erase(removed, childItems.end());
}

void ZARNOutlineViewItem::removeChildren()
{
    // Links are cleared before the list, whose clearing may destroy the children.
    for (const auto &child : childItems)
        if (child->parentItem == this)
            child->parentItem = nullptr;
    childItems.clear();
}

void ZARNOutlineViewItem::removeChildAtIndex(quint64 index)
{
    if (index >= childItems.size())
        return;
    // This copy keeps the child alive after the erase, for the checks below.
    const auto child = childItems[index];
    childItems.erase(childItems.begin() + qint64(index));
    // A child listed twice keeps its parent until its last place goes: removing index 0 of a, b, a
    // leaves a at 1.
    if (child->parentItem == this && indexOfChild(child.get()) < 0)
        child->parentItem = nullptr;
}
