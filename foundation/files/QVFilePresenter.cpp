// Following a presented item by its device and inode.

#include "foundation/files/QVFilePresenter.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QVFilePresenter::QVFilePresenter(const QUrl &presentedItemURL) : m_presentedItemURL(presentedItemURL) {}

QVFilePresenter::~QVFilePresenter()
{
    stopPresenting();
}

void QVFilePresenter::startPresenting()
{
    if (m_presenting)
        return;
    m_presenting = true;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(),
                     [this](const QString &) { checkForMove(); });
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(),
                     [this](const QString &) { checkForMove(); });
    followPresentedItem();
}

void QVFilePresenter::stopPresenting()
{
    if (!m_presenting)
        return;
    m_presenting = false;
    m_watcher.reset();
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
}

QUrl QVFilePresenter::presentedItemURL() const
{
    std::lock_guard guard(m_lock);
    return m_presentedItemURL;
}

void QVFilePresenter::setPresentedItemURL(const QUrl &url)
{
    {
        std::lock_guard guard(m_lock);
        m_presentedItemURL = url;
    }
    // While presenting, the item to follow is the one at the new location, not the old one; the
    // handle and the watches belong to the presenter's thread.
    if (m_watcher)
        QMetaObject::invokeMethod(m_watcher.get(), [this] { followPresentedItem(); });
}

int QVFilePresenter::addPresentedItemDidMoveObserver(std::function<void(QVFilePresenter *)> observer)
{
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void QVFilePresenter::removeObserver(int token)
{
    m_observers.erase(token);
}

void QVFilePresenter::accommodatePresentedSubitemDeletionAtURL(
    const QUrl &, const std::function<void(const QVError &)> &completionHandler)
{
    if (completionHandler)
        completionHandler(QVError());
}

void QVFilePresenter::presentedItemDidMoveToURL(const QUrl &url)
{
    setPresentedItemURL(url);
    // A copy: an observer may remove itself.
    const auto observers = m_observers;
    for (const auto &[token, observer] : observers)
        observer(this);
}

void QVFilePresenter::watch(const QString &path)
{
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_watcher->addPath(path);
    m_watcher->addPath(QFileInfo(path).absolutePath());
}

void QVFilePresenter::followPresentedItem()
{
    if (!m_presenting)
        return;
    const QString path = presentedItemURL().toLocalFile();
    const QByteArray name = QFile::encodeName(path);
    // An O_PATH handle neither reads the item nor stops another program from removing it; the
    // kernel keeps its current name up to date. A handle already on the item is kept, so that a
    // move in between is not lost.
    struct stat held = {}, named = {};
    const bool same = m_handle >= 0 && ::fstat(m_handle, &held) == 0 &&
                      ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
                      held.st_ino == named.st_ino;
    if (!same) {
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = ::open(name.constData(), O_PATH | O_CLOEXEC);
    }
    watch(path);
}

void QVFilePresenter::checkForMove()
{
    if (m_handle < 0)
        return;
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_handle);
    char buffer[4096];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return;
    const QString current = QFile::decodeName(QByteArray(buffer, length));
    // A removed item has no path to follow; the name the kernel gives it is not one.
    struct stat now = {}, held = {};
    if (::fstat(m_handle, &held) != 0 || ::stat(QFile::encodeName(current).constData(), &now) != 0 ||
        now.st_dev != held.st_dev || now.st_ino != held.st_ino)
        return;
    // Still at its old path (perhaps reached through a link): nothing moved.
    struct stat before = {};
    const QByteArray previous = QFile::encodeName(presentedItemURL().toLocalFile());
    if (::stat(previous.constData(), &before) == 0 && before.st_dev == held.st_dev &&
        before.st_ino == held.st_ino)
        return;
    presentedItemDidMoveToURL(QUrl::fromLocalFile(current));
}
