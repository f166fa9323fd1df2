// Runs the event loop until nothing an action left is pending, so that a timed step pays for all of
// its own deferred work (a view's delayed layout, the repaints that follow) and none of another's.
#pragma once

#include <QCoreApplication>

namespace bench {

// Handles the pending events and those their handling posts (a delayed layout, then its repaint).
inline void settleEvents()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

} // namespace bench
