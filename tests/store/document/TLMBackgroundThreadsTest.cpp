// Background jobs: a job that throws neither ends the program nor keeps its thread from being
// joined, and what jobs post runs on the owning thread while the owner lives.

#include "store/document/TLMBackgroundThreads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

TEST(TLMBackgroundThreads, AJobThatThrowsIsLoggedAndTheOthersGoOn)
{
    std::atomic<int> ran = 0;
    int posted = 0;
    {
        TLMBackgroundThreads threads;
        threads.start([] { throw std::runtime_error("no space left"); });
        threads.start([] { throw 7; });
        threads.start([&] {
            ++ran;
            threads.post([&] { ++posted; });
        });
        QElapsedTimer waited;
        waited.start();
        while (posted == 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Going away joins every thread, the ones whose job threw included.
    }
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(posted, 1);
}
