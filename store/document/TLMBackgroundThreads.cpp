/*
 * Runs jobs off the owner's thread, either on one thread per job or through a queue served by a
 * single kept thread, and brings results back through the event loop of the thread that owns
 * m_context. One mutex guards the job list, the queue and the stop flag, and is released while a
 * job runs.
 */
#include "store/document/TLMBackgroundThreads.h"

#include "foundation/diagnostics/QVLog.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

// An exception leaving a thread's function ends the program: a job that fails this way is logged
// and counts as finished, and its owner hears nothing from it; the thread goes on.
void runLoggingExceptions(const std::function<void()> &job)
{
    try {
        job();
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("A background job ended with an exception: %s"), exception.what());
    } catch (...) {
        QVLog(QStringLiteral("A background job ended with an exception."));
    }
}

} // namespace

TLMBackgroundThreads::TLMBackgroundThreads(std::function<void()> beforeJoin)
    : m_beforeJoin(std::move(beforeJoin)), m_context(std::make_unique<QObject>())
{
}

TLMBackgroundThreads::~TLMBackgroundThreads()
{
    // Called before any join, since a long job would otherwise hold up the destructor until it
    // finished by itself.
    if (m_beforeJoin)
        m_beforeJoin();
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
        m_keptJobAdded.notify_all();
    }
    if (m_kept.joinable())
        m_kept.join();
    // The list is taken out under the lock but joined without it, so a job that needs the lock to
    // finish cannot deadlock with this wait.
    std::list<Job> jobs;
    {
        const std::lock_guard lock(m_lock);
        jobs.swap(m_jobs);
    }
    for (Job &job : jobs)
        job.thread.join();
    // Whatever the jobs posted and has not run yet goes with the context.
}

void TLMBackgroundThreads::joinFinished()
{
    const std::lock_guard lock(m_lock);
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        // The flag is set after the job has returned, so this join waits only for the thread's
        // last moments, even with the lock held.
        if (job->finished->load()) {
            job->thread.join();
            job = m_jobs.erase(job);
        } else {
            ++job;
        }
    }
}

void TLMBackgroundThreads::start(std::function<void()> job)
{
    joinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), finished] {
        runLoggingExceptions(job);
        finished->store(true);
    });
    const std::lock_guard lock(m_lock);
    m_jobs.push_back({std::move(thread), std::move(finished)});
}

void TLMBackgroundThreads::run(std::function<void()> job)
{
    std::unique_lock lock(m_lock);
    if (!m_kept.joinable())
        m_kept = std::thread([this] { runKeptJobs(); });
    m_keptJobs.push_back(std::move(job));
    m_keptJobAdded.notify_all();
}

void TLMBackgroundThreads::runKeptJobs()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_keptJobAdded.wait(lock, [this] { return m_stopping || !m_keptJobs.empty(); });
        // Stopping alone does not end the loop: with three jobs queued, all three run before this
        // returns.
        if (m_keptJobs.empty())
            return;
        const std::function<void()> job = std::move(m_keptJobs.front());
        m_keptJobs.pop_front();
        // Unlocked so that a job may itself call run, and other threads can queue more meanwhile.
        lock.unlock();
        runLoggingExceptions(job);
        lock.lock();
    }
}

void TLMBackgroundThreads::post(std::function<void()> call, int milliseconds)
{
    // A timer needs the event loop of its own thread, so a delayed call from elsewhere hops there
    // first and its delay counts from that arrival.
    if (milliseconds <= 0 || QThread::currentThread() != m_context->thread())
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, call = std::move(call), milliseconds] {
                if (milliseconds <= 0)
                    call();
                else
                    QTimer::singleShot(milliseconds, m_context.get(), call);
            },
            Qt::QueuedConnection);
    else
        QTimer::singleShot(milliseconds, m_context.get(), std::move(call));
}
