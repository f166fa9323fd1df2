/*
 * Gives a QAction a third, mixed state on top of Qt's checked flag. The setter keeps the flag, a
 * dynamic property and the icon in step, and the getter reads the property before the flag. One
 * dash icon, built on first use, serves every mixed item.
 */
#include "widgets/drawing/ZARNMenuItemMixedState.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

const char *const mixedProperty = "ZARNMenuItemMixedState";

// A short horizontal bar where the check mark stands, in the menu text's colour.
QIcon dashIcon()
{
    static const QIcon icon = [] {
        QIcon made;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor ink = mode == QIcon::Disabled ? QColor(0, 0, 0, 90)
                               : mode == QIcon::Active ? QColor(Qt::white)
                                                       : QColor(0, 0, 0, 220);
            // The bar spans 4 to 12 across and 7 to 9 down, so it is centred on (8, 8) in the 16
            // by 16 pixmap.
            painter.fillRect(QRectF(4, 7, 8, 2), ink);
            painter.end();
            made.addPixmap(pixmap, mode);
        }
        return made;
    }();
    return icon;
}

} // namespace

void ZARNMenuItemSetState(QAction *item, ZARNMenuItemState state)
{
    if (!item)
        return;
    item->setCheckable(true);
    item->setChecked(state == ZARNMenuItemState::on);
    const bool mixed = state == ZARNMenuItemState::mixed;
    // The icon is touched only on entering or leaving mixed, so switching between off and on keeps
    // whatever icon the item has. A property never set reads as false.
    if (mixed == item->property(mixedProperty).toBool())
        return;
    item->setProperty(mixedProperty, mixed);
    item->setIcon(mixed ? dashIcon() : QIcon());
    item->setIconVisibleInMenu(mixed);
}

ZARNMenuItemState ZARNMenuItemStateOf(const QAction *item)
{
    if (!item)
        return ZARNMenuItemState::off;
    // Asked first because the setter unchecks a mixed item, which would otherwise read as off.
    if (item->property(mixedProperty).toBool())
        return ZARNMenuItemState::mixed;
    return item->isChecked() ? ZARNMenuItemState::on : ZARNMenuItemState::off;
}
