// Fixes the program's "now" for the lifetime of one test object.
#pragma once

#include "foundation/dates/QVClock.h"

#include <QDateTime>

class TestClock
{
public:
    explicit TestClock(const QDateTime &now)
    {
        QVSetCurrentDateOverride([now] { return now; });
    }
    ~TestClock() { QVSetCurrentDateOverride(nullptr); }
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;
};
