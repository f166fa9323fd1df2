// Collects every line the program logs for the lifetime of one test object.
#pragma once

#include "foundation/diagnostics/QVLog.h"

#include <QStringList>

class TestLog
{
public:
    TestLog()
    {
        QVSetLogSink([this](const QString &line) { lines.append(line); });
    }
    ~TestLog() { QVSetLogSink(nullptr); }
    TestLog(const TestLog &) = delete;
    TestLog &operator=(const TestLog &) = delete;

    QStringList lines;
};
