#include "widgets/windows/ZARNRunModalSession.h"

#include "widgets/windows/ZARNWindow.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

// The stop code rides on the window, so that whoever owns the window can stop its session.
constexpr char kStopCodeProperty[] = "ZARNModalSessionStopCode";
constexpr char kSliceLoopProperty[] = "ZARNModalSessionSliceLoop";

} // namespace

qint64 ZARNRunModalSession(ZARNWindow *window)
{
    if (!window)
        return ZARNModalResponseAbort;
    const QPointer<ZARNWindow> guard(window);
    window->setProperty(kStopCodeProperty, QVariant());
    if (!window->isVisible()) {
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    for (;;) {
        QEventLoop slice;
        QTimer::singleShot(ZARNModalSessionSliceMilliseconds, &slice, &QEventLoop::quit);
        window->setProperty(kSliceLoopProperty, QVariant::fromValue(static_cast<QObject *>(&slice)));
        slice.exec();
        if (!guard)
            return ZARNModalResponseAbort;
        window->setProperty(kSliceLoopProperty, QVariant());
        const QVariant code = window->property(kStopCodeProperty);
        if (code.isValid())
            return code.toLongLong();
    }
}

void ZARNStopModalSession(ZARNWindow *window, qint64 code)
{
    if (!window)
        return;
    window->setProperty(kStopCodeProperty, code == ZARNModalResponseContinue ? ZARNModalResponseStop : code);
    // The session answers at once rather than at the end of its slice.
    if (auto *slice = qobject_cast<QEventLoop *>(window->property(kSliceLoopProperty).value<QObject *>()))
        slice->quit();
}
