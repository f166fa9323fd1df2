/*
 * Turns a prepared package copy into a named backup, on the calling thread or on one background
 * worker. A started job is queued under a lock, and the worker, launched with the first job, takes
 * jobs one at a time, archives each with the lock released and passes the errors it collected to
 * the main thread. A count of unfinished jobs, lowered only after archiving, is what waiting
 * callers watch.
 */
#include "store/backup/TLMBackupArchiver.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Puts the finished item at `work` under its name in `folder`, on disk before it is named.
[[nodiscard]] bool nameBackup(const QString &work, const QString &folder, const QString &name, QVError *error)
{
    const QString path = QDir(folder).filePath(name);
    // The order matters: a failed sync stops the move, so a name in the backup folder never stands
    // for contents that were not synced.
    if (!QVFileManagerPrivate::syncTree(work, error) ||
        !QVFileManagerPrivate::platformMove(work, path, error))
        return false;
    std::ignore = QVFileManagerPrivate::syncItem(folder); // best effort: the backup is whole under its name
    QVLog(QStringLiteral("Created automatic backup at %@."), path);
    return true;
}

// One worker for every document's backups, in the order they were handed over.
class Worker
{
public:
    ~Worker() { stop(); }

    void add(TLMBackupArchiveJob job)
    {
        std::unique_lock lock(m_lock);
        if (!m_thread.joinable()) {
            m_stopping = false;
            // The new thread blocks on the lock held here until the job below is queued.
            m_thread = std::thread([this] { run(); });
            // Waited for before the application object goes, while the errors can still be shown.
            if (QCoreApplication::instance() && !m_waitsAtQuit) {
                m_waitsAtQuit = true;
                qAddPostRoutine([] { TLMBackupArchiver::waitUntilIdle(); });
            }
        }
        m_jobs.push_back(std::move(job));
        ++m_unfinished;
        // Wakes all, because the worker and the callers waiting for idle share this one condition.
        m_changed.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_unfinished == 0; });
    }

    void setHook(std::function<void()> hook)
    {
        const std::lock_guard lock(m_lock);
        m_hook = std::move(hook);
    }

private:
    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Reached with an empty queue only when stopping, so jobs still queued at a stop are
            // archived before the thread ends.
            if (m_jobs.empty())
                return;
            const TLMBackupArchiveJob job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Copied under the lock, so that setHook can replace the hook while this copy runs.
            const std::function<void()> hook = m_hook;
            lock.unlock();
            archiveReportingErrors(job, hook);
            lock.lock();
            // Lowered only now: with a single job the queue is already empty while it is being
            // archived, but the count stays 1 until it is done.
            --m_unfinished;
            m_changed.notify_all();
        }
    }

    static void archiveReportingErrors(const TLMBackupArchiveJob &job, const std::function<void()> &hook)
    {
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        errors.removeAllErrors();
        try {
            if (hook)
                hook();
            TLMBackupArchiver::archive(job);
        } catch (const std::exception &exception) {
            QVLog(QStringLiteral("Unable to create automatic backup: %s"), exception.what());
        }
        // What this thread collected is shown on the main thread, as the open would have shown it.
        const QVErrorEntryList collected = errors.errors();
        errors.removeAllErrors();
        if (collected.isEmpty() || !QCoreApplication::instance())
            return;
        // The list is captured by value, since the worker may be on its next job when the main
        // thread gets to it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [collected] {
                QVErrorController &main = QVErrorController::errorControllerForCurrentThread();
                main.removeAllErrors();
                main.addErrors(collected);
                if (main.hasActualErrors())
                    main.displayErrorsForParentWindow(nullptr);
            },
            Qt::QueuedConnection);
    }

    void stop()
    {
        {
            // Set under the lock, so that the worker cannot miss the wake between testing its
            // condition and going to sleep.
            const std::lock_guard lock(m_lock);
            m_stopping = true;
            m_changed.notify_all();
        }
        // Joined with the lock released, as the worker needs it to finish; destroying a joinable
        // thread would end the program.
        if (m_thread.joinable())
            m_thread.join();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TLMBackupArchiveJob> m_jobs;
    int m_unfinished = 0;
    bool m_stopping = false;
    bool m_waitsAtQuit = false;
    std::function<void()> m_hook;
    std::thread m_thread;
};

Worker &worker()
{
    static Worker instance;
    return instance;
}

} // namespace

void TLMBackupArchiver::archive(const TLMBackupArchiveJob &job)
{
    const QString packageName = QFileInfo(job.copy).fileName();
    const QString archive = job.copy + QStringLiteral(".zip");
    QVError error;
    // The archive is built beside the copy and moved only when complete. A copy named "Home.pkg"
    // gives "Home.pkg.zip".
    const bool zipped = QVNSFileManagerAdditions::createFileArchiveOfItemAtPath(job.copy, archive, &error) &&
                        nameBackup(archive, job.folder, packageName + QStringLiteral(".zip"), &error);
    if (!zipped) {
        QVLog(QStringLiteral("%@"), error.description());
        // The plain copy is the backup then.
        if (!nameBackup(job.copy, job.folder, packageName, &error))
            QVLog(QStringLiteral("%@"), error.description());
    }
    // Runs on success and failure alike, and takes with it whatever was not moved out, such as the
    // plain copy after a successful compression.
    std::ignore = QVFileManagerPrivate::removeItem(job.work); // best effort: a leftover stays hidden
}

void TLMBackupArchiver::start(TLMBackupArchiveJob job)
{
    worker().add(std::move(job));
}

void TLMBackupArchiver::waitUntilIdle()
{
    worker().waitUntilIdle();
}

void TLMBackupArchiver::setBeforeArchivingHook(std::function<void()> hook)
{
    worker().setHook(std::move(hook));
}
