// Follows a file or package that another program (a file manager, a sync tool) may move or rename
// while this program holds on to it. While presenting, the presenter keeps a handle on the item
// itself and watches it and its folder; when either changes and the handle's item (same device
// and inode) now lives at another path, the presenter takes that path and tells its observers.
// Moves to another file system make a new item and are not followed.
//
// Observers are called on the thread that owns the presenter, after the path was updated. The
// path may be read from any thread.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QFileSystemWatcher;

inline const QString QVFilePresenterPresentedItemDidMove =
    QStringLiteral("QVFilePresenterPresentedItemDidMove");

class QVFilePresenter
{
public:
    QVFilePresenter() = default;
    explicit QVFilePresenter(const QUrl &presentedItemURL);
    ~QVFilePresenter();
    QVFilePresenter(const QVFilePresenter &) = delete;
    QVFilePresenter &operator=(const QVFilePresenter &) = delete;

    // Both are idempotent.
    void startPresenting();
    void stopPresenting();
    bool isPresenting() const { return m_presenting; }

    QUrl presentedItemURL() const;
    // While presenting, the presenter goes on to follow the item at the new URL.
    void setPresentedItemURL(const QUrl &url);

    // Called after each move with the presenter; answers a token for removeObserver.
    int addPresentedItemDidMoveObserver(std::function<void(QVFilePresenter *)> observer);
    void removeObserver(int token);

    // Deleting inside the item is never held up.
    void
    accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                             const std::function<void(const QVError &)> &completionHandler);
    // Takes the new location, then tells the observers.
    void presentedItemDidMoveToURL(const QUrl &url);
    // Other changes are accepted and ignored.
    void presentedItemDidChange() {}
    void presentedSubitemDidChangeAtURL(const QUrl &) {}
    void presentedSubitemDidAppearAtURL(const QUrl &) {}
    void presentedSubitemAtURLDidMoveToURL(const QUrl &, const QUrl &) {}

private:
    void followPresentedItem();
    void checkForMove();
    void watch(const QString &path);

    mutable std::mutex m_lock;
    QUrl m_presentedItemURL;
    bool m_presenting = false;
    int m_handle = -1;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::map<int, std::function<void(QVFilePresenter *)>> m_observers;
    int m_nextToken = 1;
};
