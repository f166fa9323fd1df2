/*
 * Holds the process-wide logging level and keeps it in step with the stored user default. At
 * start-up load() brings the stored mode into the level and logs the version lines unless logging
 * is off; setLoggingMode() later changes both together. TLMLogOperationBegan does not look at the
 * level, so a caller that wants its line only at some levels must test TLMLoggingLevel first.
 */
#include "foundation/diagnostics/TLMLogging.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVSystemVersion.h"
#include "platform/QVUserDefaults.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

std::atomic<int> TLMLoggingLevel{0};

namespace {

const QString kLoggingModeKey = QStringLiteral("loggingMode");

QString loggingModeName(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("Some");
    case 2:
        return QStringLiteral("All");
    default:
        return QString::number(mode);
    }
}

} // namespace

void TLMLogging::load()
{
    // A hand-edited mode outside 0-2 is clamped, so that level tests keep their meaning.
    const int mode = int(std::clamp<qint64>(QVUserDefaults::integerForKey(kLoggingModeKey), 0, 2));
    // Set before the early return and before the first line is logged, so the level is in force in
    // either case.
    TLMLoggingLevel = mode;
    if (mode == 0)
        return;
    QVLog(QStringLiteral("Logging mode:  %@"), loggingModeName(mode));
    QVLog(QStringLiteral("OS version:  %@"), QVStringFromOperatingSystemVersion(QVOperatingSystemVersion()));
    QVLog(QStringLiteral("%@ version:  %@ (%@)"), QStringLiteral("Tallomir"),
          QStringLiteral(TALLOMIR_VERSION), QStringLiteral(TALLOMIR_BUNDLE_VERSION));
}

void TLMLogging::setLoggingMode(int mode)
{
    // The mode is stored as given, so callers pass 0 to 2; clamping happens only in load().
    QVUserDefaults::setInteger(kLoggingModeKey, mode);
    TLMLoggingLevel = mode;
}

void TLMLogOperationBegan(const char *operation)
{
    const QThread *thread = QThread::currentThread();
    const QCoreApplication *application = QCoreApplication::instance();
    // The main thread is taken to be the one the application object lives in. Before that object
    // exists the line says "NO", even on the main thread.
    const bool main = application && application->thread() == thread;
    QVLog(QStringLiteral("%s %llx (%@)"), operation,
          static_cast<unsigned long long>(reinterpret_cast<quintptr>(thread)),
          main ? QStringLiteral("YES") : QStringLiteral("NO"));
}
