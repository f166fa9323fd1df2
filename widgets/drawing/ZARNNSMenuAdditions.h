// What every menu of the kit shares: an item's tag and represented object (properties of its
// QAction, named once here), finding items by them, replacing a menu's items and its last item.
#pragma once

#include <QList>
#include <QVariant>

class QAction;
class QMenu;

namespace ZARNNSMenuAdditions {

// The item's tag; 0 when none was set.
qint64 tag(const QAction *item);
void setTag(QAction *item, qint64 tag);
// The item's represented object; invalid when none was set.
QVariant representedObject(const QAction *item);
void setRepresentedObject(QAction *item, const QVariant &object);

// The first item of the menu with that tag (represented object); null when none has it.
QAction *itemWithTag(const QMenu *menu, qint64 tag);
QAction *itemWithRepresentedObject(const QMenu *menu, const QVariant &object);
// The index of the item with that tag; -1 when none has it.
qsizetype indexOfItemWithTag(const QMenu *menu, qint64 tag);

// Takes every item out of the menu, then adds `items` in order. Items the menu made and the new list
// leaves out are deleted once control returns to the event loop (an item's own action may be
// replacing the menu).
void setItems(QMenu *menu, const QList<QAction *> &items);
// The last item; null for an empty menu.
QAction *lastItem(const QMenu *menu);

} // namespace ZARNNSMenuAdditions
