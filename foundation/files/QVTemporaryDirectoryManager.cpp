#include "foundation/files/QVTemporaryDirectoryManager.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

QString &runFolder()
{
    static QString path;
    return path;
}

QVError &loadFailure()
{
    static QVError error;
    return error;
}

[[nodiscard]] bool makePrivateFolder(const QString &path)
{
    QVError error;
    if (QVMakePrivateFolder(path, &error))
        return true;
    QVLog(QStringLiteral("Unable to create the folder %@:  %@"), path,
          QString::fromLocal8Bit(std::strerror(int(error.code()))));
    loadFailure() = error;
    return false;
}

QByteArray lockFilePath(const QString &folder)
{
    return QFile::encodeName(QDir(folder).filePath(QVTemporaryDirectoryManager::lockFileName()));
}

// The folder is made under a hidden name, which the sweep passes over, and takes its own name only
// once its lock is held: a sweep never finds a live run's folder unlocked.
[[nodiscard]] bool makeRunFolder()
{
    if (!makePrivateFolder(QVMakerSupportDirectory()) || !makePrivateFolder(QVMakerTemporaryItemsDirectory()))
        return false;
    const QString name =
        QVFormat(QStringLiteral("%@-%i-%@"), QVTemporaryDirectoryManager::bundleIdentifier(),
                 int32_t(getpid()), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QDir root(QVMakerTemporaryItemsDirectory());
    const QString path = root.filePath(name), unnamed = root.filePath(QLatin1Char('.') + name);
    if (!makePrivateFolder(unnamed))
        return false;
    // Never closed: the lock lasts as long as the process. Close-on-exec keeps it from programs
    // started from here, which would otherwise hold it past this run's end.
    const int lock =
        ::open(lockFilePath(unnamed).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(unnamed).constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        if (lock >= 0)
            ::close(lock);
        std::ignore = QVFileManagerPrivate::removeItem(unnamed); // best effort: the failure is logged
        QVLog(QStringLiteral("Unable to create the folder %@:  %@"), path,
              QString::fromLocal8Bit(std::strerror(code)));
        loadFailure() = QVError::posixError(code, path);
        return false;
    }
    runFolder() = path;
    return true;
}

// Whether no run holds the folder: its lock can be taken, or it has no lock file (a folder made
// before runs locked theirs). The lock taken stays in `lock` until the folder is gone.
bool isStale(const QString &folder, int *lock)
{
    *lock = ::open(lockFilePath(folder).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (*lock < 0)
        return errno == ENOENT;
    // flock(2) locks belong to open file descriptions: one held through any other, in this process
    // or another, makes this one fail.
    return ::flock(*lock, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

bool QVTemporaryDirectoryManager::load()
{
    static std::once_flag once;
    static bool made = false;
    std::call_once(once, [] { made = makeRunFolder(); });
    return made;
}

QVError QVTemporaryDirectoryManager::loadError()
{
    return loadFailure();
}

QString QVTemporaryDirectoryManager::temporaryDirectory()
{
    std::ignore = load(); // a failure leaves the path empty, which callers test
    return runFolder();
}

QString QVTemporaryDirectory()
{
    return QVTemporaryDirectoryManager::temporaryDirectory();
}

QString QVTemporaryDirectoryManager::bundleIdentifier()
{
    return QStringLiteral("com.quorvex.Tallomir");
}

QString QVTemporaryDirectoryManager::lockFileName()
{
    return QStringLiteral(".lock");
}

namespace {

// The entries of the temporary root named as the folder of another run: the prefix, then a process
// identifier and a unique string. The number is part of the name only; it decides nothing.
QStringList otherRunFolders()
{
    const QDir root(QVMakerTemporaryItemsDirectory());
    if (!root.exists())
        return {};
    const QString prefix = QVTemporaryDirectoryManager::bundleIdentifier() + QLatin1Char('-');
    const QString own = QFileInfo(runFolder()).fileName();
    QStringList folders;
    for (const QString &entry :
         root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.startsWith(prefix) && entry != own &&
            entry.mid(prefix.size()).split(QLatin1Char('-')).size() >= 2)
            folders.append(root.filePath(entry));
    }
    return folders;
}

// Calls `visit` with the lock of the ended run's folder held; false when the folder is a live
// run's or is no folder.
bool withStaleFolder(const QString &path, const std::function<void()> &visit)
{
    struct stat st = {};
    int lock = -1;
    const bool stale =
        ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && isStale(path, &lock);
    if (stale)
        visit();
    if (lock >= 0)
        ::close(lock);
    return stale;
}

} // namespace

void QVTemporaryDirectoryManager::removeStaleTemporaryDirectories(const FolderKeeper &keeps)
{
    for (const QString &path : otherRunFolders()) {
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // A file or a link under a run's name holds no lock: the entry itself goes, never what a
        // link leads to. Best effort: what stays is tried again at the next launch.
        if (!S_ISDIR(st.st_mode))
            std::ignore = QVFileManagerPrivate::removeItem(path);
        else
            std::ignore = removeStaleTemporaryDirectory(path, keeps);
    }
}

void QVTemporaryDirectoryManager::forEachStaleTemporaryDirectory(
    const std::function<void(const QString &folder)> &visit)
{
    for (const QString &path : otherRunFolders())
        std::ignore = withStaleFolder(path, [&] { visit(path); });
}

bool QVTemporaryDirectoryManager::removeStaleTemporaryDirectory(const QString &folder,
                                                                const FolderKeeper &keeps)
{
    bool removed = false;
    std::ignore = withStaleFolder(folder, [&] {
        if (keeps && keeps(folder)) {
            QVLog(QStringLiteral("The folder %@ of an ended run is kept: it holds unsaved changes."), folder);
            return;
        }
        removed = QVFileManagerPrivate::removeItem(folder);
    });
    return removed;
}
