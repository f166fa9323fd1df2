// The program's one diagnostic output: QVLog formats a message (printf conversions plus "%@")
// and writes it to the system log. It never tests the logging level; call sites that log
// optional detail test TLMLoggingLevel first.
#pragma once

#include "foundation/diagnostics/QVFormat.h"

#include <functional>

// Writes one already formatted message to the system log (and to the test sink, when one is set).
void QVLogMessage(const QString &message);

template <typename... Args> void QVLog(const QString &format, const Args &...arguments)
{
    QVLogMessage(QVFormat(format, arguments...));
}

// As QVLog, with a syslog(3) priority instead of the default one.
void QVLogMessageWithLevel(const QString &message, int level);
template <typename... Args> void QVLogWithLevel(const QString &format, int level, const Args &...arguments)
{
    QVLogMessageWithLevel(QVFormat(format, arguments...), level);
}

// Logs the calling thread's call stack.
void QVLogCallStack();

// Also writes every message to the file at `path`; answers the file descriptor, or -1.
[[nodiscard]] int QVLogAddLogFile(const QString &path);

QString QVYesNoString(bool value);
QString QVLocalizedYesNoString(bool value);

// Receives every logged message as well as the system log; nullptr removes it. For tests.
void QVSetLogSink(std::function<void(const QString &)> sink);
