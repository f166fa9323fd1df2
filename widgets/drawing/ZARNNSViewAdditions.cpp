// Widget-tree lookups and fitting.

#include "widgets/drawing/ZARNNSViewAdditions.h"

#include "widgets/windows/QVNSClipViewAdditions.h"
#include "widgets/windows/ZARNTabView.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace {

// The child widgets of `view` in stacking order, leaving out windows of their own.
QList<QWidget *> childWidgets(const QWidget *view)
{
    // Only direct children are listed, and hidden ones are included, so callers that care about
    // visibility must check it themselves. Child windows are left out because their positions are
    // not relative to this view.
    QList<QWidget *> widgets;
    for (QObject *child : view->children())
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            widgets.append(static_cast<QWidget *>(child));
    return widgets;
}

// Each child goes in just before its own descendants: a view holding A (which holds B) and then C
// gives A, B, C.
void appendSubviews(const QWidget *view, QList<QWidget *> &into)
{
    for (QWidget *child : childWidgets(view)) {
        into.append(child);
        appendSubviews(child, into);
    }
}

} // namespace

namespace ZARNNSViewAdditions {

// The search starts at the parent, so the view itself is not a match. The cast also accepts
// subclasses of the class asked for.
QWidget *superviewOfClass(const QWidget *view, const QMetaObject &metaObject)
{
    for (QWidget *ancestor = view ? view->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget())
        if (metaObject.cast(ancestor))
            return ancestor;
    return nullptr;
}

QList<QWidget *> allSubviews(const QWidget *view)
{
    QList<QWidget *> subviews;
    if (view)
        appendSubviews(view, subviews);
    return subviews;
}

// The point is in the parent's coordinates, as geometry() is. The walk starts just below the view
// and goes down the stacking order: for the last of three siblings it tries the second, then the
// first, and then falls back to the parent.
QWidget *nextViewAtPoint(const QWidget *view, const QPoint &point)
{
    QWidget *parent = view ? view->parentWidget() : nullptr;
    if (!parent || view->isWindow())
        return nullptr;
    const QList<QWidget *> siblings = childWidgets(parent);
    for (qsizetype index = siblings.indexOf(const_cast<QWidget *>(view)) - 1; index >= 0; --index) {
        QWidget *sibling = siblings[index];
        if (sibling->isVisible() && sibling->geometry().contains(point))
            return sibling;
    }
    return parent;
}

void sizeToFit(QWidget *view)
{
    const QList<QWidget *> children = childWidgets(view);
    if (children.isEmpty())
        return;
    // Edge by edge, so that children of no size count as well.
    int left = children.first()->x(), top = children.first()->y();
    // Edges are x plus width, not QRect::right(), which is one less.
    int right = left + children.first()->width(), bottom = top + children.first()->height();
    for (const QWidget *child : children) {
        left = std::min(left, child->x());
        top = std::min(top, child->y());
        right = std::max(right, child->x() + child->width());
        bottom = std::max(bottom, child->y() + child->height());
    }
    // The bounds are in the view's coordinates, so adding its position turns them into the
    // parent's. A view at (20, 20) whose one child is 30 by 40 at (10, 5) gets the geometry (30,
    // 25, 30, 40).
    view->setGeometry(view->x() + left, view->y() + top, right - left, bottom - top);
}

// Hidden children count, but those of no size do not; with none left the result is a null
// rectangle.
QRect frameOfSubviews(const QWidget *view)
{
    QRect frame;
    for (const QWidget *child : childWidgets(view)) {
        if (child->geometry().isEmpty())
            continue;
        frame = frame.isNull() ? child->geometry() : frame.united(child->geometry());
    }
    return frame;
}

void smoothScrollPoint(const QWidget *view, const QPoint &point)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(const_cast<QWidget *>(view));
    // The view may itself be the scroll area; otherwise the nearest one around it is used, and
    // with none a null area is passed on.
    if (!area)
        area = superviewOfClass<QAbstractScrollArea>(view);
    QVNSClipViewAdditions::smoothScrollToPoint(area, point);
}

bool removeAllConstraints(QWidget *view)
{
    QLayout *layout = view->layout();
    if (!layout)
        return false;
    // Deleting a layout leaves its widgets as children, where the layout last put them.
    delete layout;
    return true;
}

bool removeConstraintsWithAttribute(QWidget *view, ZARNLayoutAttribute attribute)
{
    if (attribute == ZARNLayoutAttribute::width) {
        // A width counts as constrained only when its minimum equals its maximum, as setFixedWidth
        // leaves it; a range such as 50 to 200 is kept and gives false.
        if (view->minimumWidth() != view->maximumWidth())
            return false;
        view->setMinimumWidth(0);
        view->setMaximumWidth(QWIDGETSIZE_MAX);
        return true;
    }
    // Any attribute other than width is handled as height.
    if (view->minimumHeight() != view->maximumHeight())
        return false;
    view->setMinimumHeight(0);
    view->setMaximumHeight(QWIDGETSIZE_MAX);
    return true;
}

QWidget *tabViewItemWithIdentifier(const QTabWidget *tabView, const QString &identifier)
{
    // Pages are matched by object name and the first match wins; a null tab view ends the loop
    // before it is used.
    for (int index = 0; tabView && index < tabView->count(); ++index)
        if (tabView->widget(index)->objectName() == identifier)
            return tabView->widget(index);
    return nullptr;
}

ZARNTabViewItem *tabViewItemWithIdentifier(const ZARNTabView *tabView, const QString &identifier)
{
    return tabView ? tabView->tabViewItemWithIdentifier(identifier) : nullptr;
}

} // namespace ZARNNSViewAdditions
