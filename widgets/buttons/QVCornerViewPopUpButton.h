// A pop-up button for a table's corner, above the vertical scroll bar at the end of the header row.
// It must not stand in the way of resizing columns: while the pointer is within `edgeMargin` points
// of a header section's edge it fades out and refuses clicks, and it fades in again as soon as the
// pointer moves away from the edge or leaves it.
#pragma once

#include "widgets/buttons/ZARNPopUpButton.h"

#include <QPointer>

class QGraphicsOpacityEffect;
class QHeaderView;
class QPropertyAnimation;

class QVCornerViewPopUpButton : public ZARNPopUpButton
{
    Q_OBJECT
public:
    static constexpr int edgeMargin = 4;
    static constexpr int fadeMilliseconds = 150;

    explicit QVCornerViewPopUpButton(QWidget *parent = nullptr);

    // The header whose section edges the button gives way to; not owned.
    void setHeader(QHeaderView *header) { headerView = header; }
    QHeaderView *header() const { return headerView; }

    // Whether a point on the screen lies within edgeMargin of a section edge of the header.
    bool isNearColumnEdge(const QPoint &globalPoint) const;
    // The opacity the button is fading to.
    double targetOpacity() const { return target; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fadeTo(double opacity);

    QPointer<QHeaderView> headerView;
    QGraphicsOpacityEffect *opacity = nullptr;
    QPropertyAnimation *fade = nullptr;
    double target = 1.0;
};
