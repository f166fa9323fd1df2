// What every window of the kit shares: the title-bar height the window system draws, the backing
// scale, a keyboard focus walk that skips hidden and refusing widgets, whether a window may answer
// shortcuts, and keeping a window on its screen.
#pragma once

class QObject;
class QWidget;

namespace QVNSWindowAdditions {

// The height of a titled window's frame above its content, measured once per run on a window of
// the window system; 0 where none is drawn (the offscreen platform, a display without a window
// manager).
double defaultTitlebarHeight();

// The window's backing scale, never below 1.0; 1.0 without a window.
double qvk_backingScaleFactor(const QWidget *window);

// Whether a widget may take the focus from the keyboard: visible, enabled and taking Tab focus.
bool canBecomeKeyView(const QWidget *view);
// The next (previous) widget of the window's focus chain after `view` that may take the focus, or
// null when none may. A null `view` starts from the window's first. A backward step that ends on a
// scrolled area's viewport goes on from the widget before the area.
QWidget *qvk_keyViewFollowingView(QWidget *window, QWidget *view);
QWidget *qvk_keyViewPrecedingView(QWidget *window, QWidget *view);
// Gives the focus to that widget; the focus stays where it is when there is none.
void selectKeyViewFollowingView(QWidget *window, QWidget *view);
void selectKeyViewPrecedingView(QWidget *window, QWidget *view);

// Whether a shortcut event for `receiver` (a shortcut, an action or a widget) may be handled: only
// when the window it belongs to is the active window. Shortcuts of no window pass.
bool performKeyEquivalent(const QObject *receiver);

} // namespace QVNSWindowAdditions

// Moves the window into the visible area of the first screen that holds its frame's top left
// corner, as QVConstrainRectToRect does; a window on no screen stays where it is.
void QVConstrainWindowToScreen(QWidget *window);
