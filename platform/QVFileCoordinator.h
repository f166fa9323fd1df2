// File coordination between processes: a reader of a file or package holds a shared advisory lock
// (flock(2)) on the item while it reads, a writer an exclusive one, so that another instance of the
// program never copies a database that is being replaced. A lock that another process holds is
// waited for a bounded time; past it the access is not run and the call fails. An item that does
// not exist yet (or an empty URL) is accessed without a lock, as there is nothing to hold.
//
// Locks belong to the open item, not to the thread: two coordinated accesses to the same item from
// one process also exclude each other.
//
// A coordinated write tells the process's write observers when it begins and when it has ended,
// on the writer's thread, so that this process's own presenters of the item can tell its own
// writes from another process's; other processes learn of it by watching the item.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QVFileCoordinator
{
public:
    // Runs `reader` with the item's URL under a shared lock; false, with `errorDescription` filled
    // when given, when the lock could not be had and the reader never ran.
    [[nodiscard]] static bool coordinateReadingItemAtURL(const QUrl &url,
                                                         const std::function<void(const QUrl &)> &reader,
                                                         QString *errorDescription = nullptr);
    // The same with an exclusive lock.
    [[nodiscard]] static bool coordinateWritingItemAtURL(const QUrl &url,
                                                         const std::function<void(const QUrl &)> &writer,
                                                         QString *errorDescription = nullptr);

    // Called with the written item's URL and true just before a coordinated write runs, and with
    // false once it has ended; any thread. Answers a token for removeWriteObserver.
    static int addWriteObserver(std::function<void(const QUrl &url, bool began)> observer);
    static void removeWriteObserver(int token);

    // How long a coordinated access waits for another holder's lock (5000 ms unless changed).
    static int waitMilliseconds();
    static void setWaitMilliseconds(int milliseconds);
};
