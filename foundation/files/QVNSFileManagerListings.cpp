// Directory listings and the debug dump of a file's state.

#include "foundation/files/QVNSFileManagerAdditions.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVNSErrorAdditions.h"
#include "foundation/files/QVFileManagerPrivate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using QVFileManagerPrivate::localPath;

namespace QVNSFileManagerAdditions {

namespace {

// Lists folders through Qt or readdir and writes what the system reports about one path to the
// log. The path-based listings collect bare names first and turn them into full paths only at the
// end, in one shared step. Qt's directory classes return an empty list for a folder they cannot
// read, so two of the listings open the folder once beforehand to get an error to report. The
// visible listing filters the plain one. The functions keep no state between calls, so each answer
// is a snapshot.
QStringList prefixed(const QString &folder, const QStringList &names, bool absolute)
{
    if (!absolute)
        return names;
    QStringList paths;
    // The name is joined to the folder as given: "x/y.txt" under "/srv/d" becomes
    // "/srv/d/x/y.txt", while a relative folder gives paths that are still relative.
    for (const QString &name : names)
        paths.append(QDir(folder).filePath(name));
    return paths;
}

// Tells an unreadable folder from an empty one by opening it and closing it again. The error is
// set only on failure, so callers reset theirs first.
[[nodiscard]] bool openableFolder(const QString &path, QVError *error)
{
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) {
        QVSetError(error, QVError::posixError(errno, path));
        return false;
    }
    ::closedir(dir);
    return true;
}

} // namespace

QStringList subpathsOfDirectoryAtPath(const QString &path, bool returnAbsolutePaths, QVError *error)
{
    QVNSErrorAdditions::resetErrorParameter(error);
    if (!openableFolder(path, error))
        return {};
    QStringList names;
    const QDir root(path);
    // Hidden and System bring in dot files, sockets and links that lead nowhere. Links to folders
    // are listed but not entered, since FollowSymlinks is not set, so a link back to a parent
    // cannot make the walk endless.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator yields paths that begin with the root, which are cut down to relative ones such
    // as "a/b.txt". Nothing sorts them.
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    return prefixed(path, names, returnAbsolutePaths);
}

QStringList contentsOfDirectoryAtPath(const QString &path, bool returnAbsolutePaths, QVError *error)
{
    QVNSErrorAdditions::resetErrorParameter(error);
    if (!openableFolder(path, error))
        return {};
    // Sorted by name, unlike the recursive listing.
    const QStringList names = QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return prefixed(path, names, returnAbsolutePaths);
}

QStringList visibleContentsOfDirectoryAtPath(const QString &path, bool returnAbsolutePaths, QVError *)
{
    QStringList names;
    // Bare names are asked for even when full paths are wanted, since the dot test must see the
    // start of the name. A folder that cannot be read gives an empty list and no error.
    for (const QString &name : contentsOfDirectoryAtPath(path, false, nullptr)) {
        if (!name.startsWith(QLatin1Char('.')))
            names.append(name);
    }
    return prefixed(path, names, returnAbsolutePaths);
}

QList<QUrl> readdirContentsOfDirectoryAtURL(const QUrl &url, QVError *)
{
    QList<QUrl> entries;
    const QString folder = localPath(url);
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        QString path = QDir(folder).filePath(QString::fromUtf8(entry->d_name));
        // The slash marks the URL as a folder's. The type is that of the entry itself, so a link
        // to a folder gets none.
        if (entry->d_type == DT_DIR)
            path += QLatin1Char('/');
        entries.append(QUrl::fromLocalFile(path));
    }
    ::closedir(dir);
    return entries;
}

void removeOrphanedAppleDoubleFilesInDirectoryAtURL(const QUrl &url)
{
    // An entry "._photo.jpg" is removed when "photo.jpg" is not beside it. Hidden is needed
    // because the names looked for start with a dot. The list is complete before the first
    // removal, so removing entries does not disturb the loop.
    const QDir folder(localPath(url));
    for (const QString &name :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Best effort: a file that stays is tried again on the next pass.
        if (name.startsWith(QStringLiteral("._")) &&
            !QVFileManagerPrivate::itemExists(folder.filePath(name.mid(2))))
            std::ignore = QVFileManagerPrivate::removeItem(folder.filePath(name));
    }
}

void logDebugInfoForFileAtPath(const QString &path)
{
    QVLog(QStringLiteral("DEBUG:  Does %@ exist?"), path);
    // The second look bypasses any cached answer, as a freshly made file manager would.
    for (const bool cached : {true, false}) {
        const QString manager = cached ? QStringLiteral("Default") : QStringLiteral("Alternative");
        QFileInfo info(path);
        info.setCaching(cached);
        if (info.exists()) {
            QVLog(QStringLiteral("DEBUG:  %@ file manager says yes, %@ exists."), manager, path);
            QVLog(QStringLiteral("DEBUG:  %@ attributes:\n"), path);
            QVLog(QStringLiteral("size %lld, permissions %o, owner %@, modified %@"), info.size(),
                  int(info.permissions()), info.owner(), info.lastModified().toString(Qt::ISODate));
            QVLog(QStringLiteral("DEBUG:  Is %@ writable?  %@.  Accessible?  %@\n\n"), path,
                  QVYesNoString(info.isWritable()), QVYesNoString(isAccessibleFileAtPath(path)));
        } else {
            QVLog(QStringLiteral("DEBUG:  %@ file manager can't access %@\n\n"), manager, path);
        }
    }
    // This asks the system directly, to compare with Qt's two answers. stat(2) follows links, so a
    // link that leads nowhere is reported as a failure.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        QVLog(QStringLiteral("DEBUG:  stat() says yes, %@ exists."), path);
        QVLog(QStringLiteral("DEBUG:  %@ attributes:\n"), path);
        QVLog(QStringLiteral("inode:  %u"), unsigned(st.st_ino));
        QVLog(QStringLiteral("ctime:  %i"), int(st.st_ctim.tv_sec));
        QVLog(QStringLiteral("mode:  %x"), unsigned(st.st_mode));
        QVLog(QStringLiteral("DEBUG:  Is %@ accessible?  %@"), path,
              QVYesNoString(::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0));
    } else {
        QVLog(QStringLiteral("DEBUG:  Can't stat() %@"), path);
    }
    // Browsers record where a download came from in this attribute, the nearest thing Linux has
    // to a quarantine record.
    const QByteArray origin =
        extendedAttribute(QStringLiteral("user.xdg.origin.url"), QUrl::fromLocalFile(path));
    // An empty value is logged the same way as a missing one.
    if (!origin.isEmpty())
        QVLog(QStringLiteral("DEBUG:  Quarantine info for %@\n\n%@"), path, origin);
    else
        QVLog(QStringLiteral("DEBUG:  Couldn't get quarantine info for %@.  Error:  %@"), path, QString());
}

QString permissionsDescriptionOfItemAtPath(const QString &path)
{
    // All three through access(2), as the checks before a write are made, so that a test's access
    // hook reaches every letter.
    QString text;
    // The first and third letters ask the same question, so an item that can be read but not
    // written gives "r-a", and one out of reach gives "---".
    text += isAccessibleFileAtPath(path, R_OK) ? QLatin1Char('r') : QLatin1Char('-');
    text += isAccessibleFileAtPath(path, W_OK) ? QLatin1Char('w') : QLatin1Char('-');
    text += isAccessibleFileAtPath(path, R_OK) ? QLatin1Char('a') : QLatin1Char('-');
    return text;
}

} // namespace QVNSFileManagerAdditions
