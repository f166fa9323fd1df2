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

void syncToDisk(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false, code = errno;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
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
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // The file system cannot refuse to replace: check first, then rename.
        if (itemExists(destination))
            return fail(error, EEXIST, destination);
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        code = errno;
    }
    if (code != EXDEV)
        return fail(error, code, code == ENOENT ? source : destination);
    if (!platformCopy(source, destination, error))
        return false;
    std::ignore = removeItem(source); // best effort: the item is whole at the destination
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

bool replaceItem(const QString &replacement, const QString &destination, QVError *error)
{
    const QByteArray from = QFile::encodeName(replacement), to = QFile::encodeName(destination);
    struct stat newStat = {}, oldStat = {};
    if (::lstat(from.constData(), &newStat) != 0)
        return fail(error, errno, replacement);
    const bool destinationExists = ::lstat(to.constData(), &oldStat) == 0;
    if (!destinationExists || (!S_ISDIR(newStat.st_mode) && !S_ISDIR(oldStat.st_mode))) {
        // rename(2) replaces a file in one step: readers see the old file or the new one. The new
        // data reaches the disk first, so that a crash cannot leave an empty file under the name.
        if (S_ISREG(newStat.st_mode))
            syncToDisk(from);
        if (::rename(from.constData(), to.constData()) == 0) {
            syncToDisk(QFile::encodeName(QFileInfo(destination).absolutePath()));
            return true;
        }
        const int code = errno;
        std::ignore = removeItem(replacement); // best effort: the failure is already reported
        return fail(error, code, destination);
    }
    // A folder cannot be renamed over another: exchange the two, then remove the old one.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        std::ignore = removeItem(replacement); // best effort: only the old item is left there
        return true;
    }
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // No exchange on this file system: set the old item aside and put it back on failure.
        const QString aside = siblingTemporaryPath(destination);
        if (::rename(to.constData(), QFile::encodeName(aside).constData()) == 0) {
            if (::rename(from.constData(), to.constData()) == 0) {
                std::ignore = removeItem(aside); // best effort: only the old item is left there
                return true;
            }
            code = errno;
            ::rename(QFile::encodeName(aside).constData(), to.constData());
        } else {
            code = errno;
        }
    }
    std::ignore = removeItem(replacement); // best effort: the failure is already reported
    return fail(error, code, destination);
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
