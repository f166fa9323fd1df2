// What a widget that draws in its window's state keeps of that window: a sheet coming or going on a
// kit window and a move to another screen (another pixel ratio). The connections follow the widget
// into whichever window holds it now; call `follow` when it is shown or gets a new parent.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class QWidget;

class ZARNWindowWatch
{
public:
    // Connects the two calls, on `widget`'s behalf, to its window and that window's screen handle.
    // True when the window or its handle changed since the last call (and the calls were connected
    // anew); false when nothing changed.
    bool follow(QWidget *widget, const std::function<void()> &sheetChanged,
                const std::function<void()> &screenChanged);

private:
    QPointer<QWidget> window;
    QPointer<QWindow> handle;
    QList<QMetaObject::Connection> connections;
};
