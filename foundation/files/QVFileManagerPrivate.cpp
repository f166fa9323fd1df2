// The plain copy, move, removal and atomic swap that the file operations are built from.

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/identifiers/QVKitNames.h"

#include "foundation/files/QVExtendedAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace QVFileManagerPrivate {

namespace {

fs::path nativePath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

[[nodiscard]] bool fail(QVError *error, int code, const QString &path)
{
    QVSetError(error, QVError::posixError(code, path));
    return false;
}

struct InstalledHook
{
    std::mutex lock;
    FileStepHook hook;
    AccessHook accessHook;
};

InstalledHook &installedHook()
{
    static InstalledHook installed;
    return installed;
}

// The errno the test hook asks for at this step; 0 when the step is to be done.
int injectedFailure(FileStep step, const QString &path)
{
    FileStepHook hook;
    {
        InstalledHook &installed = installedHook();
        std::lock_guard guard(installed.lock);
        hook = installed.hook;
    }
    return hook ? hook(step, path) : 0;
}

// A rename-like call (0, or -1 with errno) behind the test hook: 0 or the errno it failed with.
template <typename Call> int renameStep(const QString &destination, Call call)
{
    if (const int code = injectedFailure(FileStep::Rename, destination))
        return code;
    return call() == 0 ? 0 : errno;
}

// Writes all of `size` bytes; 0, or the errno of the failure.
int writeAll(int fd, const char *data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : EIO;
        done += size_t(w);
    }
    return 0;
}

[[nodiscard]] bool copyFileData(const QString &source, const QString &destination, bool metadata,
                                QVError *error)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(error, errno, source);
    struct stat st = {};
    ::fstat(in, &st);
    const int out = ::open(QFile::encodeName(destination).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return fail(error, code, destination);
    }
    char buffer[65536];
    bool ok = true;
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false, code = errno;
            break;
        }
        code = writeAll(out, buffer, size_t(n));
        if (code != 0) {
            ok = false;
            break;
        }
    }
    if (::close(out) != 0 && ok)
        ok = false, code = errno;
    ::close(in);
    if (!ok) {
        ::unlink(QFile::encodeName(destination).constData());
        return fail(error, code, destination);
    }
    if (metadata) {
        copyBasicAttributes(source, destination);
        // Best effort: attributes the destination cannot take do not fail the copy.
        std::ignore = QVNSFileManagerAdditions::copyExtendedAttributesFromItemAtURL(
            QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
    }
    return true;
}

} // namespace

void setFileStepHook(FileStepHook hook)
{
    InstalledHook &installed = installedHook();
    std::lock_guard guard(installed.lock);
    installed.hook = std::move(hook);
}

void setAccessHook(AccessHook hook)
{
    InstalledHook &installed = installedHook();
    std::lock_guard guard(installed.lock);
    installed.accessHook = std::move(hook);
}

int injectedAccessFailure(const QString &path, int mode)
{
    AccessHook hook;
    {
        InstalledHook &installed = installedHook();
        std::lock_guard guard(installed.lock);
        hook = installed.accessHook;
    }
    return hook ? hook(path, mode) : 0;
}

bool syncDescriptor(int fd, const QString &path, QVError *error)
{
    if (const int code = injectedFailure(FileStep::Sync, path))
        return fail(error, code, path);
    if (::fsync(fd) == 0)
        return true;
    // Pipes and file systems that keep nothing to flush.
    if (errno == EINVAL || errno == ENOTSUP)
        return true;
    return fail(error, errno, path);
}

bool syncItem(const QString &path, QVError *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0)
        return fail(error, errno, path);
    // A link or a special file has no data of its own: its entry is its folder's.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return true;
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A file that its owner may only write to is synced through a descriptor for writing.
    if (fd < 0 && errno == EACCES && S_ISREG(st.st_mode))
        fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(error, errno, path);
    const bool synced = syncDescriptor(fd, path, error);
    ::close(fd);
    return synced;
}

bool syncTree(const QString &path, QVError *error)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return fail(error, errno, path);
    if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        for (fs::directory_iterator it(nativePath(path), ec), end; !ec && it != end; it.increment(ec)) {
            if (!syncTree(path + QLatin1Char('/') + QFile::decodeName(it->path().filename().c_str()), error))
                return false;
        }
        if (ec)
            return fail(error, ec.value(), path);
    }
    return syncItem(path, error);
}

bool itemExists(const QString &path)
{
    struct stat st = {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool platformCopy(const QString &source, const QString &destination, QVError *error)
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(error, ENOENT, source);
    if (itemExists(destination))
        return fail(error, EEXIST, destination);
    std::error_code ec;
    fs::copy(nativePath(source), nativePath(destination),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::ignore = removeItem(destination); // best effort: the failure is already reported
        return fail(error, ec.value(), ec.value() == ENOENT ? source : destination);
    }
    return true;
}

bool platformMove(const QString &source, const QString &destination, QVError *error)
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(error, ENOENT, source);
    const QByteArray from = QFile::encodeName(source), to = QFile::encodeName(destination);
    int code = renameStep(destination, [&] {
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    });
    if (code == 0)
        return true;
    if (code == EINVAL || code == ENOSYS) {
        // The file system cannot refuse to replace: check first, then rename.
        if (itemExists(destination))
            return fail(error, EEXIST, destination);
        code = renameStep(destination, [&] { return ::rename(from.constData(), to.constData()); });
        if (code == 0)
            return true;
    }
    if (code != EXDEV)
        return fail(error, code, code == ENOENT ? source : destination);
    return platformCopy(source, destination, error) && finishMoveByCopy(source, destination, error);
}

bool finishMoveByCopy(const QString &source, const QString &destination, QVError *error)
{
    if (!syncTree(destination, error) || !syncItem(QFileInfo(destination).absolutePath(), error)) {
        std::ignore = removeItem(destination); // best effort: the source is still whole
        return false;
    }
    std::ignore = removeItem(source); // best effort: the item is whole and durable at the destination
    return true;
}

bool removeItem(const QString &path, QVError *error)
{
    if (path.isEmpty())
        return true;
    std::error_code ec;
    fs::remove_all(nativePath(path), ec);
    if (ec)
        return fail(error, ec.value(), path);
    return true;
}

QString siblingTemporaryPath(const QString &destination)
{
    const QFileInfo info(destination);
    const QString suffix = info.suffix();
    return info.dir().filePath(QStringLiteral(".") + QVCreateUUIDString() +
                               (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
}

bool replaceItem(const QString &replacement, const QString &destination, QVError *error,
                 QVReplacedFile *replaced)
{
    const QByteArray from = QFile::encodeName(replacement), to = QFile::encodeName(destination);
    struct stat newStat = {}, oldStat = {};
    if (::lstat(from.constData(), &newStat) != 0)
        return fail(error, errno, replacement);
    // The whole replacement reaches the disk before it takes the name, so that a crash cannot
    // leave an empty or partial item where the old one was.
    if (!syncTree(replacement, error)) {
        std::ignore = removeItem(replacement); // best effort: the failure is already reported
        return false;
    }
    const QString folder = QFileInfo(destination).absolutePath();
    const bool destinationExists = ::lstat(to.constData(), &oldStat) == 0;
    if (!destinationExists || (!S_ISDIR(newStat.st_mode) && !S_ISDIR(oldStat.st_mode))) {
        // rename(2) replaces a file in one step: readers see the old file or the new one.
        if (replaced && destinationExists && S_ISREG(oldStat.st_mode))
            replaced->hold(to);
        const int code = renameStep(destination, [&] { return ::rename(from.constData(), to.constData()); });
        if (code == 0) {
            std::ignore = syncItem(folder); // best effort: the new item is in place either way
            return true;
        }
        // The old file keeps its name: there is nothing to hold.
        if (replaced)
            replaced->release();
        std::ignore = removeItem(replacement); // best effort: the failure is already reported
        return fail(error, code, destination);
    }
    // A folder cannot be renamed over another: exchange the two, then remove the old one once the
    // exchange is durable.
    int code = renameStep(destination, [&] {
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    });
    if (code == 0) {
        std::ignore = syncItem(folder);        // best effort: the new item is in place either way
        std::ignore = removeItem(replacement); // best effort: only the old item is left there
        return true;
    }
    if (code == EINVAL || code == ENOSYS) {
        // No exchange on this file system: set the old item aside and put it back on failure.
        const QString aside = siblingTemporaryPath(destination);
        if (::rename(to.constData(), QFile::encodeName(aside).constData()) == 0) {
            code = renameStep(destination, [&] { return ::rename(from.constData(), to.constData()); });
            if (code == 0) {
                std::ignore = syncItem(folder);  // best effort: the new item is in place either way
                std::ignore = removeItem(aside); // best effort: only the old item is left there
                return true;
            }
            ::rename(QFile::encodeName(aside).constData(), to.constData());
        } else {
            code = errno;
        }
    }
    std::ignore = removeItem(replacement); // best effort: the failure is already reported
    return fail(error, code, destination);
}

QString writeSiblingFile(const QString &destination, const QByteArray &data, std::optional<mode_t> mode,
                         QVError *error)
{
    struct stat existing = {};
    const bool like =
        ::lstat(QFile::encodeName(destination).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    const QString temporary = siblingTemporaryPath(destination);
    const QByteArray path = QFile::encodeName(temporary);
    // Private from its first byte when its permissions are to be set; else as the umask makes it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          like || mode ? 0600 : 0666);
    if (fd < 0) {
        std::ignore = fail(error, errno, destination);
        return {};
    }
    int code = writeAll(fd, data.constData(), size_t(data.size()));
    // Best effort: a file system without owners or permissions keeps the file as it made it.
    if (like)
        std::ignore = ::fchown(fd, existing.st_uid, existing.st_gid);
    if (mode || like)
        std::ignore = ::fchmod(fd, mode ? *mode : existing.st_mode & 07777);
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code != 0) {
        ::unlink(path.constData());
        std::ignore = fail(error, code, destination);
        return {};
    }
    // Best effort: attributes the file system cannot take do not fail the write.
    if (like)
        std::ignore = QVNSFileManagerAdditions::copyExtendedAttributesFromItemAtURL(
            QUrl::fromLocalFile(destination), QUrl::fromLocalFile(temporary));
    return temporary;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QVError *error,
                         std::optional<mode_t> mode)
{
    // A link stays a link: the file it leads to takes the new contents.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    if (QFileInfo(target).isDir())
        return fail(error, EISDIR, path);
    const QString temporary = writeSiblingFile(target, data, mode, error);
    return !temporary.isEmpty() && replaceItem(temporary, target, error);
}

bool posixCopyTree(const QString &source, const QString &destination, bool metadata, QVError *error)
{
    if (itemExists(destination))
        return fail(error, EEXIST, destination);
    struct stat st = {};
    const QByteArray from = QFile::encodeName(source);
    if (::lstat(from.constData(), &st) != 0)
        return fail(error, errno, source);
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        fs::copy_symlink(nativePath(source), nativePath(destination), ec);
        return ec ? fail(error, ec.value(), destination) : true;
    }
    if (!S_ISDIR(st.st_mode))
        return copyFileData(source, destination, metadata, error);
    if (::mkdir(QFile::encodeName(destination).constData(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return fail(error, errno, destination);
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(nativePath(source), ec)) {
        const QString name = QFile::decodeName(entry.path().filename().c_str());
        if (!posixCopyTree(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name, metadata,
                           error)) {
            std::ignore = removeItem(destination); // best effort: the failure is already reported
            return false;
        }
    }
    if (ec) {
        std::ignore = removeItem(destination); // best effort: the failure is already reported
        return fail(error, ec.value(), source);
    }
    if (metadata) {
        copyBasicAttributes(source, destination);
        // Best effort: attributes the destination cannot take do not fail the copy.
        std::ignore = QVNSFileManagerAdditions::copyExtendedAttributesFromItemAtURL(
            QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
    }
    return true;
}

void copyBasicAttributes(const QString &source, const QString &destination)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        return;
    const QByteArray to = QFile::encodeName(destination);
    ::chmod(to.constData(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
}

} // namespace QVFileManagerPrivate
