// Following a presented item by its device and inode, and telling its changes from this
// process's own coordinated writes by the state of its files.

#include "foundation/files/QVFilePresenter.h"

#include "platform/QVFileCoordinator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What tells one state of a file from another.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds

    bool operator==(const Stamp &) const = default;
};

// The files of the item by their names inside it; a plain file is the one entry with an empty name.
using State = std::map<QString, Stamp>;

// A change to report: a file inside the package (its URL), or the item itself (an empty URL).
using Reports = std::vector<QUrl>;

bool stampOf(const QByteArray &path, Stamp *stamp)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return false;
    *stamp = {status.st_dev, status.st_ino, status.st_size,
              qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    return true;
}

// SQLite's rollback journal and write-ahead files come and go with every reader and writer.
bool isCompanionFile(const QString &name)
{
    return name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) ||
           name.endsWith(QLatin1String("-shm"));
}

// The names of the files inside a package that count as its contents.
QStringList contentFiles(const QString &package)
{
    QStringList names;
    const QFileInfoList entries = QDir(package).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!isCompanionFile(entry.fileName()))
            names << entry.fileName();
    }
    return names;
}

State stateOf(const QString &path)
{
    State state;
    Stamp stamp;
    if (!stampOf(QFile::encodeName(path), &stamp))
        return state;
    if (!QFileInfo(path).isDir()) {
        state.emplace(QString(), stamp);
        return state;
    }
    for (const QString &name : contentFiles(path)) {
        if (stampOf(QFile::encodeName(path + QLatin1Char('/') + name), &stamp))
            state.emplace(name, stamp);
    }
    return state;
}

Reports differences(const State &before, const State &after, const QString &path)
{
    Reports reports;
    bool itemChanged = false;
    for (const auto &[name, stamp] : after) {
        const auto found = before.find(name);
        if (found != before.end() && found->second == stamp)
            continue;
        if (name.isEmpty())
            itemChanged = true;
        else
            reports.push_back(QUrl::fromLocalFile(path + QLatin1Char('/') + name));
    }
    for (const auto &[name, stamp] : before) {
        if (!after.count(name))
            itemChanged = true;
    }
    if (itemChanged)
        reports.push_back(QUrl());
    return reports;
}

// Whether a write of `written` may change the item at `item`: the item itself, a folder holding
// it or a file inside it.
bool writeConcerns(const QString &item, const QString &written)
{
    const QString a = QDir::cleanPath(item);
    const QString b = QDir::cleanPath(written);
    return !a.isEmpty() && !b.isEmpty() &&
           (a == b || a.startsWith(b + QLatin1Char('/')) || b.startsWith(a + QLatin1Char('/')));
}

constexpr qint64 longestSettleMilliseconds = 1000;

} // namespace

// What the presenter last knew of its item. This process's coordinated writes update it from the
// writer's thread, hence the lock and the shared ownership.
struct QVFilePresenter::Known
{
    std::mutex lock;
    QString path;
    State state;
    int ownWrites = 0;
    // Changes made by others before one of our writes began, kept for the next report.
    Reports earlier;

    void ownWrite(const QString &written, bool began)
    {
        const std::lock_guard guard(lock);
        if (!writeConcerns(path, written))
            return;
        if (began) {
            if (ownWrites++ == 0) {
                const State before = stateOf(path);
                const Reports changes = differences(state, before, path);
                earlier.insert(earlier.end(), changes.begin(), changes.end());
                state = before;
            }
        } else if (ownWrites > 0 && --ownWrites == 0) {
            state = stateOf(path);
        }
    }
};

QVFilePresenter::QVFilePresenter() : m_known(std::make_shared<Known>()) {}

QVFilePresenter::QVFilePresenter(const QUrl &presentedItemURL)
    : m_presentedItemURL(presentedItemURL), m_known(std::make_shared<Known>())
{
}

QVFilePresenter::~QVFilePresenter()
{
    stopPresenting();
}

void QVFilePresenter::startPresenting()
{
    if (m_presenting)
        return;
    m_presenting = true;
    m_deletionReported = false;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(),
                     [this](const QString &) { itemEvent(); });
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(),
                     [this](const QString &) { itemEvent(); });
    m_settleTimer = std::make_unique<QTimer>();
    m_settleTimer->setSingleShot(true);
    QObject::connect(m_settleTimer.get(), &QTimer::timeout, m_settleTimer.get(),
                     [this] { checkForChanges(); });
    const std::shared_ptr<Known> known = m_known;
    m_writeObserverToken = QVFileCoordinator::addWriteObserver(
        [known](const QUrl &url, bool began) { known->ownWrite(url.toLocalFile(), began); });
    followPresentedItem();
}

void QVFilePresenter::stopPresenting()
{
    if (!m_presenting)
        return;
    m_presenting = false;
    QVFileCoordinator::removeWriteObserver(m_writeObserverToken);
    m_settleTimer.reset();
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
    {
        // The item's files keep their names inside it when it moves: what was known stays true.
        const std::lock_guard guard(m_known->lock);
        m_known->path = url.toLocalFile();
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

void QVFilePresenter::accommodatePresentedItemDeletionWithCompletionHandler(
    const std::function<void(const QVError &)> &completionHandler)
{
    if (completionHandler)
        completionHandler(QVError());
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

void QVFilePresenter::watch()
{
    const QString path = presentedItemURL().toLocalFile();
    QSet<QString> wanted{path, QFileInfo(path).absolutePath()};
    if (QFileInfo(path).isDir()) {
        for (const QString &name : contentFiles(path))
            wanted.insert(path + QLatin1Char('/') + name);
    }
    // Only what changed is added or removed, so that no event falls between the two.
    QStringList unwanted;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &item : watched) {
        if (!wanted.remove(item))
            unwanted << item;
    }
    if (!unwanted.isEmpty())
        m_watcher->removePaths(unwanted);
    for (const QString &item : std::as_const(wanted)) {
        if (QFileInfo::exists(item))
            m_watcher->addPath(item);
    }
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
        m_deletionReported = false;
        // A new item: its present state is where its changes start from.
        const std::lock_guard guard(m_known->lock);
        m_known->path = path;
        m_known->state = stateOf(path);
        m_known->earlier.clear();
    }
    watch();
}

void QVFilePresenter::itemEvent()
{
    if (!m_presenting)
        return;
    checkForMove();
    if (!m_presenting)
        return;
    watch();
    // Every event puts the report off, up to a bound from the first unreported one.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!m_settleTimer->isActive())
        m_firstUnsettledEvent = now;
    if (now - m_firstUnsettledEvent < longestSettleMilliseconds)
        m_settleTimer->start(m_changeSettleMilliseconds);
}

bool QVFilePresenter::checkForDeletion()
{
    struct stat held = {};
    if (::fstat(m_handle, &held) != 0 || held.st_nlink > 0)
        return false;
    // Replaced by another item at the same path (an atomic save of a file): follow that one; the
    // change shows in its state.
    struct stat named = {};
    if (::stat(QFile::encodeName(presentedItemURL().toLocalFile()).constData(), &named) == 0) {
        ::close(m_handle);
        m_handle =
            ::open(QFile::encodeName(presentedItemURL().toLocalFile()).constData(), O_PATH | O_CLOEXEC);
        return true;
    }
    if (!m_deletionReported) {
        m_deletionReported = true;
        accommodatePresentedItemDeletionWithCompletionHandler([](const QVError &) {});
    }
    return true;
}

void QVFilePresenter::checkForMove()
{
    if (m_handle < 0 || checkForDeletion())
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

void QVFilePresenter::checkForChanges()
{
    if (!m_presenting)
        return;
    Reports reports;
    {
        const std::lock_guard guard(m_known->lock);
        // One of our own writes is under way: its end tells what it wrote.
        if (m_known->ownWrites > 0) {
            m_settleTimer->start(m_changeSettleMilliseconds);
            return;
        }
        const State now = stateOf(m_known->path);
        reports = std::move(m_known->earlier);
        m_known->earlier.clear();
        const Reports changes = differences(m_known->state, now, m_known->path);
        reports.insert(reports.end(), changes.begin(), changes.end());
        m_known->state = now;
    }
    // A deleted item is not changed any more; its removal was its last report.
    if (m_deletionReported)
        return;
    // Each changed file once, however many writes it took.
    QSet<QUrl> reported;
    for (const QUrl &url : reports) {
        if (!m_presenting)
            return;
        if (reported.contains(url))
            continue;
        reported.insert(url);
        if (url.isEmpty())
            presentedItemDidChange();
        else
            presentedSubitemDidChangeAtURL(url);
    }
}
