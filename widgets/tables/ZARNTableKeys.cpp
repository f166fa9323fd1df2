// The views scroll by pixels, so one page is the viewport's height (the header lies outside it).

#include "widgets/tables/ZARNTableKeys.h"

#include "platform/QVNotificationCenter.h"
#include "widgets/windows/QVNSClipViewAdditions.h"
#include "widgets/application/ZARNGuardedCall.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace ZARNTableKeys {

namespace {

void scrollOnePage(QAbstractItemView &view, int direction)
{
    const QScrollBar *vertical = view.verticalScrollBar();
    // Clamping makes the last page a short one: from 900 with a viewport 300 high and a maximum of
    // 1000, Page Down goes to 1000, not 1200.
    const int y = std::clamp(vertical->value() + direction * view.viewport()->height(), vertical->minimum(),
                             vertical->maximum());
    QVNSClipViewAdditions::smoothScrollToPoint(&view, QPoint(view.horizontalScrollBar()->value(), y));
}

bool askDelegate(const char *what, const std::function<std::optional<bool>()> &answer)
{
    if (!answer)
        return false;
    // A delegate that does not implement the key counts as not having handled it, so keyDown
    // returns false and the view's own handling runs.
    return ZARNGuardedCall(what, std::optional<bool>(), answer).value_or(false);
}

} // namespace

bool keyDown(QAbstractItemView &view, const QKeyEvent &event, const DelegateAnswers &answers)
{
    switch (event.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (event.isAutoRepeat())
            return false;
        scrollOnePage(view, event.key() == Qt::Key_PageUp ? -1 : 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return askDelegate("the delegate's Return key", answers.returnKey);
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return askDelegate("the delegate's delete key", answers.deleteBackward);
    case Qt::Key_Escape:
        // Outside full screen, Escape is left to the view, which has its own use for it.
        if (!view.window()->isFullScreen())
            return false;
        view.window()->showNormal();
        return true;
    default:
        return false;
    }
}

void postKeyDown(const QString &name, const QAbstractItemView &view, const QKeyEvent &event)
{
    // The text comes from the event, so it is empty for a key that yields no characters, such as
    // Shift alone.
    QVNotificationCenter::defaultCenter().postNotification(name, &view, {{charactersKey, event.text()}});
}

} // namespace ZARNTableKeys
