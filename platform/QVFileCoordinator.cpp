/*
 * Runs a caller's function on a file or folder while holding a flock(2) lock on it, shared for
 * reading and exclusive for writing. Both public entry points go through one routine that opens
 * the item, polls for the lock up to a limit, runs the function and closes the descriptor. Writes
 * are also announced before and after to a process-wide list of observers, which has its own
 * mutex. The wait limit is shared by the whole process.
 */
#include "platform/QVFileCoordinator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Read again on each pass of the wait loop, so a new value also affects accesses that are already
// waiting.
std::atomic<int> waitLimit{5000};

using WriteObserver = std::function<void(const QUrl &, bool)>;

struct WriteObservers
{
    std::mutex lock;
    std::map<int, std::shared_ptr<WriteObserver>> observers;
    int nextToken = 1;
};

WriteObservers &writeObservers()
{
    // Built on first use, and C++ makes that initialisation thread-safe, so it is ready even for
    // callers running during static start-up.
    static WriteObservers observers;
    return observers;
}

// Observers are called outside the registry's lock, so that one may add or remove observers.
void tellWriteObservers(const QUrl &url, bool began)
{
    std::vector<std::shared_ptr<WriteObserver>> observers;
    {
        WriteObservers &registry = writeObservers();
        const std::lock_guard guard(registry.lock);
        // Copying the shared pointers keeps each observer alive until its call ends. An observer
        // removed meanwhile can therefore still be called once after its removal.
        for (const auto &[token, observer] : registry.observers)
            observers.push_back(observer);
    }
    for (const auto &observer : observers)
        (*observer)(url, began);
}

QString describe(const QString &what, const QUrl &url, int code)
{
    return QStringLiteral("%1 \"%2\": %3")
        .arg(what, url.toLocalFile(), QString::fromLocal8Bit(std::strerror(code)));
}

bool coordinate(const QUrl &url, int operation, const std::function<void(const QUrl &)> &accessor,
                QString *errorDescription)
{
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    // Read-only access is enough for either kind of flock, and it also opens a folder. O_CLOEXEC
    // matters because a program started from here would otherwise inherit the descriptor and keep
    // the lock held.
    const int descriptor = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A missing item or an empty path goes on without a lock; any other failure to open ends the
    // call before the accessor runs.
    if (descriptor < 0 && !path.isEmpty() && errno != ENOENT) {
        if (errorDescription)
            *errorDescription = describe(QStringLiteral("Unable to coordinate access to"), url, errno);
        return false;
    }
    if (descriptor >= 0) {
        QElapsedTimer waited;
        waited.start();
        // A blocking flock has no time limit, so the lock is tried without blocking every 10 ms.
        // The try comes before the time check, so even a limit of 0 makes one attempt. Only a held
        // lock or an interrupted call is retried.
        while (::flock(descriptor, operation | LOCK_NB) != 0) {
            // Saved at once, because the close() below may change errno before the message is
            // built.
            const int code = errno;
            if ((code != EWOULDBLOCK && code != EINTR) || waited.elapsed() >= waitLimit.load()) {
                ::close(descriptor);
                if (errorDescription)
                    *errorDescription = describe(QStringLiteral("Timed out waiting for access to"), url,
                                                 code == EINTR ? EWOULDBLOCK : code);
                return false;
            }
            QThread::msleep(10);
        }
    }
    const bool writing = operation == LOCK_EX;
    if (writing)
        tellWriteObservers(url, true);
    accessor(url);
    // Sent before the descriptor is closed, so for an item that was locked observers hear of the
    // end while the lock is still held.
    if (writing)
        tellWriteObservers(url, false);
    if (descriptor >= 0)
        ::close(descriptor); // closing lets go of the lock
    // True says only that the accessor ran; whether its own work succeeded is for the caller to
    // record.
    return true;
}

} // namespace

bool QVFileCoordinator::coordinateReadingItemAtURL(const QUrl &url,
                                                   const std::function<void(const QUrl &)> &reader,
                                                   QString *errorDescription)
{
    return coordinate(url, LOCK_SH, reader, errorDescription);
}

bool QVFileCoordinator::coordinateWritingItemAtURL(const QUrl &url,
                                                   const std::function<void(const QUrl &)> &writer,
                                                   QString *errorDescription)
{
    // Each call opens the item anew and so has a lock of its own: writing an existing item from
    // inside its own reader waits out the limit and fails.
    return coordinate(url, LOCK_EX, writer, errorDescription);
}

int QVFileCoordinator::addWriteObserver(std::function<void(const QUrl &, bool)> observer)
{
    WriteObservers &registry = writeObservers();
    const std::lock_guard guard(registry.lock);
    // Tokens start at 1 and rise, so the ordered map calls observers in the order they were added.
    const int token = registry.nextToken++;
    registry.observers.emplace(token, std::make_shared<WriteObserver>(std::move(observer)));
    return token;
}

void QVFileCoordinator::removeWriteObserver(int token)
{
    WriteObservers &registry = writeObservers();
    const std::lock_guard guard(registry.lock);
    // A token that is not in the map is ignored, so removing twice does no harm.
    registry.observers.erase(token);
}

int QVFileCoordinator::waitMilliseconds()
{
    return waitLimit.load();
}

void QVFileCoordinator::setWaitMilliseconds(int milliseconds)
{
    waitLimit.store(milliseconds);
}
