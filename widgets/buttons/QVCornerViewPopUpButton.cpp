/*
 * Checks each pointer event over the button against the header's section edges and turns the
 * answer into a fade and into whether a click is accepted. Entering and moving choose the target
 * opacity, and leaving restores full opacity. A fully faded button is still a visible widget to Qt
 * and goes on receiving mouse events, which is why clicks near an edge must be refused separately.
 * Ignoring such an event passes it on to the parent widget.
 */
#include "widgets/buttons/QVCornerViewPopUpButton.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPropertyAnimation>

QVCornerViewPopUpButton::QVCornerViewPopUpButton(QWidget *parent) : ZARNPopUpButton(parent)
{
    // The kit button's own opacity effect (it dims in background windows) carries the fade too.
    opacity = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // A widget holds one graphics effect and deletes the old one when another is set, so an
    // existing effect is reused.
    if (!opacity) {
        opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity);
    }
    fade = new QPropertyAnimation(opacity, "opacity", this);
    fade->setDuration(fadeMilliseconds);
    // Without tracking, moves arrive only while a mouse button is held, and the fade could not
    // follow a hovering pointer.
    setMouseTracking(true);
}

bool QVCornerViewPopUpButton::isNearColumnEdge(const QPoint &globalPoint) const
{
    // With no header, or one already destroyed, the button behaves like an ordinary one.
    if (!headerView)
        return false;
    const QPoint inHeader = headerView->viewport()->mapFromGlobal(globalPoint);
    for (int visual = 0; visual < headerView->count(); ++visual) {
        const int logical = headerView->logicalIndex(visual);
        if (headerView->isSectionHidden(logical))
            continue;
        // The position is in viewport coordinates and so includes scrolling. A section at 100 that
        // is 80 wide has its edge at 180, and x from 176 to 184 counts as near; the height of the
        // point plays no part.
        const int edge = headerView->sectionViewportPosition(logical) + headerView->sectionSize(logical);
        if (std::abs(inHeader.x() - edge) <= edgeMargin)
            return true;
    }
    return false;
}

void QVCornerViewPopUpButton::fadeTo(double opacityValue)
{
    // Moves arrive in quick succession; restarting a running fade to the same target would keep
    // prolonging it.
    if (qFuzzyCompare(target, opacityValue) && fade->state() == QAbstractAnimation::Running)
        return;
    target = opacityValue;
    fade->stop();
    // Starting from the opacity of the moment avoids a jump when the fade turns round halfway, say
    // from 0.4 back to 1.
    fade->setStartValue(opacity->opacity());
    fade->setEndValue(opacityValue);
    fade->start();
}

void QVCornerViewPopUpButton::enterEvent(QEnterEvent *event)
{
    fadeTo(isNearColumnEdge(event->globalPosition().toPoint()) ? 0.0 : 1.0);
    ZARNPopUpButton::enterEvent(event);
}

void QVCornerViewPopUpButton::mouseMoveEvent(QMouseEvent *event)
{
    fadeTo(isNearColumnEdge(event->globalPosition().toPoint()) ? 0.0 : 1.0);
    ZARNPopUpButton::mouseMoveEvent(event);
}

void QVCornerViewPopUpButton::leaveEvent(QEvent *event)
{
    fadeTo(1.0);
    ZARNPopUpButton::leaveEvent(event);
}

void QVCornerViewPopUpButton::mousePressEvent(QMouseEvent *event)
{
    // The press belongs to the column edge underneath.
    if (isNearColumnEdge(event->globalPosition().toPoint())) {
        event->ignore();
        return;
    }
    ZARNPopUpButton::mousePressEvent(event);
}

void QVCornerViewPopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (isNearColumnEdge(event->globalPosition().toPoint())) {
        event->ignore();
        return;
    }
    ZARNPopUpButton::mouseReleaseEvent(event);
}
