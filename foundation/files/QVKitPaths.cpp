// The maker's folders, home folders, same-file tests and free file paths.

#include "foundation/files/QVKitPaths.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Whether anything, a dangling symbolic link included, occupies the path.
bool itemExistsAtPath(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

qsizetype pathComponentCount(const QString &path)
{
    qsizetype count = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Q_UNUSED(part);
        ++count;
    }
    return count;
}

// The length that counts against the file system's limit on a name: its bytes, as Linux file
// systems limit names to 255 bytes (the characters of a plain ASCII name).
qsizetype nameLength(const QString &name)
{
    return QFile::encodeName(name).size();
}

// The extension of a last path component: the text after its last full stop, none for a name
// that starts with its only full stop (a hidden file) or ends in one.
QString pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

} // namespace

QString QVMakerSupportDirectory()
{
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        dataHome = QVProgramHomeDirectory() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Quorvex Software, Inc.");
}

QString QVMakerTemporaryItemsDirectory()
{
    return QVMakerSupportDirectory() + QStringLiteral("/Temporary Items");
}

bool QVMakePrivateFolder(const QString &path, QVError *error)
{
    const QByteArray native = QFile::encodeName(path);
    const auto failed = [&](int code) {
        QVSetError(error, QVError::posixError(code, path));
        return false;
    };
    if (path.isEmpty())
        return failed(ENOENT);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(native.toStdString()).parent_path(), ec);
    if (ec)
        return failed(ec.value());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return failed(errno);
    // New or found, the folder is opened without following a link, so that what is checked is
    // what is changed.
    const auto openFolder = [&] {
        return ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    };
    struct stat st = {};
    int fd = openFolder();
    // A folder of this user's that not even its owner may read cannot be opened to be tightened: it
    // is opened up to 0700 by its path first.
    if (fd < 0 && errno == EACCES && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && ::chmod(native.constData(), 0700) == 0)
        fd = openFolder();
    if (fd < 0) {
        const int code = errno;
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode) && QFileInfo(path).isDir()) {
            QVLog(QStringLiteral("%@ is a symbolic link to a folder; its permissions are left as they are."),
                  path);
            return true;
        }
        return failed(code == ELOOP ? ENOTDIR : code);
    }
    int code = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (code == 0 && st.st_uid != ::geteuid())
        QVLog(QStringLiteral("%@ belongs to another user; its permissions are left as they are."), path);
    else if (code == 0 && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        code = errno;
    ::close(fd);
    return code == 0 || failed(code);
}

QString QVRealHomeDirectory()
{
    // getpwuid_r keeps this safe on worker threads.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

QString QVProgramHomeDirectory()
{
    return QDir::homePath();
}

bool QVPathsReferToSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The items' own attributes: a symbolic link is a file of its own, not the one it points to.
    struct stat infoA, infoB;
    if (::lstat(QFile::encodeName(a).constData(), &infoA) != 0 ||
        ::lstat(QFile::encodeName(b).constData(), &infoB) != 0)
        return false;
    // The inode alone repeats across file systems; the device makes it one file.
    return infoA.st_ino == infoB.st_ino && infoA.st_dev == infoB.st_dev;
}

QString QVUniqueFilePath(const QString &path, bool keepExtension)
{
    if (path.isEmpty() || pathComponentCount(path) < 2)
        return {};
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!itemExistsAtPath(path) && nameLength(name) < 256)
        return path;
    const QString folder = info.path();
    if (!QFileInfo(folder).isDir())
        return {};

    const QString extension = keepExtension ? pathExtension(name) : QString();
    QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    const auto candidateName = [&](qint64 number) {
        return extension.isEmpty() ? QStringLiteral("%1 %2").arg(base).arg(number)
                                   : QStringLiteral("%1 %2.%3").arg(base).arg(number).arg(extension);
    };
    for (qint64 number = 1;; ++number) {
        QString candidate = candidateName(number);
        if (const qsizetype excess = nameLength(candidate) - 255; excess > 0) {
            // The base loses characters from its end until they make up the excess (a surrogate
            // pair goes as one character).
            qsizetype cut = base.size();
            for (qsizetype removed = 0; removed < excess && cut > 0;) {
                const qsizetype step =
                    cut >= 2 && base[cut - 1].isLowSurrogate() && base[cut - 2].isHighSurrogate() ? 2 : 1;
                removed += nameLength(base.mid(cut - step, step));
                cut -= step;
            }
            if (cut < 1)
                return {};
            base.truncate(cut);
            candidate = candidateName(number);
        }
        const QString candidatePath = folder + QLatin1Char('/') + candidate;
        if (!itemExistsAtPath(candidatePath))
            return candidatePath;
    }
}

bool QVTrimTextFileToLastCharacters(const QString &path, int64_t count)
{
    QFile file(path);
    if (count < 0 || !file.exists() || file.size() < count || !file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not UTF-8 cannot be read as such; rewriting it would replace its bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(file.readAll());
    file.close();
    if (decoder.hasError() || text.size() < count)
        return false;
    return QVFileManagerPrivate::writeFileAtomically(path, text.right(qsizetype(count)).toUtf8(), nullptr);
}
