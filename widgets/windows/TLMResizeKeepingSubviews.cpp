#include "widgets/windows/TLMResizeKeepingSubviews.h"

#include <QComboBox>
#include <QLayout>
#include <QWidget>

#include <cmath>

namespace {

// Moves the holder's other children whose top lies below `slotBottom` (the y just past the slot)
// down by `dh`; the others stay, keeping their distance to the top.
void moveChildrenBelow(QWidget *holder, int slotBottom, int dh, const QList<QWidget *> &skipped)
{
    for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || skipped.contains(child))
            continue;
        if (child->y() > slotBottom)
            child->move(child->x(), child->y() + dh);
    }
}

// Grows the window by `dh` with its top edge fixed, and with it the holder and every widget between
// the two that no layout sizes: they keep both their margins, as a height-sizable widget does.
// The heights are taken before anything changes, since a layout enforces its new minimum at once.
class WindowGrowth
{
public:
    explicit WindowGrowth(QWidget *holder) : window(holder->window())
    {
        for (QWidget *w = holder; w != window && !w->parentWidget()->layout(); w = w->parentWidget())
            heights.append({w, w->height()});
        heights.append({window, window->height()});
    }
    void apply(int dh) const
    {
        if (dh != 0)
            for (const auto &[widget, height] : heights)
                widget->resize(widget->width(), height + dh);
    }

private:
    QWidget *window;
    QList<std::pair<QWidget *, int>> heights;
};

} // namespace

void TLMResizeWindowKeepingSubviews(QWidget *oldView, QWidget *newView, QWidget *holder,
                                    QWidget *firstKeyView, QWidget *lastKeyView, QWidget *previousKeyView,
                                    QWidget *nextKeyView)
{
    if (!oldView || !newView || !holder || oldView == newView)
        return;
    const int dh = newView->height() - oldView->height();
    // A combo box draws its frame outside its bounds, so its successor sits a point higher.
    const int step = qobject_cast<QComboBox *>(oldView) ? -1 : 1;
    const QPoint anchor(oldView->x(), oldView->y() + step);

    const WindowGrowth growth(holder);
    if (newView->parentWidget() != holder)
        newView->setParent(holder);
    if (QLayout *layout = holder->layout()) {
        delete layout->replaceWidget(oldView, newView);
    } else {
        moveChildrenBelow(holder, oldView->y() + oldView->height() + step, dh, {oldView, newView});
        newView->move(anchor);
    }
    oldView->hide();
    newView->show();
    growth.apply(dh);

    if (previousKeyView && firstKeyView)
        QWidget::setTabOrder(previousKeyView, firstKeyView);
    if (lastKeyView && nextKeyView)
        QWidget::setTabOrder(lastKeyView, nextKeyView);
}

void TLMResizeViewKeepingSubviews(QWidget *view, QWidget *holder, const QSizeF &newSize)
{
    if (!view || !holder)
        return;
    const int dh = int(std::trunc(newSize.height() - view->height()));
    const WindowGrowth growth(holder);
    if (QLayout *layout = holder->layout()) {
        // The layout places everything; it has to be told the new height.
        view->setFixedHeight(view->height() + dh);
        layout->activate();
    } else {
        moveChildrenBelow(holder, view->y() + view->height(), dh, {view});
        view->resize(view->width(), view->height() + dh);
    }
    growth.apply(dh);
}
