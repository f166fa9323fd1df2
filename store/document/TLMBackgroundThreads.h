// The threads a document starts for work that hands its result back to the main thread (the
// background merges and copies). A job runs on a new thread of its own, or, when short and
// frequent, on the one thread kept for such jobs, in order; what a job posts back runs on the
// thread that made this object, and only while this object lives. Going away, it first calls
// `beforeJoin` (the owner tells its jobs to stop early), then waits for every thread, so that no job
// outlives what it works on.
#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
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
    // Runs the job on the kept thread, started by the first such job and reused by every later one
    // (a save's copy pays no thread start); jobs handed over before this object goes still run.
    // Throws std::system_error when the thread cannot be started.
    void run(std::function<void()> job);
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
    void runKeptJobs();

    std::function<void()> m_beforeJoin;
    std::unique_ptr<QObject> m_context;
    std::mutex m_lock;
    std::list<Job> m_jobs;
    std::condition_variable m_keptJobAdded;
    std::deque<std::function<void()>> m_keptJobs;
    bool m_stopping = false;
    std::thread m_kept;
};
