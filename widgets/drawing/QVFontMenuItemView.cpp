/*
 * Brings clicks, keys and menu hovers together into one way of choosing a font item. A click or an
 * accepted key ends in itemSelected, whose two chained timers blink the background and then make
 * the choice. Showing the item connects it to its menu's hovered signal, and each hover repaints
 * the title and works out the selection again. While the blinking flag is set, those hovers leave
 * the background alone; showing or hiding the item clears the flag. The time of the last key is
 * shared by all items, so a pause is measured across them.
 */
#include "widgets/drawing/QVFontMenuItemView.h"

#include "foundation/dates/QVClock.h"
#include "widgets/drawing/QVFontMenuItemSelectionView.h"
#include "widgets/drawing/QVFontMenuItemTitleView.h"
#include "widgets/buttons/ZARNPopUpButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

namespace {

// Process-wide, as typing moves from item to item.
double &lastKeyTime()
{
    static double seconds = 0;
    return seconds;
}

} // namespace

double QVFontMenuItemView::previousKeyTime()
{
    return lastKeyTime();
}

void QVFontMenuItemView::setPreviousKeyTime(double seconds)
{
    lastKeyTime() = seconds;
}

QVFontMenuItemView::QVFontMenuItemView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    setMinimumHeight(frame.height());
    setFocusPolicy(Qt::StrongFocus);
    // Made before the title, because Qt stacks a newer sibling on top and the background must stay
    // under the text.
    selection = new QVFontMenuItemSelectionView(this);
    title_ = new QVFontMenuItemTitleView(this);
    title_->setGeometry(rect());
    selection->setGeometry(5, 0, std::max(0, width() - 10), height());
}

// The cast holds because setPopUpButton is the only writer of the pointer; the result is null once
// the button is destroyed.
ZARNPopUpButton *QVFontMenuItemView::popUpButton() const
{
    return static_cast<ZARNPopUpButton *>(popUp.data());
}

void QVFontMenuItemView::setPopUpButton(ZARNPopUpButton *button)
{
    popUp = button;
}

void QVFontMenuItemView::setAction(QAction *action)
{
    menuAction = action;
    title_->setAction(action);
    if (action)
        setAccessibleName(action->text());
}

QMenu *QVFontMenuItemView::enclosingMenu() const
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto *menu = qobject_cast<QMenu *>(ancestor))
            return menu;
    return nullptr;
}

QString QVFontMenuItemView::title() const
{
    return title_->title();
}

QRectF QVFontMenuItemView::titleBoundingBox() const
{
    return title_ ? title_->titleBoundingBox() : QRectF();
}

void QVFontMenuItemView::setTitleBoundingBox(const QRectF &box)
{
    title_->setTitleBoundingBox(box);
}

void QVFontMenuItemView::updateTitle(const QString &text, const QFont &font)
{
    title_->updateTitle(text, font);
    // The title view has just resized this item, so the new width becomes the minimum and a layout
    // cannot squeeze the title.
    setMinimumWidth(width());
}

void QVFontMenuItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    title_->setGeometry(rect());
    selection->setGeometry(5, 0, std::max(0, width() - 10), height());
}

void QVFontMenuItemView::deselect()
{
    selection->hide();
}

void QVFontMenuItemView::updateSelectionLayer()
{
    if (blinking)
        return;
    const bool shown = window()->isVisible() && title_->isHighlighted();
    if (shown)
        if (QMenu *menu = enclosingMenu())
            for (QAction *action : menu->actions()) {
                auto *widgetAction = qobject_cast<QWidgetAction *>(action);
                auto *other = widgetAction ? qobject_cast<QVFontMenuItemView *>(widgetAction->defaultWidget())
                                           : nullptr;
                // When the other item's action is not the active one, its own call works out shown
                // as false, so it hides its background without running this loop again.
                if (other && other != this && other->selection->isVisible()) {
                    other->title_->update();
                    other->updateSelectionLayer();
                }
            }
    selection->setVisible(shown);
}

void QVFontMenuItemView::itemSelected()
{
    blinking = true;
    selection->hide();
    const QPointer<QVFontMenuItemView> self(this);
    // The background is off from 0 to 50 ms and on from 50 to 100 ms, and then the choice is made.
    // The item is the context of both timers, so destroying it during the blink cancels the
    // choice.
    QTimer::singleShot(blinkMilliseconds, this, [self] {
        if (!self)
            return;
        self->selection->show();
        QTimer::singleShot(blinkMilliseconds, self, [self] {
            if (!self)
                return;
            QAction *action = self->menuAction;
            QMenu *menu = self->enclosingMenu();
            ZARNPopUpButton *button = self->popUpButton();
            // The pop-up button learns of the choice before the action triggers, so slots run by
            // the trigger come after it.
            if (button && action && button->menu())
                button->selectItemAtIndex(button->menu()->actions().indexOf(action));
            if (action)
                action->trigger();
            // Closing comes last; it hides the item, and hideEvent then ends the blinking state.
            if (menu)
                menu->close();
        });
    });
}

void QVFontMenuItemView::mousePressEvent(QMouseEvent *event)
{
    trackingMouse = true;
    event->accept();
}

void QVFontMenuItemView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release counts only after a press on this item since it was last shown or hidden, so
    // letting go of a press made elsewhere chooses nothing.
    if (!trackingMouse)
        return;
    trackingMouse = false;
    itemSelected();
}

// The item with the keyboard focus need not be the highlighted one, so the choice goes to the font
// item whose widget action is the menu's active action. Outside a menu the item chooses itself.
void QVFontMenuItemView::chooseHighlightedItems()
{
    QMenu *menu = enclosingMenu();
    if (!menu) {
        itemSelected();
        return;
    }
    for (QAction *action : menu->actions()) {
        auto *widgetAction = qobject_cast<QWidgetAction *>(action);
        auto *view =
            widgetAction ? qobject_cast<QVFontMenuItemView *>(widgetAction->defaultWidget()) : nullptr;
        if (view && menu->activeAction() == action)
            view->itemSelected();
    }
}

void QVFontMenuItemView::keyPressEvent(QKeyEvent *event)
{
    const double now = QVTimeIntervalSinceReferenceDate();
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool isSpace = event->text() == QLatin1String(" ");
    if (isReturn || (isSpace && now - lastKeyTime() > spaceChoosesAfterSeconds)) {
        // Taken here: the menu would otherwise choose the item at once, without the blink.
        event->accept();
        chooseHighlightedItems();
    } else if (isSpace) {
        // Swallowed, so that the menu does not take the space as a choice.
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
    // Stored for every key, after the comparison above. With keys at 10.00, 10.15 and 10.40
    // seconds, a space at 10.15 is ignored, and one at 10.40 chooses because 0.25 seconds have
    // passed since the ignored one.
    lastKeyTime() = now;
}

void QVFontMenuItemView::watchMenu()
{
    QMenu *menu = enclosingMenu();
    // Runs at each show, since the item may have been put into a menu after it was made. Keeping
    // the connection for an unchanged menu stops one hover from being handled twice.
    if (menu == watchedMenu)
        return;
    disconnect(hovered);
    watchedMenu = menu;
    if (menu)
        hovered = connect(menu, &QMenu::hovered, this, [this] {
            title_->update();
            updateSelectionLayer();
        });
}

void QVFontMenuItemView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    trackingMouse = false;
    blinking = false;
    watchMenu();
    updateSelectionLayer();
}

void QVFontMenuItemView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    trackingMouse = false;
    blinking = false;
}
