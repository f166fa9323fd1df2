// The kit's polled modal session: it answers the code it was stopped with, and timers started
// before it keep firing while it runs.

#include "widgets/windows/ZARNRunModalSession.h"

#include "widgets/windows/ZARNWindow.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ZARNRunModalSession, AnswersTheStopCodeAndLetsEarlierTimersFire)
{
    struct Case
    {
        const char *name;
        qint64 stop;
        // Differs from the stop code in the last case: a session stopped with the continue code
        // answers the stop response, so a caller can't mistake its end for a session still
        // running.
        qint64 expected;
    } cases[] = {
        {"a code of the owner's", 7, 7},
        {"the stop response", ZARNModalResponseStop, ZARNModalResponseStop},
        {"the continue code, taken as a stop", ZARNModalResponseContinue, ZARNModalResponseStop},
    };
    for (const Case &c : cases) {
        ZARNWindow window;
        int ticks = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        // Ticks every 5 ms against a stop after 150 ms leave room for about 30, so asking for
        // three still holds on a slow machine.
        ticking.start(5);
        // Scheduled before the session starts because the next call blocks until it ends.
        QTimer::singleShot(150, &window, [&] { ZARNStopModalSession(&window, c.stop); });
        EXPECT_EQ(ZARNRunModalSession(&window), c.expected) << c.name;
        EXPECT_GE(ticks, 3) << c.name;
        // Ending the session does not hide the window; that is left to the caller.
        EXPECT_TRUE(window.isVisible()) << c.name;
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal) << c.name;
    }
}

TEST(ZARNRunModalSession, AWindowThatGoesAwayEndsTheSessionAsAborted)
{
    auto *window = new ZARNWindow;
    // The timer deletes the window in the middle of the session, so the test must not touch the
    // pointer after the call returns.
    QTimer::singleShot(50, [window] { delete window; });
    EXPECT_EQ(ZARNRunModalSession(window), ZARNModalResponseAbort);
}

} // namespace
