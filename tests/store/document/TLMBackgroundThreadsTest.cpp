// Background jobs: a job that throws neither ends the program nor keeps its thread from being
// joined, what jobs post runs on the owning thread while the owner lives, and the kept thread
// runs its jobs one after the other on one thread, every job handed over before the owner goes.

#include "store/document/TLMBackgroundThreads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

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

TEST(TLMBackgroundThreads, TheKeptThreadRunsEveryJobInOrderOnOneThreadBeforeItsOwnerGoes)
{
    std::vector<int> order;
    std::vector<std::thread::id> threadsSeen;
    {
        TLMBackgroundThreads threads;
        threads.run([] { throw std::runtime_error("disk full"); });
        for (int job = 0; job < 20; ++job) {
            threads.run([&, job] {
                order.push_back(job);
                threadsSeen.push_back(std::this_thread::get_id());
            });
        }
        // Going away runs what is still queued, then joins.
    }
    std::vector<int> expected(20);
    for (int job = 0; job < 20; ++job)
        expected[size_t(job)] = job;
    EXPECT_EQ(order, expected);
    ASSERT_EQ(threadsSeen.size(), 20u);
    EXPECT_TRUE(std::all_of(threadsSeen.cbegin(), threadsSeen.cend(),
                            [&](std::thread::id id) { return id == threadsSeen.front(); }));
    EXPECT_NE(threadsSeen.front(), std::this_thread::get_id());
}
