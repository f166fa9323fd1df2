// The animation is a child of the scroll area, found by its object name, so that it goes away with
// the area and a second scroll finds the first.

#include "widgets/windows/QVNSClipViewAdditions.h"

#include "platform/QVNotificationCenter.h"
#include "widgets/application/ZARNApplication.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QPointer>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {

const QString animationName = QStringLiteral("QVNSClipViewAdditions.smoothScroll");

// The name marks the animation in charge of the area. Clearing it hides an animation from this
// search at once, although the object lives on until its deferred deletion.
QVariantAnimation *runningAnimation(const QAbstractScrollArea *area)
{
    return area->findChild<QVariantAnimation *>(animationName, Qt::FindDirectChildrenOnly);
}

void scrollTo(QAbstractScrollArea *area, const QPointF &point)
{
    // The animated values are fractional while scroll bars take integers; each bar also clamps to
    // its own range.
    area->horizontalScrollBar()->setValue(qRound(point.x()));
    area->verticalScrollBar()->setValue(qRound(point.y()));
}

// The standard ease-out curve: a cubic Bézier through (0.58, 1).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

namespace QVNSClipViewAdditions {

void smoothScrollToPoint(QAbstractScrollArea *area, const QPoint &point)
{
    if (!area)
        return;
    if (QVariantAnimation *previous = runningAnimation(area)) {
        // Unnamed first, so that the new animation is the only one found. Stopping leaves the bars
        // where they are, and the new scroll starts from there.
        previous->setObjectName(QString());
        previous->stop();
    }
    auto *animation = new QVariantAnimation(area);
    animation->setObjectName(animationName);
    animation->setDuration(smoothScrollMilliseconds);
    animation->setEasingCurve(easeOut());
    animation->setStartValue(
        QPointF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()));
    animation->setEndValue(QPointF(point));
    QPointer<QAbstractScrollArea> guardedArea(area);
    QObject::connect(animation, &QVariantAnimation::valueChanged, area, [guardedArea](const QVariant &value) {
        if (guardedArea)
            scrollTo(guardedArea, value.toPointF());
    });
    // Stopped at its end or cut short: either way the scroll is over.
    QObject::connect(animation, &QAbstractAnimation::stateChanged, animation,
                     [animation](QAbstractAnimation::State state) {
                         if (state != QAbstractAnimation::Stopped)
                             return;
                         // A scroll that ran to its end still has its name here; kept, it would
                         // make isSmoothScrolling() true until the deletion.
                         animation->setObjectName(QString());
                         // The observer holds a plain pointer to the animation, so it has to go
                         // first.
                         QVNotificationCenter::defaultCenter().removeObserversOwnedBy(animation);
                         // Deferred, because this runs inside a signal of the animation itself.
                         animation->deleteLater();
                     });
    QVNotificationCenter::defaultCenter().addObserver(
        ZARNApplicationUserInputNotification, nullptr,
        [guardedArea, animation](const QVNotification &) {
            // Only the animation still in charge is finished, not one that has since been
            // replaced.
            if (guardedArea && runningAnimation(guardedArea) == animation)
                cancelSmoothScrollToPoint(guardedArea);
        },
        animation);
    animation->start();
}

void cancelSmoothScrollToPoint(QAbstractScrollArea *area)
{
    QVariantAnimation *animation = area ? runningAnimation(area) : nullptr;
    if (!animation)
        return;
    // Cleared before the bars move, so code reacting to their change already finds no scroll
    // running.
    animation->setObjectName(QString());
    // stop() does not jump to the end value, so the bars are set to the target here.
    scrollTo(area, animation->endValue().toPointF());
    animation->stop();
}

bool isSmoothScrolling(const QAbstractScrollArea *area)
{
    return area && runningAnimation(area);
}

} // namespace QVNSClipViewAdditions
