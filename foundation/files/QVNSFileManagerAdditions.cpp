// Copies, moves and replacements. Whatever replaces an existing item is first made complete beside
// it, on the same file system, and then renamed into place, so a failure at any step leaves the
// destination as it was.

#include "foundation/files/QVNSFileManagerAdditions.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVNSErrorAdditions.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/identifiers/QVKitNames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace QVFileManagerPrivate;
using namespace QVNSErrorAdditions;

namespace QVNSFileManagerAdditions {

namespace {

// One MiB, the most that a chunked copy reads at a time. In asyncCopyPath it also sets how often
// the handler is asked: a file of 2.5 MiB is read as 1, 1 and 0.5 MiB, with a question after each
// piece.
constexpr qint64 contentCopyBufferSize = 0x100000;

// `table` is the string table of the text: the kit's own, or the program's main one.
QVError kitError(int code, const QString &text, const char *table = "QuorvexKit")
{
    // The caller passes `text` already translated; only the word "Error" is looked up here. With
    // the text "X" and code 5 the message is "X", an empty line, then "Error:  5".
    return QVError(
        QVErrorDomain, code,
        QVFormat(QStringLiteral("%@\n\n%@:  %i"), text, QCoreApplication::translate(table, "Error"), code));
}

// A package is a folder that the program treats as one document.
bool isPackage(const QString &folder)
{
    // Both tests are needed: a plain file with this ending is no package. The ending is compared
    // with the end of the whole path, so the path must come without a trailing slash.
    return QFileInfo(folder).isDir() && folder.endsWith(QStringLiteral(".tlaccounts"), Qt::CaseInsensitive);
}

bool isMsdos(const QString &type)
{
    return type == QStringLiteral("vfat") || type == QStringLiteral("msdos") ||
           type == QStringLiteral("exfat");
}

// Copies `source` beside `destination` (a data copy when `compatible`) and swaps it in.
[[nodiscard]] bool copyAndReplace(const QString &source, const QString &destination, bool compatible,
                                  QVError *error, QVReplacedFile *replaced = nullptr)
{
    const QString temporary = siblingTemporaryPath(destination);
    // The flag only allows a data copy. moreCompatibleCopyItemAtPath looks at the file system
    // again, this time for the temporary path, and still makes a platform copy where that is
    // native.
    const bool copied = compatible ? moreCompatibleCopyItemAtPath(source, temporary, error)
                                   : platformCopy(source, temporary, error);
    if (!copied) {
        QVLog(QStringLiteral("Unable to make a temporary copy of %@ at %@ while copying %@ to %@:  %@"),
              source, temporary, source, destination, errorParameterDescription(error));
        std::ignore = removeItem(temporary); // best effort: the failure is already reported
        return false;
    }
    if (!replaceItem(temporary, destination, error, replaced)) {
        QVLog(QStringLiteral("Unable to replace %@ with %@ while copying %@ to %@:  %@."), destination,
              temporary, source, destination, errorParameterDescription(error));
        return false;
    }
    return true;
}

} // namespace

bool isAccessibleFileAtPath(const QString &path)
{
    // Asks for both rights at once, so a file that may only be read answers false. Use the
    // overload with a mode to ask for reading alone.
    return isAccessibleFileAtPath(path, R_OK | W_OK);
}

bool isAccessibleFileAtPath(const QString &path, int mode)
{
    // This return leaves errno untouched, so a caller may read errno after false only if the path
    // was not empty.
    if (path.isEmpty())
        return false;
    // A code other than zero takes the place of the real test. It is put in errno, where access()
    // would leave its own, so callers read the reason the same way in both cases.
    if (const int code = injectedAccessFailure(path, mode)) {
        errno = code;
        return false;
    }
    // access() judges by the real user id, not the effective one, and follows symbolic links.
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

bool isDirectoryAtPath(const QString &path)
{
    // QFileInfo follows links, so a symbolic link to a folder counts as a folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool moreCompatibleCopyItemAtPath(const QString &source, const QString &destination, QVError *error)
{
    resetErrorParameter(error);
    // Like the plain copy, never writes over an item that is there.
    if (itemExists(destination)) {
        QVSetError(error, QVError::posixError(EEXIST, destination));
        return false;
    }
    // The destination's file system decides: a native one gets the platform copy, another one the
    // data copy, which writes straight to the destination and so needs the clean-up below when it
    // fails.
    if (!shouldMoreCompatibleCopyItemAtPath(source, destination))
        return platformCopy(source, destination, error);
    if (dataCopyItemAtURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination), error))
        return true;
    // The destination was not there before: a half-made copy must not be taken for a whole one.
    std::ignore = removeItem(destination); // best effort: the failure is already reported
    return false;
}

bool moreCompatibleCopyItemAtURL(const QUrl &source, const QUrl &destination, QVError *error)
{
    return moreCompatibleCopyItemAtPath(localPath(source), localPath(destination), error);
}

bool dataCopyFileAtURL(const QUrl &source, const QUrl &destination, QVError *error)
{
    resetErrorParameter(error);
    const QString from = localPath(source), to = localPath(destination);
    // Only a regular file is read for its bytes: opening a pipe waits for a writer that never
    // comes, and a device would be read without end.
    struct stat st = {};
    // stat() follows links, so a link to a pipe is refused as well. When stat() itself fails, the
    // test is passed over and opening the file reports the failure.
    if (::stat(QFile::encodeName(from).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        QVSetError(error, QVError::posixError(ENOTSUP, from));
        return false;
    }
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        QVSetError(error, QVError::posixError(ENOENT, from));
        return false;
    }
    // The whole file is held in memory at once, unlike in the copies that work in chunks.
    const QByteArray data = in.readAll();
    QFile out(to);
    // Opening for writing empties a file that is there. The flush brings out write errors that
    // buffering would hide until the file is closed, when they could no longer be returned. A
    // failure leaves a partial file, which callers such as moreCompatibleCopyItemAtPath remove.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()) {
        QVSetError(error, QVError(QVPOSIXErrorDomain, EIO, out.errorString()));
        return false;
    }
    // Closed before the attributes are copied, as a later write would change the modification time
    // again.
    out.close();
    copyBasicAttributes(from, to);
    // Best effort: attributes the destination cannot take do not fail the copy.
    std::ignore = copyExtendedAttributesFromItemAtURL(source, destination);
    return true;
}

bool dataCopyItemAtURL(const QUrl &source, const QUrl &destination, QVError *error)
{
    resetErrorParameter(error);
    const QString from = localPath(source), to = localPath(destination);
    const QFileInfo info(from);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return dataCopyFileAtURL(source, destination, error);

    // The empty entry stands for the source folder itself, so the loops below make and finish the
    // top folder like the others.
    QStringList relativeFolders{QString()};
    QStringList relativeFiles;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The relative path keeps its leading slash: "/src/x/y" under "/src" gives "/x/y", which
        // is appended to the destination as it is. This needs a source path without a trailing
        // slash.
        const QString relative = path.mid(from.size());
        (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relativeFolders : relativeFiles)
            .append(relative);
    }
    // The iterator names a folder before what is inside it, so the parent has been made by the
    // time mkdir() needs it.
    for (const QString &relative : relativeFolders) {
        const QString folder = to + relative;
        // A folder that is already there is filled, not refused; callers that want a fresh
        // destination check for it first.
        if (QFileInfo(folder).isDir())
            continue;
        // Mode 0700 lets this user fill the folder whatever the source folder's mode is, and keeps
        // others out while the copy runs.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
            QVSetError(error, QVError::posixError(errno, folder));
            return false;
        }
        // Best effort: attributes the destination cannot take do not fail the copy.
        std::ignore = copyExtendedAttributesFromItemAtURL(QUrl::fromLocalFile(from + relative),
                                                          QUrl::fromLocalFile(folder));
    }
    for (const QString &relative : relativeFiles) {
        // Links must not reach dataCopyFileAtURL: it would open the link's target and copy those
        // bytes, or fail when the link dangles.
        const bool copied = QFileInfo(from + relative).isSymLink()
                                ? posixCopyTree(from + relative, to + relative, false, error)
                                : dataCopyFileAtURL(QUrl::fromLocalFile(from + relative),
                                                    QUrl::fromLocalFile(to + relative), error);
        // Stops at the first failure and leaves what was made so far; moreCompatibleCopyItemAtPath
        // removes it.
        if (!copied)
            return false;
    }
    // Folder times last, once their contents no longer change them; deepest first.
    for (auto it = relativeFolders.crbegin(); it != relativeFolders.crend(); ++it)
        copyBasicAttributes(from + *it, to + *it);
    return true;
}

bool copyPlainItemsAtPath(const QString &source, const QString &destination, QVError *error)
{
    return copyPlainItemsAtPath(source, destination, {}, error);
}

bool copyPlainItemsAtPath(const QString &source, const QString &destination, const QStringList &leftOut,
                          QVError *error)
{
    resetErrorParameter(error);
    // This refusal is also what makes the removal after a failure right: whatever is at the
    // destination by then was put there by this copy, not by the user.
    if (itemExists(destination)) {
        QVSetError(error, QVError::posixError(EEXIST, destination));
        return false;
    }
    // lstat() reports a link as a link, not as what it points to. Zero stands for an item that
    // cannot be examined; no real kind has that value.
    const auto kindOf = [](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : mode_t(0);
    };
    // Copies a single item without its contents. Leaving out a link, pipe or device answers true,
    // so that one such item does not end the whole copy.
    const auto copyOne = [&](const QString &from, const QString &to) {
        const mode_t kind = kindOf(from);
        if (kind == S_IFDIR) {
            if (::mkdir(QFile::encodeName(to).constData(), 0700) == 0)
                return true;
            QVSetError(error, QVError::posixError(errno, to));
            return false;
        }
        if (kind == S_IFREG)
            return dataCopyFileAtURL(QUrl::fromLocalFile(from), QUrl::fromLocalFile(to), error);
        QVLog(QStringLiteral("%@ is left out of the copy: it is no plain file or folder."), from);
        return true;
    };
    const mode_t sourceKind = kindOf(source);
    // The top item is held to a stricter rule than those inside it: a link or pipe given as the
    // source fails with ENOTSUP, while inside a folder it is only logged and left out.
    bool copied = sourceKind == S_IFDIR || sourceKind == S_IFREG;
    if (!copied)
        QVSetError(error, QVError::posixError(sourceKind ? ENOTSUP : ENOENT, source));
    copied = copied && copyOne(source, destination);
    QStringList folders{QString()};
    if (copied && sourceKind == S_IFDIR) {
        // The iterator does not follow links into folders: nothing outside the source is listed.
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        // Items in `leftOut` are relative to the source and have no leading slash. "a" leaves out
        // "/a" and "/a/b" but not "/ab", because the second test asks for the slash after the
        // name.
        const auto isLeftOut = [&](const QString &relative) {
            return std::any_of(leftOut.cbegin(), leftOut.cend(), [&](const QString &item) {
                return relative == QLatin1Char('/') + item ||
                       relative.startsWith(QLatin1Char('/') + item + QLatin1Char('/'));
            });
        };
        // The iterator still walks through a folder that is left out; its contents are skipped one
        // by one through the prefix test.
        while (copied && it.hasNext()) {
            const QString relative = it.next().mid(source.size());
            if (isLeftOut(relative))
                continue;
            copied = copyOne(source + relative, destination + relative);
            // Only folders that were really made are remembered, as their attributes are set after
            // the loop.
            if (copied && it.fileInfo().isDir() && !it.fileInfo().isSymLink())
                folders.append(relative);
        }
    }
    if (!copied) {
        std::ignore = removeItem(destination); // best effort: the failure is already reported
        return false;
    }
    // Runs backwards, so the deepest folders are finished first and the top one, entered first,
    // last. Adding items to a folder changes its modification time, so this cannot be done while
    // copying.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        copyBasicAttributes(source + *it, destination + *it);
    return true;
}

bool shouldMoreCompatibleCopyItemAtPath(const QString &, const QString &destination)
{
    // Only the destination counts; the source is not looked at.
    return !fileSystemTypeOfItemAtPathIsAppleNative(destination);
}

bool shouldMoreCompatibleCopyItemAtURL(const QUrl &source, const QUrl &destination)
{
    return shouldMoreCompatibleCopyItemAtPath(localPath(source), localPath(destination));
}

bool writeFileAtPath(const QString &source, const QString &destination, QVError *error)
{
    return writeFileAtURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination), error);
}

bool writeFileAtURL(const QUrl &source, const QUrl &destination, QVError *error)
{
    resetErrorParameter(error);
    const QString from = localPath(source), to = localPath(destination);
    // The error is set before the log line is written, because the logged text is taken from it.
    auto failed = [&](int code, const QString &path) {
        QVSetError(error, QVError::posixError(code, path));
        QVLog(QStringLiteral("%@"), errorParameterDescription(error));
        return false;
    };
    struct stat st = {};
    // Writes only over a file that exists: a missing destination fails here with ENOENT. Use
    // createFileAtPath to make a new one.
    if (::stat(QFile::encodeName(to).constData(), &st) != 0)
        return failed(errno, to);
    if (S_ISDIR(st.st_mode))
        return failed(EISDIR, to);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return failed(ENOENT, from);
    const QByteArray data = in.readAll();
    // readAll() returns what it got and does not report a failure itself. Without this test, a
    // read that broke off would replace the destination with part of the source.
    if (in.error() != QFile::NoError)
        return failed(EIO, from);
    if (!writeDataAtomicallyToPath(data, to, error)) {
        QVLog(QStringLiteral("%@"), errorParameterDescription(error));
        return false;
    }
    return true;
}

bool writeDataAtomicallyToPath(const QByteArray &data, const QString &path, QVError *error)
{
    resetErrorParameter(error);
    return writeFileAtomically(path, data, error);
}

bool writeDataAtomicallyToPath(const QByteArray &data, const QString &path, mode_t permissions,
                               QVError *error)
{
    resetErrorParameter(error);
    return writeFileAtomically(path, data, error, permissions);
}

bool createFileAtPath(const QString &path, const QByteArray &data, mode_t permissions, QVError *error)
{
    resetErrorParameter(error);
    if (itemExists(path)) {
        QVSetError(error, QVError::posixError(EEXIST, path));
        return false;
    }
    // Made whole and durable beside its name first, so that no one finds a part of it there.
    const QString temporary = writeSiblingFile(path, data, permissions, error);
    // An empty name is how writeSiblingFile reports failure; there is no path to remove then.
    if (temporary.isEmpty())
        return false;
    // The order matters: the contents are synced before the file gets its name, so a crash cannot
    // leave the name on a file whose data never reached the disk.
    if (!syncItem(temporary, error) || !platformMove(temporary, path, error)) {
        std::ignore = removeItem(temporary); // best effort: the failure is already reported
        return false;
    }
    // The new name is an entry in the folder, so the folder is synced too; syncing the file alone
    // need not save its name.
    std::ignore = syncItem(QFileInfo(path).absolutePath()); // best effort: the file is whole under its name
    return true;
}

bool copyItemAtPathIntoItemAtPath(const QString &source, const QString &destination, QVError *error,
                                  QVReplacedFile *replaced)
{
    resetErrorParameter(error);
    // The destination's file system is looked up once: what shouldMoreCompatibleCopyItemAtPath
    // asks of it is whether its type is native.
    const QString type = fileSystemTypeOfItemAtPath(destination);
    // Only an existing item on a native file system is replaced by the platform copy below. In the
    // other cases copyItemAtPathAtomically chooses between a platform and a data copy.
    if (!itemExists(destination) || isMsdos(type) || !QVFileSystemTypeIsNative(type))
        return copyItemAtPathAtomically(source, destination, true, error);
    if (!copyAndReplace(source, destination, false, error, replaced)) {
        QVLog(QStringLiteral("%@"), errorParameterDescription(error));
        return false;
    }
    const QString parent = QFileInfo(destination).absolutePath();
    // Only the folder directly above the destination is tested, so a file in a subfolder of a
    // package does not change the package's date.
    if (isPackage(parent)) {
        // The package's date tells other programs (and file-sync tools) that the document changed.
        const qint64 now = QVCurrentDate().toMSecsSinceEpoch();
        // The first entry leaves the access time alone, the second sets the modification time.
        // 1500 ms become 1 s and 500000000 ns. The result of the call is not used: the copy has
        // succeeded by then.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(now / 1000), long(now % 1000) * 1000000}};
        ::utimensat(AT_FDCWD, QFile::encodeName(parent).constData(), times, 0);
    }
    return true;
}

bool moreCompatibleCopyItemAtPathIntoItemAtPath(const QString &source, const QString &destination,
                                                QVError *error)
{
    resetErrorParameter(error);
    // With nothing at the destination there are no attributes to keep, so a platform copy is
    // enough.
    if (!itemExists(destination))
        return platformCopy(source, destination, error);
    const QFileInfo info(destination);
    // "a.b.txt" gives the sibling "a.b.", a new UUID and ".txt". The extension is kept, the UUID
    // keeps the name from clashing, and the same folder lets the sibling be renamed into place.
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString extension = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString sibling = stem + QStringLiteral(".") + QVCreateUUIDString() + extension;
    // The sibling starts as a copy of the destination so that it keeps the destination's own
    // attributes; only its contents become the source's.
    bool ok = platformCopy(destination, sibling, error);
    if (ok) {
        QFile in(source), out(sibling);
        // ReadWrite opens the sibling without emptying it; the source's bytes are written over the
        // old ones from the start.
        ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite);
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(contentCopyBufferSize);
            // An empty chunk before the end of the source means that reading failed. Without this
            // test the loop would go round for ever.
            ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        }
        // Cuts off what is left of the old contents: 3 bytes written over a copy of 10 would
        // otherwise keep the last 7. The flush comes first, so that a failed write is noticed
        // before the sibling is used.
        ok = ok && out.flush() && out.resize(in.size());
        if (!ok)
            QVSetError(error, QVError(QVPOSIXErrorDomain, EIO,
                                      in.error() != QFile::NoError ? in.errorString() : out.errorString()));
    }
    if (ok) {
        ok = replaceItem(sibling, destination, error);
    }
    std::ignore = removeItem(sibling); // best effort: only a failed write leaves a sibling
    return ok;
}

// Works on the calling thread and keeps the event loop going between steps. Answers 0 when done, a
// negated error code on failure, QVUserCanceledStatus when the handler says stop, and
// QVFileNotFoundStatus for an empty path.
int asyncCopyPath(const QString &source, const QString &destination, QVFileManagerCopyHandler *handler)
{
    if (source.isEmpty() || destination.isEmpty())
        return QVFileNotFoundStatus;
    struct stat st = {};
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        return -errno;
    const QString temporary = siblingTemporaryPath(destination);

    // The items to copy, folders before their contents.
    QStringList relatives{QString()};
    qint64 totalBytes = st.st_size;
    if (S_ISDIR(st.st_mode)) {
        // A folder's own size says nothing about its contents, so the total starts again from zero
        // and adds up file sizes.
        totalBytes = 0;
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            relatives.append(it.next().mid(source.size()));
            totalBytes += it.fileInfo().isFile() ? it.fileInfo().size() : 0;
        }
    }
    qint64 bytesCompleted = 0;
    qsizetype objectsRemaining = relatives.size();
    // The counters are captured by reference, so each call reports their current values. Without a
    // handler the copy cannot be cancelled.
    auto shouldContinue = [&](int stage) {
        // Pending events are handled inside this call, so other code of the program, a second copy
        // included, may run in the middle of this one.
        QCoreApplication::processEvents();
        const QVariantMap status{{QStringLiteral("bytesCompleted"), bytesCompleted},
                                 {QStringLiteral("totalBytes"), totalBytes},
                                 {QStringLiteral("objectsRemaining"), objectsRemaining}};
        return !handler ||
               handler->fileManagerShouldContinueCopyingItemAtPath(source, destination, stage, 0, status);
    };
    // Hands its argument back so that callers can clean up and return in one statement. A value
    // such as -errno is worked out before the removal runs, which could change errno.
    auto abandon = [&](int status) {
        std::ignore = removeItem(temporary); // best effort: the failure is already reported
        return status;
    };

    for (const QString &relative : relatives) {
        const QString from = source + relative, to = temporary + relative;
        const QFileInfo info(from);
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // become a new, empty folder.
        if (info.isSymLink()) {
            QVError error;
            if (!posixCopyTree(from, to, true, &error))
                return abandon(-int(error.code()));
        } else if (info.isDir()) {
            if (::mkdir(QFile::encodeName(to).constData(), 0700) != 0)
                return abandon(-errno);
        } else {
            QFile in(from), out(to);
            // NewOnly makes the open fail if something is already at the temporary path, so
            // nothing there is overwritten.
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return abandon(-EIO);
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(contentCopyBufferSize);
                // As long as the end is not reached, an empty chunk is a read error; going on
                // would never end.
                if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                    return abandon(-EIO);
                bytesCompleted += chunk.size();
                if (!shouldContinue(QVFileOperationStageRunning))
                    return abandon(QVUserCanceledStatus);
            }
        }
        --objectsRemaining;
        // Asked once more after each item, so that folders, links and empty files, which have no
        // chunks, can be cancelled too.
        if (!shouldContinue(QVFileOperationStageRunning))
            return abandon(QVUserCanceledStatus);
    }
    // Done before the swap, so the item has its attributes from the moment it appears under its
    // final name.
    for (auto it = relatives.crbegin(); it != relatives.crend(); ++it)
        copyBasicAttributes(source + *it, temporary + *it);
    QVError error;
    if (!replaceItem(temporary, destination, &error))
        return -int(error.code());
    // The answer is not used: the destination has already been replaced and there is nothing left
    // to cancel.
    shouldContinue(QVFileOperationStageComplete);
    return 0;
}

// Tries up to four ways of copying, going on to the next only when one fails: the platform copy,
// for anything but a folder a plain copy of the bytes, then posixCopyTree, and last
// copyfileCopyItemAtPath.
bool extremeCopyItemAtPath(const QString &source, const QString &destination, QVError *error)
{
    resetErrorParameter(error);
    // Every attempt below writes a new item; none of them may overwrite one that is there.
    if (itemExists(destination)) {
        QVSetError(error, QVError::posixError(EEXIST, destination));
        return false;
    }
    if (platformCopy(source, destination, error))
        return true;
    QVLog(QStringLiteral("%@"), errorParameterDescription(error));

    // Folders skip this attempt, since dataCopyFileAtURL refuses what is not a regular file.
    if (!QFileInfo(source).isDir()) {
        if (dataCopyFileAtURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination), error))
            return true;
        QVLog(QStringLiteral("%@"), errorParameterDescription(error));
        // Best effort: a leftover makes the next attempt fail as the destination exists.
        std::ignore = removeItem(destination);
    }

    // Open both ends first, as references that say which side is missing.
    const QString folder = QFileInfo(destination).absolutePath();
    for (const QString &path : {source, folder}) {
        // O_PATH asks for no right to read the item, so this finds out only whether the path can
        // be reached. The source is tried before the folder.
        const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            // errno is saved before logging, which may change it.
            const int code = errno;
            QVLog(QStringLiteral("open() failed.  (%i)"), code);
            QVError failure = kitError(
                code,
                QVFormat(QCoreApplication::translate("QuorvexKit", "Unable to create a reference to \"%@\"."),
                         path));
            // The error's path is the source in both cases; the side that could not be opened is
            // named in the text.
            failure.setFilePath(source);
            QVSetError(error, failure);
            return false;
        }
        ::close(fd);
    }
    if (posixCopyTree(source, destination, false, error))
        return true;
    QVLog(QStringLiteral("copy failed.  (%i)"), int(error ? error->code() : 0));

    return copyfileCopyItemAtPath(source, destination, error);
}

bool copyfileCopyItemAtPath(const QString &source, const QString &destination, QVError *error)
{
    resetErrorParameter(error);
    // A local error keeps the code available even when the caller passed null for `error`.
    QVError failure;
    if (posixCopyTree(source, destination, true, &failure))
        return true;
    const int code = int(failure.code());
    QVLog(QStringLiteral("copyfile() failed.  (%i) (%i)"), -1, code);
    // The sentence comes from the main string table, so kitError is given the same table for its
    // "Error" label.
    QVError result = kitError(
        code,
        QVFormat(QCoreApplication::translate("Tallomir", "copyfile() couldn't copy \"%@\" to \"%@\"."),
                 source, destination),
        "Tallomir");
    result.setFilePath(source);
    QVSetError(error, result);
    return false;
}

bool copyItemAtPath(const QString &source, const QString &destination, bool, QVError *error)
{
    resetErrorParameter(error);
    // The copy is cleaned beside the destination, then renamed to it, so no reader sees it half done.
    const QString temporary = siblingTemporaryPath(destination);
    if (!platformCopy(source, temporary, error)) {
        QVLog(QStringLiteral("Couldn't create a temporary copy of %@ at %@ while copying to %@:  %@"), source,
              temporary, destination, errorParameterDescription(error));
        return false;
    }
    // The iterator does not list the folder it starts from, so the top item is put in by hand. For
    // a plain file it is the only entry.
    QStringList items{temporary};
    QDirIterator it(temporary, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items.append(it.next());
    for (const QString &item : items) {
        // Best effort: attributes the file system keeps for itself cannot be removed.
        if (!QFileInfo(item).isSymLink())
            std::ignore = removeExtendedAttributesFromItemAtURL(QUrl::fromLocalFile(item));
    }
    if (!platformMove(temporary, destination, error)) {
        QVLog(QStringLiteral("Couldn't copy temporary file %@ to %@ while copying %@ to %@:  %@"), temporary,
              destination, source, destination, errorParameterDescription(error));
        std::ignore = removeItem(temporary); // best effort: the failure is already reported
        return false;
    }
    return true;
}

bool copyItemAtURL(const QUrl &source, const QUrl &destination, bool removeExtendedAttributes, QVError *error)
{
    return copyItemAtPath(localPath(source), localPath(destination), removeExtendedAttributes, error);
}

bool copyItemAtPathAtomically(const QString &source, const QString &destination, bool atomically,
                              QVError *error)
{
    resetErrorParameter(error);
    // Without `atomically` the copy is written directly under the final name, with no temporary in
    // between.
    if (!atomically)
        return platformCopy(source, destination, error);
    const bool compatible = isMsdos(fileSystemTypeOfItemAtPath(destination)) ||
                            shouldMoreCompatibleCopyItemAtPath(source, destination);
    return copyAndReplace(source, destination, compatible, error);
}

bool copyItemAtURLAtomically(const QUrl &source, const QUrl &destination, bool atomically, QVError *error)
{
    return copyItemAtPathAtomically(localPath(source), localPath(destination), atomically, error);
}

bool moreCompatibleMoveItemAtPath(const QString &source, const QString &destination, QVError *error)
{
    resetErrorParameter(error);
    bool moved;
    // An existing destination takes the other branch, as the compatible copy refuses to write over
    // an item.
    if (!itemExists(destination) && shouldMoreCompatibleMoveItemAtPath(source, destination)) {
        // The second step runs only after the whole copy has succeeded, so a failed copy never
        // reaches it.
        moved = moreCompatibleCopyItemAtPath(source, destination, error) &&
                finishMoveByCopy(source, destination, error);
    } else {
        moved = platformMove(source, destination, error);
    }
    if (!moved && error && !error->isNull())
        QVLog(QStringLiteral("%@"), error->description());
    return moved;
}

bool moreCompatibleMoveItemAtURL(const QUrl &source, const QUrl &destination, QVError *error)
{
    return moreCompatibleMoveItemAtPath(localPath(source), localPath(destination), error);
}

bool shouldMoreCompatibleMoveItemAtPath(const QString &source, const QString &destination)
{
    // Both must hold. Within one volume a rename moves no data, so there is nothing to copy even
    // where the file system is not native.
    return !fileSystemTypeOfItemAtPathIsAppleNative(destination) &&
           volumeOfItemAtPath(source) != volumeOfItemAtPath(destination);
}

bool shouldMoreCompatibleMoveItemAtURL(const QUrl &source, const QUrl &destination)
{
    return shouldMoreCompatibleMoveItemAtPath(localPath(source), localPath(destination));
}

bool fileReferencedByURL(const QUrl &a, const QUrl &b)
{
    return fileReferencedAtPath(localPath(a), localPath(b));
}

bool fileReferencedAtPath(const QString &a, const QString &b)
{
    // Two hard links to one file answer true; a symbolic link and its target answer false, as the
    // link itself is examined. A missing item or an empty path answers false.
    return QVPathsReferToSameFile(a, b);
}

} // namespace QVNSFileManagerAdditions
