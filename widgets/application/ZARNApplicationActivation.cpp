#include "widgets/application/ZARNApplicationActivation.h"

#include <QApplication>

ZARNApplicationActivation *ZARNApplicationActivation::shared()
{
    static ZARNApplicationActivation *announcer = [] {
        auto *made = new ZARNApplicationActivation(qApp);
        made->wasActive = isActive();
        qApp->installEventFilter(made);
        return made;
    }();
    return announcer;
}

bool ZARNApplicationActivation::isActive()
{
    return QApplication::activeWindow() != nullptr;
}

bool ZARNApplicationActivation::eventFilter(QObject *, QEvent *event)
{
    // Every change of the active window passes through one of these; the program's state is read
    // after it and announced when it changed.
    switch (event->type()) {
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (const bool now = isActive(); now != wasActive) {
            wasActive = now;
            if (now)
                Q_EMIT didBecomeActive();
            else
                Q_EMIT didResignActive();
        }
        break;
    default:
        break;
    }
    return false;
}
