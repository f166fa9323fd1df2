// Collects every logged message for the lifetime of one test object. Threads log too (a merge's
// checks, background saves), so the lines are guarded, and a message that a thread logs after the
// capture ended still finds them.
#pragma once

#include "foundation/diagnostics/QVLog.h"

#include <QStringList>

#include <memory>
#include <mutex>

class TestLogCapture
{
public:
    TestLogCapture()
    {
        QVSetLogSink([captured = m_captured](const QString &message) {
            const std::lock_guard guard(captured->lock);
            captured->lines.append(message);
        });
    }
    ~TestLogCapture() { QVSetLogSink(nullptr); }
    TestLogCapture(const TestLogCapture &) = delete;
    TestLogCapture &operator=(const TestLogCapture &) = delete;

    QStringList lines() const
    {
        const std::lock_guard guard(m_captured->lock);
        return m_captured->lines;
    }
    bool contains(const QString &line) const { return lines().contains(line); }
    void clear()
    {
        const std::lock_guard guard(m_captured->lock);
        m_captured->lines.clear();
    }

private:
    struct Captured
    {
        std::mutex lock;
        QStringList lines;
    };
    std::shared_ptr<Captured> m_captured = std::make_shared<Captured>();
};
