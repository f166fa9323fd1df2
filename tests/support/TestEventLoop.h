// Turning the event loop in tests that wait for something the loop delivers (file watches,
// timers, queued calls).
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

// Turns the event loop until `done` holds or `milliseconds` pass; answers whether `done` held.
inline bool TestSpinEventLoop(
    int milliseconds, const std::function<bool()> &done = [] { return false; })
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() >= milliseconds)
            return false;
        QEventLoop loop;
        loop.processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
