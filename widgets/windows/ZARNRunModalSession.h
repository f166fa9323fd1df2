// The kit's polled modal session: a window runs modal to the whole program while the event loop
// turns in slices of a thirtieth of a second, so that timers, sheets and other windows' repaints go
// on, until the window's owner stops the session with a code.
#pragma once

#include <QtGlobal>

class ZARNWindow;

// The code of a session that goes on; a stop never answers it.
constexpr qint64 ZARNModalResponseContinue = -1002;
// The code the OK of a plain modal window stops with.
constexpr qint64 ZARNModalResponseStop = -1000;
// A session whose window went away before it was stopped.
constexpr qint64 ZARNModalResponseAbort = -1001;
constexpr int ZARNModalSessionSliceMilliseconds = 33;

// Shows the window modal to the program (a sheet already begun stays as it is) and turns the event
// loop until ZARNStopModalSession; answers the stop code.
qint64 ZARNRunModalSession(ZARNWindow *window);
// Ends the window's session with `code` (ZARNModalResponseContinue is taken as a stop).
void ZARNStopModalSession(ZARNWindow *window, qint64 code = ZARNModalResponseStop);
