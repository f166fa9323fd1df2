/*
 * Turns a feed address into a parsed root element; a bad address, failed download, excess size or
 * parse error each ends in an empty result. getUpdates does this on the calling thread, and
 * getUpdatesOnWorkerThread runs it on a new thread and posts the result back through the
 * application object. The replaceable download function is shared between threads behind a lock.
 */
#include "sync/updates/QVUpdateFeed.h"

#include "foundation/diagnostics/QVLog.h"
#include "sync/updates/QVUpdateBundle.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace QVUpdateFeed {

namespace {

std::mutex fetchLock;

Fetch &installedFetch()
{
    static Fetch fetch;
    return fetch;
}

Fetch currentFetch()
{
    // The function is returned by value, so the lock is released before the download starts and a
    // slow fetch does not hold up setFetch.
    const std::lock_guard lock(fetchLock);
    if (installedFetch())
        return installedFetch();
    return [](const QUrl &url, QVError *error, const QVNSDataAdditions::DownloadLimits &limits) {
        return QVNSDataAdditions::newDataWithContentsOfURL(url, error, limits);
    };
}

} // namespace

void setFetch(Fetch fetch)
{
    const std::lock_guard lock(fetchLock);
    installedFetch() = std::move(fetch);
}

std::optional<QVUpdatesElement> getUpdates(const QString &address)
{
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !QVUpdateBundle::isFeedAddress(url)) {
        if (!address.isEmpty())
            QVLog(QStringLiteral("%s:  not an https address: %@"), "QVUpdateFeed::getUpdates", address);
        return std::nullopt;
    }
    QVError error;
    const QVNSDataAdditions::DownloadLimits limits{maximumFeedBytes, feedTimeout};
    const QByteArray data = currentFetch()(url, &error, limits);
    // Only a null array means failure; an empty one that is not null goes on to the parser.
    if (data.isNull()) {
        if (error)
            QVLog(QStringLiteral("%@"), error.description());
        return std::nullopt;
    }
    // Whatever brought the bytes, more than the limit is refused.
    if (data.size() > maximumFeedBytes) {
        // The limit is 1 << 20 = 1,048,576 bytes: a feed of exactly that size passes, one byte
        // more ends here.
        QVLog(QStringLiteral("%s:  the feed is larger than %lld bytes"), "QVUpdateFeed::getUpdates",
              static_cast<long long>(maximumFeedBytes));
        return std::nullopt;
    }
    QString failure;
    std::optional<QVUpdatesElement> root = QVUpdatesElement::parse(data, &failure);
    if (!root)
        QVLog(QStringLiteral("%@"), failure);
    return root;
}

void getUpdatesOnWorkerThread(const QString &address, QObject *context,
                              std::function<void(const std::optional<QVUpdatesElement> &root)> completion)
{
    QThread *worker = QThread::create([address, guarded = QPointer<QObject>(context), completion] {
        const std::optional<QVUpdatesElement> root = getUpdates(address);
        // The application object outlives the worker; whether `context` is still there is asked on
        // its own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guarded, completion, root] {
                if (guarded)
                    completion(root);
            },
            Qt::QueuedConnection);
    });
    // Connected before start, so even a very short run frees the thread object, which has no
    // parent to delete it.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace QVUpdateFeed
