/*
 * Opens a menu the button keeps itself instead of going through QPushButton's menu handling. Mouse
 * presses, the opening keys and assistive technology's actions meet in popUpMenuNow, which holds
 * the button down until the menu hides. Selection is separate from opening: selectItemAtIndex
 * stores an index and passes the item's text to setTitle, and the lookups check that index against
 * the menu's current actions. The item helpers tolerate a missing menu.
 */
#include "widgets/buttons/ZARNPopUpButton.h"

#include "widgets/drawing/ZARNNSMenuAdditions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionButton>

namespace {

// Assistive technology sees a menu button whose press opens the menu.
class ZARNPopUpButtonAccessible : public QAccessibleWidget
{
public:
    explicit ZARNPopUpButtonAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ButtonMenu)
    {
    }

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == showMenuAction())
            static_cast<ZARNPopUpButton *>(widget())->popUpMenuNow();
    }
    QString text(QAccessible::Text kind) const override
    {
        // Name and value are both the button's text, so the current choice is what gets read out.
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return static_cast<ZARNPopUpButton *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    // qobject_cast also matches subclasses. Returning null for other objects lets Qt go on to its
    // other factories.
    if (auto *button = qobject_cast<ZARNPopUpButton *>(object))
        return new ZARNPopUpButtonAccessible(button);
    return nullptr;
}

} // namespace

ZARNPopUpButton::ZARNPopUpButton(QWidget *parent) : ZARNButton(parent)
{
    // The static initialiser runs once per process, so later buttons don't install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The new menu is empty while selectionIndex is 0: selectedItem() is null until a first item
    // is added, and that item then counts as selected though neither checked nor shown as the
    // title.
    setMenu(new QMenu(QStringLiteral("Untitled"), this));
}

void ZARNPopUpButton::setMenu(QMenu *menu)
{
    if (menu == popUpMenu)
        return;
    // Only a menu parented to this button is deleted, and deferred, so replacing it from one of
    // its own signals doesn't destroy it mid-call.
    if (popUpMenu && popUpMenu->parent() == this)
        popUpMenu->deleteLater();
    popUpMenu = menu;
    if (popUpMenu)
        connect(popUpMenu, &QMenu::aboutToHide, this, [this] { setDown(false); });
    updateGeometry();
}

void ZARNPopUpButton::selectItemAtIndex(qsizetype index)
{
    const QList<QAction *> items = popUpMenu ? popUpMenu->actions() : QList<QAction *>();
    // Tested before anything changes: with 3 items, index 3 leaves checks, index and title as they
    // were, while -1 passes and clears the checks.
    if (index >= items.size())
        return;
    for (QAction *item : items)
        item->setChecked(false);
    selectionIndex = index;
    if (index < 0)
        return;
    QAction *item = items[index];
    item->setCheckable(true);
    item->setChecked(true);
    setTitle(item->text());
}

void ZARNPopUpButton::selectItemWithTag(qint64 tag)
{
    selectItemAtIndex(popUpMenu ? ZARNNSMenuAdditions::indexOfItemWithTag(popUpMenu, tag) : -1);
}

QAction *ZARNPopUpButton::selectedItem() const
{
    const QList<QAction *> items = popUpMenu ? popUpMenu->actions() : QList<QAction *>();
    // Adding or removing items doesn't adjust the stored index, so it is checked on each call;
    // after removeAllItems this gives null and selectedTag() gives -1.
    return selectionIndex >= 0 && selectionIndex < items.size() ? items[selectionIndex] : nullptr;
}

qint64 ZARNPopUpButton::selectedTag() const
{
    const QAction *item = selectedItem();
    return item ? ZARNNSMenuAdditions::tag(item) : -1;
}

QAction *ZARNPopUpButton::itemWithTag(qint64 tag) const
{
    return popUpMenu ? ZARNNSMenuAdditions::itemWithTag(popUpMenu, tag) : nullptr;
}

void ZARNPopUpButton::removeAllItems()
{
    if (popUpMenu)
        ZARNNSMenuAdditions::setItems(popUpMenu, {});
}

void ZARNPopUpButton::addItem(QAction *item)
{
    if (item && popUpMenu)
        popUpMenu->addAction(item);
}

QAction *ZARNPopUpButton::addItemWithTitle(const QString &title)
{
    // The menu owns the item; without a menu the button does, and the item is returned without
    // being in any menu.
    auto *item = new QAction(title, popUpMenu ? static_cast<QObject *>(popUpMenu) : this);
    item->setCheckable(true);
    addItem(item);
    return item;
}

QAction *ZARNPopUpButton::lastItem() const
{
    return popUpMenu ? ZARNNSMenuAdditions::lastItem(popUpMenu) : nullptr;
}

void ZARNPopUpButton::popUpMenuNow()
{
    if (!isEnabled() || !popUpMenu)
        return;
    // The delegate is asked before the position and selected item are worked out, so its changes
    // to the menu or selection count for this opening. A delegate of another type is passed over.
    if (auto *asked = dynamic_cast<ZARNPopUpButtonDelegate *>(delegate()))
        asked->popUpButtonWillDisplayMenu(this, popUpMenu);
    setDown(true);
    // For a button 30 high, a pull-down menu opens at y 34 plus the offset. Otherwise the selected
    // item is laid over the button's top left corner; with none selected, the menu's own corner
    // goes there.
    if (pullDown)
        popUpMenu->popup(mapToGlobal(QPoint(0, height() + 4)) + offset);
    else
        popUpMenu->popup(mapToGlobal(QPoint(0, 0)), selectedItem());
}

void ZARNPopUpButton::initStyleOption(QStyleOptionButton *option) const
{
    ZARNButton::initStyleOption(option);
    option->features |= QStyleOptionButton::HasMenu;
}

QSize ZARNPopUpButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return ZARNButton::sizeHint() +
           QSize(style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this), 0);
}

void ZARNPopUpButton::keyPressEvent(QKeyEvent *event)
{
    if (!isEnabled())
        return;
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        popUpMenuNow();
        return;
    }
    ZARNButton::keyPressEvent(event);
}

void ZARNPopUpButton::keyReleaseEvent(QKeyEvent *event)
{
    // A push button clicks on the release of Space; this one has opened its menu on the press.
    if (event->key() == Qt::Key_Space)
        return;
    ZARNButton::keyReleaseEvent(event);
}

void ZARNPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        popUpMenuNow();
    // The base class is not called, so a mouse press starts no ordinary click; accepting keeps the
    // event from the parent.
    event->accept();
}

void ZARNPopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ZARNPopUpButton::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}
