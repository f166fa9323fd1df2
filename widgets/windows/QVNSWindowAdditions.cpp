// The window additions. The title-bar height needs a real frame from the window system, so it is
// measured on a transparent window shown once, for as long as the window manager takes to frame it.

#include "widgets/windows/QVNSWindowAdditions.h"

#include "foundation/numbers/QVGeometry.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

double measureTitlebarHeight()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || QGuiApplication::screens().isEmpty())
        return 0;
    QWidget probe(nullptr, Qt::Window);
    probe.setWindowOpacity(0);
    probe.setGeometry(0, 0, 100, 100);
    probe.show();
    QElapsedTimer waited;
    waited.start();
    // A window manager frames a new window shortly after it is mapped; without one there is no frame.
    while (probe.frameGeometry().height() == probe.height() && waited.elapsed() < 300)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    const double height = probe.frameGeometry().height() - probe.height();
    probe.hide();
    return std::max(height, 0.0);
}

// The windows a widget of an action stands in: a menu's are those of the menu bars and menus it
// is shown from, since the menu itself is a pop-up window of its own that is never active.
void actionWindows(const QWidget *widget, QList<const QWidget *> &windows, int depth = 0)
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (!menu || depth > 8) {
        windows.append(widget->window());
        return;
    }
    const qsizetype before = windows.size();
    for (const QObject *object : menu->menuAction()->associatedObjects())
        if (const auto *shownFrom = qobject_cast<const QWidget *>(object))
            actionWindows(shownFrom, windows, depth + 1);
    if (windows.size() == before)
        windows.append(widget->window());
}

// The window a shortcut belongs to: its parent's for a shortcut, its widget's for an action.
const QWidget *shortcutWindow(const QObject *receiver)
{
    if (const auto *widget = qobject_cast<const QWidget *>(receiver))
        return widget->window();
    if (const auto *shortcut = qobject_cast<const QShortcut *>(receiver))
        if (const auto *parent = qobject_cast<const QWidget *>(shortcut->parent()))
            return parent->window();
    if (const auto *action = qobject_cast<const QAction *>(receiver)) {
        if (action->shortcutContext() == Qt::ApplicationShortcut)
            if (const auto *parent = qobject_cast<const QWidget *>(action->parent()))
                return parent->window();
        QList<const QWidget *> windows;
        for (const QObject *object : action->associatedObjects())
            if (const auto *widget = qobject_cast<const QWidget *>(object))
                actionWindows(widget, windows);
        for (const QWidget *window : std::as_const(windows))
            if (window->isActiveWindow())
                return window;
        if (!windows.isEmpty())
            return windows.first();
    }
    return nullptr;
}

// The widget the walk starts from when there is no current one: the window's first that may take
// the focus, else the first in its chain.
QWidget *initialFirstResponder(QWidget *window)
{
    for (QWidget *view = window->nextInFocusChain(); view && view != window; view = view->nextInFocusChain())
        if (QVNSWindowAdditions::canBecomeKeyView(view))
            return view;
    return nullptr;
}

// The widget that takes the focus when `view` is given it.
QWidget *focusTaker(QWidget *view)
{
    while (view->focusProxy())
        view = view->focusProxy();
    return view;
}

// Walks the chain from `start` (inclusive) in one direction until a widget that may take the focus;
// the walk ends when it comes back to `start`. The window itself ends the chain. A widget that would
// hand the focus back to `leaving` (a date field's inner editor) is no stop, or Tab could never
// leave that field.
QWidget *walk(QWidget *window, QWidget *start, bool forward, QWidget *leaving)
{
    QWidget *const stays = leaving ? focusTaker(leaving) : nullptr;
    QWidget *view = start;
    do {
        if (view != window && view->window() == window && QVNSWindowAdditions::canBecomeKeyView(view) &&
            (view == leaving || focusTaker(view) != stays))
            return view;
        view = forward ? view->nextInFocusChain() : view->previousInFocusChain();
    } while (view && view != start);
    return start;
}

QWidget *acceptable(QWidget *view)
{
    return view && QVNSWindowAdditions::canBecomeKeyView(view) ? view : nullptr;
}

} // namespace

namespace QVNSWindowAdditions {

double defaultTitlebarHeight()
{
    static const double height = measureTitlebarHeight();
    return height;
}

double qvk_backingScaleFactor(const QWidget *window)
{
    return window ? std::max(window->devicePixelRatioF(), 1.0) : 1.0;
}

bool canBecomeKeyView(const QWidget *view)
{
    return view && view->isVisible() && view->isEnabled() && (view->focusPolicy() & Qt::TabFocus) &&
           !view->isWindow();
}

QWidget *qvk_keyViewFollowingView(QWidget *window, QWidget *view)
{
    QWidget *start = view ? view->nextInFocusChain() : initialFirstResponder(window);
    if (!start)
        return nullptr;
    return acceptable(walk(window, start, true, view));
}

QWidget *qvk_keyViewPrecedingView(QWidget *window, QWidget *view)
{
    QWidget *start = view ? view->previousInFocusChain() : initialFirstResponder(window);
    if (!start)
        return nullptr;
    QWidget *candidate = walk(window, start, false, view);
    // A backward step never stops inside a scrolled area's viewport: it goes on before the area.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(candidate->parentWidget());
        area && area->viewport() == candidate) {
        QWidget *before = area->previousInFocusChain();
        candidate =
            before && before != window ? walk(window, before, false, view) : initialFirstResponder(window);
    }
    return acceptable(candidate);
}

void selectKeyViewFollowingView(QWidget *window, QWidget *view)
{
    if (QWidget *next = qvk_keyViewFollowingView(window, view))
        next->setFocus(Qt::TabFocusReason);
}

void selectKeyViewPrecedingView(QWidget *window, QWidget *view)
{
    if (QWidget *previous = qvk_keyViewPrecedingView(window, view))
        previous->setFocus(Qt::BacktabFocusReason);
}

bool performKeyEquivalent(const QObject *receiver)
{
    const QWidget *window = shortcutWindow(receiver);
    return !window || window->isActiveWindow();
}

} // namespace QVNSWindowAdditions

void QVConstrainWindowToScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (!screen->geometry().contains(frame.topLeft()))
            continue;
        const QRectF constrained = QVConstrainRectToRect(QRectF(frame), QRectF(screen->availableGeometry()));
        window->move(constrained.topLeft().toPoint());
        window->update();
        return;
    }
}
