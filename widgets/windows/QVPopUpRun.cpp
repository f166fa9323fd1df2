/*
 * Runs a widget as a pop-up window and holds the caller in a nested event loop until a result code
 * arrives. runAtPoint() places and shows the widget, with an event filter on the whole application
 * while the loop runs. stop() ends the loop with a code; the filter calls it with 0 for a press
 * outside. Both stop() and the filter do nothing while no loop is set.
 */
#include "widgets/windows/QVPopUpRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Within `root` or any window opened from it (a pop-up menu's list is a window of its own).
bool isWithin(const QWidget *widget, const QWidget *root)
{
    // Parent links cross window borders, so a dialog parented inside root counts as within it.
    for (; widget; widget = widget->parentWidget())
        if (widget == root)
            return true;
    return false;
}

} // namespace

QPoint QVPopUpRun::originForPoint(QPoint point, QSize size, const QRect &available)
{
    // With an area of 1000 by 800 at (0, 0), a size of 200 by 300 and the point (900, 600), y
    // becomes 500 and x becomes 800.
    QPoint origin = point;
    // Only the bottom and right edges are kept: the point itself is where the user looks.
    if (origin.y() + size.height() > available.y() + available.height())
        origin.setY(available.y() + available.height() - size.height());
    if (origin.x() + size.width() > available.x() + available.width())
        origin.setX(available.x() + available.width() - size.width());
    return origin;
}

QVPopUpRun::QVPopUpRun(QWidget *popUp, QAbstractButton *returnButton)
    : QObject(popUp), popUp(popUp), returnButton(returnButton)
{
    // Makes the widget a window of its own even when it has a parent, and hides it until
    // runAtPoint() shows it.
    popUp->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette palette = popUp->palette();
    palette.setColor(QPalette::Window, Qt::white);
    popUp->setPalette(palette);
    popUp->setAutoFillBackground(true);
}

QVPopUpRun::~QVPopUpRun()
{
    stop(0);
}

int QVPopUpRun::runAtPoint(QPoint point)
{
    // A second call during a run is refused; its 0 looks the same as a dismissed run.
    if (!popUp || loop)
        return 0;
    const QScreen *screen = nullptr;
    // The full geometry is searched, so a point over a desktop panel still finds its screen;
    // placement then uses the available area.
    for (const QScreen *candidate : QGuiApplication::screens())
        if (candidate->geometry().contains(point)) {
            screen = candidate;
            break;
        }
    if (!screen)
        return 0;
    popUp->move(originForPoint(point, popUp->size(), screen->availableGeometry()));
    QEventLoop run;
    loop = &run;
    qApp->installEventFilter(this);
    // A click in another application does not reach the event filter, so losing the active state
    // ends the run.
    const QMetaObject::Connection leaving =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                stop(0);
        });
    popUp->show();
    popUp->activateWindow();
    const int code = run.exec();
    disconnect(leaving);
    qApp->removeEventFilter(this);
    loop = nullptr;
    if (popUp) {
        // Typing left in a field ends before the window goes.
        if (QWidget *focus = popUp->focusWidget())
            focus->clearFocus();
        popUp->hide();
    }
    return code;
}

void QVPopUpRun::stop(int code)
{
    // exit() only asks the loop to end; runAtPoint() goes on once control is back in the loop.
    if (loop)
        loop->exit(code);
}

bool QVPopUpRun::belongsToPopUp(const QObject *object) const
{
    if (const auto *widget = qobject_cast<const QWidget *>(object)) {
        // An alert the pop-up raised (a refused field, say) answers its own clicks.
        const QWidget *modal = QApplication::activeModalWidget();
        return isWithin(widget, popUp) || (modal && isWithin(widget, modal));
    }
    if (const auto *window = qobject_cast<const QWindow *>(object))
        return popUp->windowHandle() == window;
    return true;
}

bool QVPopUpRun::eventFilter(QObject *watched, QEvent *event)
{
    if (!loop || !popUp)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (belongsToPopUp(watched))
            return false;
        // The press is swallowed too, so that dismissing the pop-up does not also click what lies
        // under it.
        stop(0);
        return true;
    case QEvent::MouseButtonRelease:
        // A release outside is swallowed without ending the run, so letting go of a button pressed
        // earlier leaves the pop-up open.
        return !belongsToPopUp(watched);
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A list opened from one of the pop-up's own menus takes its Return itself.
        const auto *widget = qobject_cast<const QWidget *>(watched);
        // With the button disabled, Return goes on to the focused widget. The click itself ends
        // nothing; the run lasts until stop() is called.
        if (returnKey && returnButton && widget && widget->window() == popUp && returnButton->isEnabled()) {
            returnButton->click();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
