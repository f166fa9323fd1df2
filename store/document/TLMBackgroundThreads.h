// The threads a document starts for work that hands its result back to the main thread (the
// background merges). Each job runs on a new thread of its own; what a job posts back runs on the
// thread that made this object, and only while this object lives. Going away, it first calls
// `beforeJoin` (the owner tells its jobs to stop early), then waits for every thread, so that no job
// outlives what it works on.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TLMBackgroundThreads
{
public:
    explicit TLMBackgroundThreads(std::function<void()> beforeJoin = {});
    ~TLMBackgroundThreads();
    TLMBackgroundThreads(const TLMBackgroundThreads &) = delete;
    TLMBackgroundThreads &operator=(const TLMBackgroundThreads &) = delete;

    // Runs the job on a new thread.
    void start(std::function<void()> job);
    // Runs `call` on the owning thread's event loop after `milliseconds` (0: at its next turn),
    // unless this object has gone by then. Any thread.
    void post(std::function<void()> call, int milliseconds = 0);

private:
    struct Job
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void joinFinished();

    std::function<void()> m_beforeJoin;
    std::unique_ptr<QObject> m_context;
    std::mutex m_lock;
    std::list<Job> m_jobs;
};
