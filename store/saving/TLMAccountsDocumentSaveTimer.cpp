// The save timer: a single-shot timer that re-arms itself after every tick, so that exactly one
// tick is pending while the document is open. A tick saves in the background when the working
// database changed since its date was last recorded, and waits a tenth of a second at a time
// while anything holds saving off.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "platform/QVFileModificationDate.h"
#include "store/document/TLMAccountsDocumentApplication.h"

#include <cmath>

namespace {

constexpr double blockedTickSeconds = 0.1;
constexpr double resignActiveTickSeconds = 0.01;

int milliseconds(double seconds)
{
    return static_cast<int>(std::lround(seconds * 1000));
}

} // namespace

QTimer &TLMAccountsDocument::singleShotTimer(std::unique_ptr<QTimer> &timer,
                                             void (TLMAccountsDocument::*action)())
{
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, action] { (this->*action)(); });
    }
    return *timer;
}

const QTimer &TLMAccountsDocument::saveTimerTimer()
{
    return singleShotTimer(m_saveTimer, &TLMAccountsDocument::saveTimer);
}

const QTimer &TLMAccountsDocument::saveInBackgroundTimer()
{
    return singleShotTimer(m_saveInBackgroundTimer, &TLMAccountsDocument::saveInBackground);
}

void TLMAccountsDocument::scheduleSaveTimer(double seconds)
{
    // Starting a running single-shot timer replaces its pending tick.
    singleShotTimer(m_saveTimer, &TLMAccountsDocument::saveTimer).start(milliseconds(seconds));
}

void TLMAccountsDocument::saveSoonAfterChange()
{
    QTimer &timer = singleShotTimer(m_saveTimer, &TLMAccountsDocument::saveTimer);
    const int soon = milliseconds(saveAfterChangeSeconds);
    // A tick due sooner saves this change with the others: the changes of a burst share one save.
    if (!timer.isActive() || timer.remainingTime() > soon)
        timer.start(soon);
}

void TLMAccountsDocument::cancelSaveTimer()
{
    if (m_saveTimer)
        m_saveTimer->stop();
}

void TLMAccountsDocument::applicationWillResignActive()
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("applicationWillResignActive:  %@"), fileURL().toLocalFile());
    scheduleSaveTimer(resignActiveTickSeconds);
}

void TLMAccountsDocument::saveTimer()
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s"), "saveTimer");
    cancelSaveTimer();

    const TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication();
    const TLMAccountsDocumentWindowController *controller = windowController();
    // Qt has no run-loop modes that would keep a tick out of a synchronous save's modal wait, so
    // a running synchronous save counts as busy too. So does a background save under way: its merge
    // moves the working file's date back, which the tick would take for an edit, cancel the merge
    // and start another, again at every tick while merges take longer than one.
    const bool busy = (application && application->hasModalWindow()) || !controller ||
                      controller->windowHasAttachedSheet() || !canSaveOrSync() || m_savingThreaded ||
                      savingOrSyncingInBackground();
    if (busy) {
        if (TLMLoggingLevel >= 2)
            QVLog(QStringLiteral("Rescheduling"));
        scheduleSaveTimer(blockedTickSeconds);
        return;
    }

    // A NaN on either side compares unequal, and so counts as a change.
    const std::optional<double> date = QVFileModificationDateAtPath(m_workingDatabasePath);
    if (date && !(*date == m_workingDatabaseModifiedDateBeforeUserInteraction))
        saveInBackground();
    scheduleSaveTimer(m_autosaveInterval);
}
