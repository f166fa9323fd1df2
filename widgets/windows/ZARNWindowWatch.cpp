/*
 * Compares the widget's current window and handle with the remembered pair, and on a difference
 * drops the old connections before making new ones.
 */
#include "widgets/windows/ZARNWindowWatch.h"

#include "widgets/windows/ZARNWindow.h"

#include <QScreen>

bool ZARNWindowWatch::follow(QWidget *widget, const std::function<void()> &sheetChanged,
                             const std::function<void()> &screenChanged)
{
    QWidget *top = widget->window();
    QWindow *topHandle = top->windowHandle();
    // The handle is compared too, because a window can have none until it is created natively, and
    // screen changes can only be followed through it.
    if (top == window && topHandle == handle)
        return false;
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
    window = top;
    handle = topHandle;
    if (auto *kitWindow = qobject_cast<ZARNWindow *>(top))
        connections.append(
            QObject::connect(kitWindow, &ZARNWindow::attachedSheetChanged, widget, sheetChanged));
    if (topHandle)
        connections.append(QObject::connect(topHandle, &QWindow::screenChanged, widget, screenChanged));
    return true;
}
