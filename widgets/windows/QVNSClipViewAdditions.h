// The animated scroll of a scroll area: its scroll bars move to a target in 0.3 seconds, easing
// out, and the user's next input (a click, a key, the wheel) finishes the move at once at its
// target. Content points are the scroll bars' values: x horizontal, y vertical.
#pragma once

#include <QPoint>

class QAbstractScrollArea;

namespace QVNSClipViewAdditions {

constexpr int smoothScrollMilliseconds = 300;

// Starts the scroll; one already running is replaced by the new one.
void smoothScrollToPoint(QAbstractScrollArea *area, const QPoint &point);
// Finishes a running scroll at once at its target; nothing without one.
void cancelSmoothScrollToPoint(QAbstractScrollArea *area);
// Whether a smooth scroll runs on the area.
bool isSmoothScrolling(const QAbstractScrollArea *area);

} // namespace QVNSClipViewAdditions
