// File operations that the document store, the application shell and the error reports rely on:
// copies that replace a destination as one step, moves that never overwrite, volume facts from
// statfs(2) and the mount table, directory listings, zip archives (libzip), extended attributes
// and a debug dump of a file's state.
//
// Failures are results (false, empty lists, a status) with the failure in the optional `error`
// out-parameter, which is cleared first. A replacing operation changes its destination only
// after the new copy is complete and synced to disk, and then by rename(2), so the destination is
// never half written, not even after a crash.
#pragma once

#include "foundation/diagnostics/QVError.h"
#include "foundation/files/QVExtendedAttributes.h"
#include "foundation/files/QVReplacedFile.h"

#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QVFileManagerTemporaryFilePathArray;

namespace QVNSFileManagerAdditions {

// access(2) with read and write (mode 6), or with `mode`; false for an empty path.
bool isAccessibleFileAtPath(const QString &path);
bool isAccessibleFileAtPath(const QString &path, int mode);
bool isDirectoryAtPath(const QString &path);

// Copies: the destination must not exist. A destination on a file system without full POSIX
// semantics (FAT, NTFS, network shares) gets a plain data copy.
[[nodiscard]] bool moreCompatibleCopyItemAtPath(const QString &source, const QString &destination,
                                                QVError *error);
[[nodiscard]] bool moreCompatibleCopyItemAtURL(const QUrl &source, const QUrl &destination, QVError *error);
[[nodiscard]] bool dataCopyItemAtURL(const QUrl &source, const QUrl &destination, QVError *error);
// A copy of a file, or of a folder's sub-folders and regular files, each read for its bytes; links,
// pipes, sockets and devices are left out (and logged), so the copy holds nothing of anywhere else.
// The destination must not exist; a failed copy leaves nothing there.
[[nodiscard]] bool copyPlainItemsAtPath(const QString &source, const QString &destination, QVError *error);
// The same, leaving out the items of a folder named in `leftOut` by their paths inside it
// ("Accounts.db", "Folder/file"), and whatever a left-out folder holds.
[[nodiscard]] bool copyPlainItemsAtPath(const QString &source, const QString &destination,
                                        const QStringList &leftOut, QVError *error);
// One file: its data, then its permissions, modification time and extended attributes. Anything
// but a regular file (after links) is refused.
[[nodiscard]] bool dataCopyFileAtURL(const QUrl &source, const QUrl &destination, QVError *error);
bool shouldMoreCompatibleCopyItemAtPath(const QString &source, const QString &destination);
bool shouldMoreCompatibleCopyItemAtURL(const QUrl &source, const QUrl &destination);

// Gives an existing file the contents of `source` through writeDataAtomicallyToPath: the file keeps
// its owner, permissions and extended attributes (not its inode), and a failure at any step leaves
// its old contents whole. Fails when the destination is missing.
[[nodiscard]] bool writeFileAtPath(const QString &source, const QString &destination, QVError *error);
[[nodiscard]] bool writeFileAtURL(const QUrl &source, const QUrl &destination, QVError *error);

// Writes `data` as the whole contents of the file at `path` (of the file a link there leads to):
// into a hidden sibling first, synced, then renamed over the path, so that the path holds the old
// contents or the new ones, never a part of either. An existing file keeps its owner, permissions
// and extended attributes; a new one gets 0666 less the umask.
[[nodiscard]] bool writeDataAtomicallyToPath(const QByteArray &data, const QString &path, QVError *error);
// The same for a file that only its owner may read: it ends with exactly `permissions`, whatever
// the umask and whatever a file it replaces allowed.
[[nodiscard]] bool writeDataAtomicallyToPath(const QByteArray &data, const QString &path, mode_t permissions,
                                             QVError *error);
// The same for a file that must not exist yet (EEXIST, and the item left alone, when something is
// there), made with exactly `permissions` whatever the umask.
[[nodiscard]] bool createFileAtPath(const QString &path, const QByteArray &data, mode_t permissions,
                                    QVError *error);

// A unique path in the run's temporary folder, alive until the current event ends.
[[nodiscard]] QString temporaryFilePathWithName(const QString &name);

// Replaces `destination` (or creates it) with a copy of `source` as one step; a failed copy
// leaves the destination as it was. With `replaced`, the file replaced may be held there
// (QVFileManagerPrivate::replaceItem) so that its space goes back when the caller lets it go.
[[nodiscard]] bool copyItemAtPathIntoItemAtPath(const QString &source, const QString &destination,
                                                QVError *error, QVReplacedFile *replaced = nullptr);
// Replaces the destination file's contents through a sibling copy, keeping its own attributes.
[[nodiscard]] bool moreCompatibleCopyItemAtPathIntoItemAtPath(const QString &source,
                                                              const QString &destination, QVError *error);

} // namespace QVNSFileManagerAdditions

// Progress and cancellation of asyncCopyPath.
class QVFileManagerCopyHandler
{
public:
    virtual ~QVFileManagerCopyHandler() = default;
    // Asked between copy passes; false cancels the copy.
    virtual bool fileManagerShouldContinueCopyingItemAtPath(const QString &source, const QString &destination,
                                                            int stage, int error,
                                                            const QVariantMap &status) = 0;
};
enum : int {
    QVFileOperationStageRunning = 2,
    QVFileOperationStageComplete = 3,
    QVFileNotFoundStatus = -43,
    QVUserCanceledStatus = -128,
};

namespace QVNSFileManagerAdditions {

// Copies while the calling thread's events keep being processed; 0 on success, -43 for an empty
// path, -128 when the handler cancelled, else errno negated. A failed or cancelled copy leaves no
// destination behind.
[[nodiscard]] int asyncCopyPath(const QString &source, const QString &destination,
                                QVFileManagerCopyHandler *handler);

// Tries the platform copy, a data copy, a kernel copy and a copy with metadata in turn.
[[nodiscard]] bool extremeCopyItemAtPath(const QString &source, const QString &destination, QVError *error);
// Copies data, permissions and extended attributes, folders recursively. Unlike the system's
// copy it never writes over an existing destination, so a failure cannot leave one half replaced.
[[nodiscard]] bool copyfileCopyItemAtPath(const QString &source, const QString &destination, QVError *error);

// A copy whose items carry no user extended attributes (the flag does not change the behaviour).
[[nodiscard]] bool copyItemAtPath(const QString &source, const QString &destination,
                                  bool removeExtendedAttributes, QVError *error);
[[nodiscard]] bool copyItemAtURL(const QUrl &source, const QUrl &destination, bool removeExtendedAttributes,
                                 QVError *error);

// With `atomically`, a copy that replaces an existing destination as one step.
[[nodiscard]] bool copyItemAtPathAtomically(const QString &source, const QString &destination,
                                            bool atomically, QVError *error);
[[nodiscard]] bool copyItemAtURLAtomically(const QUrl &source, const QUrl &destination, bool atomically,
                                           QVError *error);

// Moves that fail, leaving both items, when the destination exists.
[[nodiscard]] bool moreCompatibleMoveItemAtPath(const QString &source, const QString &destination,
                                                QVError *error);
[[nodiscard]] bool moreCompatibleMoveItemAtURL(const QUrl &source, const QUrl &destination, QVError *error);
bool shouldMoreCompatibleMoveItemAtPath(const QString &source, const QString &destination);
bool shouldMoreCompatibleMoveItemAtURL(const QUrl &source, const QUrl &destination);

// Same device and inode; false when either is empty or cannot be read.
bool fileReferencedByURL(const QUrl &a, const QUrl &b);
bool fileReferencedAtPath(const QString &a, const QString &b);

// Volume facts, from statfs(2) and the mount table.
QString fileSystemFormatDescriptionOfItemAtPath(const QString &path);
QString fileSystemFormatDescriptionOfItemAtURL(const QUrl &url);
[[nodiscard]] QString fileSystemTypeOfItemAtPath(const QString &path);
bool fileSystemTypeOfItemAtPathIsAppleNative(const QString &path);

} // namespace QVNSFileManagerAdditions

// Whether a file-system type name keeps full POSIX semantics (rename, permissions, attributes).
bool QVFileSystemTypeIsNative(const QString &type);

namespace QVNSFileManagerAdditions {

[[nodiscard]] QString fileSystemBSDDeviceOfItemAtPath(const QString &path);
// The mount point of the file system that holds (or would hold) the path.
QString volumeOfItemAtPath(const QString &path);
bool volumeOfItemAtPathHasUniqueID(const QString &path);
bool volumeOfItemAtPathIsLocal(const QString &path);

// Listings; absolute paths with the flag, else paths relative to the folder.
[[nodiscard]] QStringList subpathsOfDirectoryAtPath(const QString &path, bool returnAbsolutePaths,
                                                    QVError *error);
[[nodiscard]] QStringList contentsOfDirectoryAtPath(const QString &path, bool returnAbsolutePaths,
                                                    QVError *error);
// Skips names that begin with "."; the error is not filled.
[[nodiscard]] QStringList visibleContentsOfDirectoryAtPath(const QString &path, bool returnAbsolutePaths,
                                                           QVError *error);
// Every entry readdir(3) gives, "." and ".." included; folders end with "/". Empty when the folder
// cannot be opened.
[[nodiscard]] QList<QUrl> readdirContentsOfDirectoryAtURL(const QUrl &url, QVError *error);
void removeOrphanedAppleDoubleFilesInDirectoryAtURL(const QUrl &url);

// The entry names of a zip archive, or, with `unarchive`, the top-level items extracted into a new
// folder of the run's temporary folder, which goes with the returned array. Never null.
[[nodiscard]] std::shared_ptr<QVFileManagerTemporaryFilePathArray>
contentsOfFileArchiveAtPath(const QString &path, bool unarchive, QVError *error);

// Writes a zip archive at `archivePath` (nothing may be there yet) holding the folder at `item` as
// its top entry, with everything inside it; files are deflated at the fastest level, links and
// special files are left out. A failure leaves no archive at the path.
[[nodiscard]] bool createFileArchiveOfItemAtPath(const QString &item, const QString &archivePath,
                                                 QVError *error);

void logDebugInfoForFileAtPath(const QString &path);
// "r" or "-", "w" or "-", "a" or "-" (readable, writable, access(2) with mode 4).
QString permissionsDescriptionOfItemAtPath(const QString &path);

} // namespace QVNSFileManagerAdditions
