// Follows a file or package that another program (a file manager, a sync tool, another instance
// of this program) may move, change or remove while this program holds on to it. While
// presenting, the presenter keeps a handle on the item itself and watches it, its folder and, for
// a package, the files inside it.
//
// - Moves: when the handle's item (same device and inode) now lives at another path, the
//   presenter takes that path, then presentedItemDidMoveToURL tells its observers. Moves to
//   another file system make a new item and are not followed.
// - Removal: when the item has no name left, accommodatePresentedItemDeletionWithCompletionHandler
//   is called, once.
// - Changes settle first: once no event has come for `changeSettleMilliseconds` (or a second has
//   passed since the first), the item is compared with the state the presenter last knew (each
//   file's inode, size and date). A file inside a package that is new or differs is reported by
//   presentedSubitemDidChangeAtURL; a package that lost a file, or a plain file that differs, by
//   presentedItemDidChange. Hidden entries (the temporary siblings of atomic writes) and SQLite's
//   companion files are not looked at.
// - Writes that this process makes under a coordinated write (QVFileCoordinator) of the item, of
//   a folder holding it or of a file inside it are not changes: the state at the end of such a
//   write becomes the known state. A change that another made before the write began is still
//   reported.
//
// Subclasses override the reporting functions; they and the observers are called on the thread
// that owns the presenter, after the path was updated. The path may be read from any thread.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QFileSystemWatcher;
class QTimer;

inline const QString QVFilePresenterPresentedItemDidMove =
    QStringLiteral("QVFilePresenterPresentedItemDidMove");

class QVFilePresenter
{
public:
    QVFilePresenter();
    explicit QVFilePresenter(const QUrl &presentedItemURL);
    virtual ~QVFilePresenter();
    QVFilePresenter(const QVFilePresenter &) = delete;
    QVFilePresenter &operator=(const QVFilePresenter &) = delete;

    // Both are idempotent.
    void startPresenting();
    void stopPresenting();
    bool isPresenting() const { return m_presenting; }

    QUrl presentedItemURL() const;
    // While presenting, the presenter goes on to follow the item at the new URL.
    void setPresentedItemURL(const QUrl &url);

    // How long the item must stay quiet before its changes are reported (100 ms unless changed).
    int changeSettleMilliseconds() const { return m_changeSettleMilliseconds; }
    void setChangeSettleMilliseconds(int milliseconds) { m_changeSettleMilliseconds = milliseconds; }

    // Called after each move with the presenter; answers a token for removeObserver.
    int addPresentedItemDidMoveObserver(std::function<void(QVFilePresenter *)> observer);
    void removeObserver(int token);

    // The item was removed; the default answers at once with no error.
    virtual void accommodatePresentedItemDeletionWithCompletionHandler(
        const std::function<void(const QVError &)> &completionHandler);
    // Deleting inside the item is never held up.
    void
    accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                             const std::function<void(const QVError &)> &completionHandler);
    // Takes the new location, then tells the observers; an override calls this first.
    virtual void presentedItemDidMoveToURL(const QUrl &url);
    // Changes made by others; the defaults ignore them.
    virtual void presentedItemDidChange() {}
    virtual void presentedSubitemDidChangeAtURL(const QUrl &) {}
    void presentedSubitemDidAppearAtURL(const QUrl &) {}
    void presentedSubitemAtURLDidMoveToURL(const QUrl &, const QUrl &) {}

private:
    struct Known;

    void followPresentedItem();
    void itemEvent();
    void checkForMove();
    bool checkForDeletion();
    void checkForChanges();
    void watch();

    mutable std::mutex m_lock;
    QUrl m_presentedItemURL;
    bool m_presenting = false;
    bool m_deletionReported = false;
    int m_handle = -1;
    int m_changeSettleMilliseconds = 100;
    int m_writeObserverToken = 0;
    std::shared_ptr<Known> m_known;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<QTimer> m_settleTimer;
    qint64 m_firstUnsettledEvent = 0;
    std::map<int, std::function<void(QVFilePresenter *)>> m_observers;
    int m_nextToken = 1;
};
