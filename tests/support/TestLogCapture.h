// Collects every logged message for the lifetime of one test object.
#pragma once

#include "foundation/diagnostics/QVLog.h"

#include <QStringList>

class TestLogCapture
{
public:
    TestLogCapture()
    {
        QVSetLogSink([this](const QString &message) { m_lines.append(message); });
    }
    ~TestLogCapture() { QVSetLogSink(nullptr); }
    TestLogCapture(const TestLogCapture &) = delete;
    TestLogCapture &operator=(const TestLogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
