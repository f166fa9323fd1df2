// The application object's event filter against the plain dispatch: 100,000 key and mouse events
// from the window system go to one widget through ZARNApplication::notify and through the base
// class's notify in the same run; the counter "ratio" is the filter's cost (goal: below 1.5).

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "widgets/application/ZARNApplication.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <vector>

namespace {

// Made in main, as in the program: a static application would be destroyed after Qt's own
// globals at exit, and crash there.
ZARNApplication *runningApplication = nullptr;

// Key presses and releases, mouse presses, moves, drags and releases, as the window system sends them.
std::vector<std::unique_ptr<QEvent>> windowSystemEvents(int count)
{
    std::vector<std::unique_ptr<QEvent>> events;
    events.reserve(size_t(count));
    const QPointF at(20, 20);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<QEvent> event;
        switch (i % 6) {
        case 0:
            event =
                std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            break;
        case 1:
            event = std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                                                QStringLiteral("a"));
            break;
        case 2:
            event = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier);
            break;
        case 3:
            event = std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton,
                                                  Qt::NoModifier);
            break;
        case 4:
            event = std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier);
            break;
        default:
            event = std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton,
                                                  Qt::NoModifier);
            break;
        }
        QSpontaneKeyEvent::setSpontaneous(event.get());
        events.push_back(std::move(event));
    }
    return events;
}

void BM_ApplicationNotify(benchmark::State &state)
{
    ZARNApplication &app = *runningApplication;
    QWidget window;
    window.resize(100, 100);
    window.show();
    std::vector<std::unique_ptr<QEvent>> events;
    BenchRatio::compare(
        state, [&] { events = windowSystemEvents(int(state.range(0))); },
        [&] {
            for (const auto &event : events)
                app.QApplication::notify(&window, event.get());
        },
        [&] {
            for (const auto &event : events)
                app.notify(&window, event.get());
        });
}

} // namespace

BENCHMARK(BM_ApplicationNotify)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv,
                             [](ZARNApplication &application) { runningApplication = &application; });
}
