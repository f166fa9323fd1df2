// The guarded system beep.

#include "foundation/diagnostics/QVSafeBeep.h"

#include "foundation/diagnostics/QVLog.h"

#include <exception>
#include <mutex>

namespace {

// Guards beepFunction, both when it is replaced and when it is copied for a call.
std::mutex beepMutex;
std::function<void()> beepFunction;

} // namespace

void QVSetBeepFunction(std::function<void()> beep)
{
    std::lock_guard lock(beepMutex);
    beepFunction = std::move(beep);
}

void QVSafeBeep()
{
    // The copy is called after the lock is released, so a beep function may itself call
    // QVSetBeepFunction without deadlocking, and a slow one does not hold up other threads.
    std::function<void()> beep;
    {
        std::lock_guard lock(beepMutex);
        beep = beepFunction;
    }
    if (!beep)
        return;
    try {
        beep();
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%@"), exception.what());
    } catch (...) {
        QVLog(QStringLiteral("%@"), "unknown exception");
    }
}
