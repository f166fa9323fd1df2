/*
 * Sends finished messages to syslog, then to the extra log files and the sink. QVLogMessage and
 * the call stack dump both end in QVLogMessageWithLevel. The sink and the file list are shared by
 * all threads and are read or changed under logMutex, while the writing itself happens after the
 * lock is released.
 */
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVLogCollection.h"

#include <QCoreApplication>
#include <QThread>

#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex &logMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString &)> &logSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

std::vector<int> &extraLogFiles()
{
    static std::vector<int> files;
    return files;
}

void openSystemLogOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { openlog(QVLogIdentifier, LOG_PID, LOG_USER); });
}

} // namespace

void QVLogMessageWithLevel(const QString &message, int level)
{
    openSystemLogOnce();
    const QByteArray text = message.toUtf8();
    // The message goes in as an argument of "%s", never as the format.
    syslog(level, "%s", text.constData());

    // Copies are taken so that the sink runs without the lock; a sink that logs something itself
    // would otherwise block on the non-recursive mutex.
    std::function<void(const QString &)> sink;
    std::vector<int> files;
    {
        std::lock_guard lock(logMutex());
        sink = logSink();
        files = extraLogFiles();
    }
    for (int fd : files) {
        const QByteArray line = text + '\n';
        [[maybe_unused]] auto written = ::write(fd, line.constData(), size_t(line.size()));
    }
    if (sink)
        sink(message);
}

void QVLogMessage(const QString &message)
{
    QVLogMessageWithLevel(message, LOG_NOTICE);
}

void QVLogCallStack()
{
    void *frames[128];
    const int count = backtrace(frames, 128);
    char **symbols = backtrace_symbols(frames, count);
    QString text = QVFormat(QStringLiteral("Call stack symbols for thread %@\n\n"),
                            QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16));
    // Frame 0 is this function itself and is left out. If backtrace_symbols fails, symbols is null
    // and just the heading is logged.
    for (int i = 1; symbols && i < count; ++i)
        text += QVFormat(QStringLiteral("%@\n"), symbols[i]);
    // One malloc block holds the array and its strings, so a single free releases both.
    free(symbols);
    QVLog(QStringLiteral("%@"), text);
}

int QVLogAddLogFile(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::lock_guard lock(logMutex());
        // The descriptor stays listed from here on, so the caller must keep it open: each later
        // message is written to that number.
        extraLogFiles().push_back(fd);
    }
    return fd;
}

QString QVYesNoString(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString QVLocalizedYesNoString(bool value)
{
    return value ? QCoreApplication::translate("Tallomir", "YES")
                 : QCoreApplication::translate("Tallomir", "NO");
}

void QVSetLogSink(std::function<void(const QString &)> sink)
{
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}
