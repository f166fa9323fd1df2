/*
 * Keeps a tag and a represented object as dynamic properties on each QAction and searches a menu's
 * actions by them in menu order. The getters accept a null item, but the setters and the menu
 * functions need a real pointer.
 */
#include "widgets/drawing/ZARNNSMenuAdditions.h"

#include <QAction>
#include <QMenu>

namespace {

const char *const tagProperty = "ZARNMenuItemTag";
const char *const representedObjectProperty = "ZARNMenuItemRepresentedObject";

} // namespace

namespace ZARNNSMenuAdditions {

qint64 tag(const QAction *item)
{
    return item ? item->property(tagProperty).toLongLong() : 0;
}

void setTag(QAction *item, qint64 tag)
{
    item->setProperty(tagProperty, tag);
}

QVariant representedObject(const QAction *item)
{
    return item ? item->property(representedObjectProperty) : QVariant();
}

void setRepresentedObject(QAction *item, const QVariant &object)
{
    item->setProperty(representedObjectProperty, object);
}

// Items never given a tag read as 0, so searching for 0 finds the first untagged item as well as
// one tagged 0.
qsizetype indexOfItemWithTag(const QMenu *menu, qint64 tagValue)
{
    const QList<QAction *> items = menu->actions();
    for (qsizetype index = 0; index < items.size(); ++index)
        if (tag(items[index]) == tagValue)
            return index;
    return -1;
}

QAction *itemWithTag(const QMenu *menu, qint64 tagValue)
{
    const qsizetype index = indexOfItemWithTag(menu, tagValue);
    return index < 0 ? nullptr : menu->actions().at(index);
}

QAction *itemWithRepresentedObject(const QMenu *menu, const QVariant &object)
{
    for (QAction *item : menu->actions())
        if (representedObject(item) == object)
            return item;
    return nullptr;
}

void setItems(QMenu *menu, const QList<QAction *> &items)
{
    // actions() returns a list of its own, so removing items from the menu does not disturb the
    // loop.
    for (QAction *item : menu->actions()) {
        menu->removeAction(item);
        // Items owned by something else are only taken out, and an item that is also in the new
        // list must survive to be added again.
        if (item->parent() == menu && !items.contains(item))
            item->deleteLater();
    }
    menu->addActions(items);
}

QAction *lastItem(const QMenu *menu)
{
    const QList<QAction *> items = menu->actions();
    return items.isEmpty() ? nullptr : items.last();
}

} // namespace ZARNNSMenuAdditions
