// Lookups and fitting in the widget tree: the nearest enclosing widget of a class, every descendant,
// the sibling behind a point, fitting a widget around its children, and taking away what pins a
// widget's geometry (its layout, a fixed width or height). Key equivalents only reach the active
// window through the application object (QVNSWindowAdditions::performKeyEquivalent).
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QTabWidget;
class QWidget;
class ZARNTabView;
class ZARNTabViewItem;

namespace ZARNNSViewAdditions {

// The nearest ancestor (parent, its parent, ...) that is a `metaObject` or inherits it; null when
// none is.
QWidget *superviewOfClass(const QWidget *view, const QMetaObject &metaObject);
template <typename T> T *superviewOfClass(const QWidget *view)
{
    return static_cast<T *>(superviewOfClass(view, T::staticMetaObject));
}

// Every child widget at any depth, depth first: a child, then its descendants, then the next child.
// Children are in stacking order (the bottom one first); windows of their own are left out.
QList<QWidget *> allSubviews(const QWidget *view);

// The sibling behind `view` at `point` (in the parent's coordinates): the first visible sibling
// below it in stacking order whose frame holds the point; the parent itself when none does; null
// without a parent.
QWidget *nextViewAtPoint(const QWidget *view, const QPoint &point);

// Moves and sizes `view` to enclose all its children (hidden and empty ones too); the children keep
// their coordinates, so they move on screen with the view's origin. Nothing changes without children.
void sizeToFit(QWidget *view);
// The union of the children's frames, leaving out empty ones; the null rect without children.
QRect frameOfSubviews(const QWidget *view);

// Scrolls the enclosing scroll area smoothly so that `point` of its content is at its top left.
void smoothScrollPoint(const QWidget *view, const QPoint &point);

// Removes the widget's layout; the children stay where they are. Answers whether it had one.
bool removeAllConstraints(QWidget *view);
enum class ZARNLayoutAttribute { width, height };
// Clears a fixed width (or height): minimum and maximum no longer pin it. Answers whether one was set.
bool removeConstraintsWithAttribute(QWidget *view, ZARNLayoutAttribute attribute);

// The page of the tab widget whose object name is `identifier`; null when none has it.
QWidget *tabViewItemWithIdentifier(const QTabWidget *tabView, const QString &identifier);
// The kit's tab view's item of that identifier; null when none has it.
ZARNTabViewItem *tabViewItemWithIdentifier(const ZARNTabView *tabView, const QString &identifier);

} // namespace ZARNNSViewAdditions
