// Zip archives, read and written with libzip. An archive comes from outside (a backup the user
// picks), so every entry is checked before anything is written: no absolute names, no "..", no
// links or special files, a bounded number of entries and bytes. Extraction goes into a new folder
// of the run's temporary folder and never writes outside it. The writer packs a folder the program
// has just copied itself, with the folder as the archive's top entry.

#include "foundation/files/QVNSFileManagerAdditions.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVNSErrorAdditions.h"
#include "foundation/files/QVBoundedDecompression.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <zip.h>

using namespace QVFileManagerPrivate;

namespace QVNSFileManagerAdditions {

namespace {

constexpr zip_int64_t maximumEntries = 100000;
// The bound that the decompression of older compressed backups keeps too.
constexpr zip_uint64_t maximumTotalBytes = zip_uint64_t(QVDecompressionLimits::unarchivedBytes);

struct ArchiveEntry
{
    zip_uint64_t index;
    QString name;
    bool isFolder;
    zip_uint64_t size;
    mode_t mode;
    time_t modified;
};

QVError archiveError(const QString &archive, const QString &step, int status)
{
    return QVError(QString(), 0,
                   QVFormat(QCoreApplication::translate(
                                "QuorvexKit", "Unable to unarchive %@.  %@ returned status code %i."),
                            archive, step, status));
}

bool safeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    const QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !components.isEmpty() && !components.contains(QStringLiteral("..")) &&
           !components.contains(QStringLiteral("."));
}

// Reads and checks the archive's directory; answers the entries, or an error text's status.
[[nodiscard]] bool readEntries(zip_t *archive, QList<ArchiveEntry> *entries, int *status)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > maximumEntries) {
        *status = ZIP_ER_INCONS;
        return false;
    }
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            *status = ZIP_ER_INCONS;
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        mode_t mode = system == ZIP_OPSYS_UNIX ? mode_t(attributes >> 16) : 0;
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        const mode_t type = mode & S_IFMT;
        // Links could point extraction outside its folder; devices and pipes have no place in a backup.
        const bool plainType = type == 0 || type == (isFolder ? S_IFDIR : S_IFREG);
        // Compared before adding: a declared size near 2^64 would wrap the sum round to a small one.
        if (!safeEntryName(name) || !plainType || st.size > maximumTotalBytes - total) {
            *status = ZIP_ER_INVAL;
            return false;
        }
        total += st.size;
        if ((mode & 0777) == 0)
            mode |= isFolder ? 0755 : 0644;
        entries->append({zip_uint64_t(i), name, isFolder, st.size, mode_t(mode & 0777),
                         (st.valid & ZIP_STAT_MTIME) ? st.mtime : time_t(-1)});
    }
    return true;
}

// Reads an entry's data (libzip checks its CRC at the end) into `fd`, or nowhere when fd is -1.
[[nodiscard]] bool readEntry(zip_t *archive, const ArchiveEntry &entry, int fd)
{
    zip_file_t *file = zip_fopen_index(archive, entry.index, 0);
    if (!file)
        return false;
    char buffer[65536];
    zip_uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n == 0)
            break;
        total += zip_uint64_t(n);
        if (n < 0 || total > entry.size) {
            ok = false;
            break;
        }
        for (zip_int64_t done = 0; fd >= 0 && done < n;) {
            const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    zip_fclose(file);
    return ok && total == entry.size;
}

[[nodiscard]] bool extractEntry(zip_t *archive, const ArchiveEntry &entry, const QString &folder)
{
    const QString target = QDir(folder).filePath(entry.name);
    if (entry.isFolder)
        return QDir().mkpath(target);
    const int slash = entry.name.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !QDir().mkpath(QDir(folder).filePath(entry.name.left(slash))))
        return false;
    // O_EXCL: an archive naming one file twice fails rather than overwriting.
    const int fd =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               entry.mode | S_IWUSR | S_IRUSR);
    if (fd < 0)
        return false;
    const bool ok = readEntry(archive, entry, fd);
    return ::close(fd) == 0 && ok;
}

void setTimes(const QString &path, time_t modified)
{
    if (modified == time_t(-1))
        return;
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

QVError archiveWritingError(const QString &archive, const QString &step, int status)
{
    return QVError(QString(), 0,
                   QVFormat(QCoreApplication::translate("QuorvexKit",
                                                        "Unable to archive %@.  %@ returned status code %i."),
                            archive, step, status));
}

// The entry of one item of the tree: its name inside the archive, its permissions and its time.
// Links and special files are left out: following a link would pack something from outside the
// folder.
[[nodiscard]] bool addArchiveEntry(zip_t *archive, const QString &path, const QString &name)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const QByteArray entryName = name.toUtf8();
    zip_int64_t index = -1;
    if (S_ISDIR(st.st_mode)) {
        index = zip_dir_add(archive, entryName.constData(), ZIP_FL_ENC_UTF_8);
    } else if (S_ISREG(st.st_mode)) {
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            return false;
        index = zip_file_add(archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // The fastest level: a backup is made while the user waits for the document to open.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            return false;
    } else {
        return true;
    }
    if (index < 0)
        return false;
    const zip_uint32_t attributes = zip_uint32_t(st.st_mode & (S_IFMT | 0777)) << 16;
    return zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes) ==
               0 &&
           zip_file_set_mtime(archive, zip_uint64_t(index), st.st_mtime, 0) == 0;
}

} // namespace

bool createFileArchiveOfItemAtPath(const QString &item, const QString &archivePath, QVError *error)
{
    QVNSErrorAdditions::resetErrorParameter(error);
    const QFileInfo top(item);
    if (!top.isDir() || top.isSymLink()) {
        QVSetError(error, QVError::posixError(ENOTDIR, item));
        return false;
    }
    int status = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &status);
    if (!archive) {
        QVSetError(error, archiveWritingError(archivePath, QStringLiteral("zip_open"), status));
        return false;
    }
    const QString topName = top.fileName();
    bool ok = addArchiveEntry(archive, item, topName + QLatin1Char('/'));
    QStringList paths;
    QDirIterator it(item, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    // Names in order, each folder before what it holds, so that the archive lists the same way
    // wherever it was made.
    paths.sort();
    const QDir root(item);
    for (qsizetype i = 0; ok && i < paths.size(); ++i) {
        const QString relative = root.relativeFilePath(paths.at(i));
        const bool isFolder = QFileInfo(paths.at(i)).isDir() && !QFileInfo(paths.at(i)).isSymLink();
        ok = addArchiveEntry(archive, paths.at(i),
                             topName + QLatin1Char('/') + relative +
                                 (isFolder ? QStringLiteral("/") : QString()));
    }
    if (!ok) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        zip_discard(archive);
        QVSetError(error, archiveWritingError(archivePath, QStringLiteral("zip_file_add"), code));
        return false;
    }
    // The data is read and compressed here, into a temporary file beside the archive that takes
    // the archive's name once complete.
    if (zip_close(archive) != 0) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        zip_discard(archive);
        QVSetError(error, archiveWritingError(archivePath, QStringLiteral("zip_close"), code));
        return false;
    }
    return true;
}

std::shared_ptr<QVFileManagerTemporaryFilePathArray>
contentsOfFileArchiveAtPath(const QString &path, bool unarchive, QVError *error)
{
    QVNSErrorAdditions::resetErrorParameter(error);
    auto result = QVFileManagerTemporaryFilePathArray::temporaryFilePathArray();
    int status = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &status);
    if (!archive) {
        QVSetError(error, archiveError(path, QStringLiteral("zip_open"), status));
        return result;
    }
    QList<ArchiveEntry> entries;
    if (!readEntries(archive, &entries, &status)) {
        zip_discard(archive);
        QVSetError(error, archiveError(path, QStringLiteral("zip_stat"), status));
        return result;
    }

    if (!unarchive) {
        for (const ArchiveEntry &entry : entries) {
            if (!readEntry(archive, entry, -1)) {
                zip_discard(archive);
                QVSetError(error, archiveError(path, QStringLiteral("zip_fread"), ZIP_ER_CRC));
                return result;
            }
            result->addFilePath(entry.name);
        }
        zip_discard(archive);
        return result;
    }

    const QString temporaryDirectory = QVTemporaryDirectory();
    const QString folder = QDir(temporaryDirectory).filePath(QVCreateUUIDString());
    if (temporaryDirectory.isEmpty() || !QDir().mkpath(folder)) {
        zip_discard(archive);
        QVSetError(error, QVError::posixError(EACCES, folder));
        return result;
    }
    bool ok = true;
    for (const ArchiveEntry &entry : entries) {
        if (!extractEntry(archive, entry, folder)) {
            ok = false;
            break;
        }
    }
    zip_discard(archive);
    if (!ok) {
        QVLog(QStringLiteral("Couldn't unarchive %@."), path);
        std::ignore = removeItem(folder); // best effort: the failure is already reported
        QVSetError(error, archiveError(path, QStringLiteral("libzip"), ZIP_ER_READ));
        return result;
    }
    // Permissions and times last: a folder's own mode may forbid writing into it, and writing its
    // contents would change its time. Deepest first.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QString target = QDir(folder).filePath(it->name);
        if (it->isFolder)
            ::chmod(QFile::encodeName(target).constData(), it->mode | S_IRWXU);
        setTimes(target, it->modified);
    }
    result->setParentFolder(folder);
    QVError listingError;
    for (const QString &name : contentsOfDirectoryAtPath(folder, false, &listingError))
        result->addFilePath(QDir(folder).filePath(name));
    if (!listingError.isNull())
        QVSetError(error, listingError);
    return result;
}

} // namespace QVNSFileManagerAdditions
