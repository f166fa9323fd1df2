// Building blocks shared by the file operations: the plain copy and move that the replacing and
// compatible operations are made of, the atomic swap of a finished copy into place, and the syncs
// that make a copy durable before anything that the copy replaces or leaves behind is given up.
#pragma once

#include "foundation/diagnostics/QVError.h"
#include "foundation/files/QVReplacedFile.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace QVFileManagerPrivate {

// The steps that decide whether data survives a crash: making an item durable, and the renames
// that give up what was at a name before.
enum class FileStep { Sync, Rename };
// Called before each step with the path it concerns (the item synced; the destination of a rename).
// A nonzero answer makes the step fail with that errno instead of being done. For tests: the
// program sets none.
using FileStepHook = std::function<int(FileStep step, const QString &path)>;
void setFileStepHook(FileStepHook hook);
// Called before each access(2) check of isAccessibleFileAtPath with the path and the mode asked; a
// nonzero answer makes the check fail with that errno. For tests, which run as root, to whom
// access(2) grants everything: the program sets none.
using AccessHook = std::function<int(const QString &path, int mode)>;
void setAccessHook(AccessHook hook);
// The errno the installed access hook answers for the check; 0 without a hook.
int injectedAccessFailure(const QString &path, int mode);
// The mount table the volume facts read instead of this process's (/proc/self/mountinfo), in its
// form; an empty one reads the process's again. For tests, which have no foreign or network
// mounts: the program sets none.
void setMountTable(const QByteArray &mountInfo);

// fsync(2) of an open file or folder; every sync of the file operations comes here. Errors of
// file systems that have nothing to sync (EINVAL, ENOTSUP) count as success.
[[nodiscard]] bool syncDescriptor(int fd, const QString &path, QVError *error);
// The data of a file, or the entries of a folder, made durable; nothing to do for other items.
[[nodiscard]] bool syncItem(const QString &path, QVError *error = nullptr);
// syncItem for every file and folder of a tree, the contents of a folder before the folder itself;
// links are not followed.
[[nodiscard]] bool syncTree(const QString &path, QVError *error = nullptr);

// True when anything (a dangling link included) is at the path.
bool itemExists(const QString &path);
QString localPath(const QUrl &url);

// Copies a file, folder or link; fails with EEXIST when the destination exists. A partial copy is
// removed.
[[nodiscard]] bool platformCopy(const QString &source, const QString &destination, QVError *error);
// Renames without ever replacing; across file systems copies, then removes the source.
[[nodiscard]] bool platformMove(const QString &source, const QString &destination, QVError *error);
// The end of a move made by copying: the finished copy at `destination` is made durable (its files'
// data, its folders' entries, its own name in its parent) and only then is `source` removed, so a
// crash leaves the item whole in one place or the other. A copy that cannot be made durable is
// removed and the source stays.
[[nodiscard]] bool finishMoveByCopy(const QString &source, const QString &destination, QVError *error);
// Removes a file or a whole folder; true when nothing is left.
[[nodiscard]] bool removeItem(const QString &path, QVError *error = nullptr);

// A hidden, unused path beside `destination`, on the same file system so that a rename can swap it in.
QString siblingTemporaryPath(const QString &destination);
// Puts the finished item at `replacement` in place of `destination` in one step: rename(2) for a
// file, an exchange for folders. The replacement is synced first (syncTree) and the rename after it,
// so a crash leaves the old item or the whole new one. `replacement` is gone afterwards whether or
// not it succeeded. With `replaced`, a file that the rename replaces is held there, so that its
// space goes back when the caller lets it go rather than during the rename.
[[nodiscard]] bool replaceItem(const QString &replacement, const QString &destination, QVError *error,
                               QVReplacedFile *replaced = nullptr);

// Writes `data` to a new hidden file beside `destination` (siblingTemporaryPath) and answers its
// path, or an empty one on failure (nothing is left then). A regular file at `destination` lends the
// new file its owner and extended attributes, and its permissions unless `mode` is given. The new
// file gets `mode` whatever the umask; with neither, 0666 less the umask.
[[nodiscard]] QString writeSiblingFile(const QString &destination, const QByteArray &data,
                                       std::optional<mode_t> mode, QVError *error);
// `data` as the whole contents of the file at `path` (of the file a link there leads to): a sibling
// file (with `mode`, as writeSiblingFile), synced, then renamed over the path (replaceItem).
// QVNSFileManagerAdditions::writeDataAtomicallyToPath.
[[nodiscard]] bool writeFileAtomically(const QString &path, const QByteArray &data, QVError *error,
                                       std::optional<mode_t> mode = std::nullopt);

// Copies data (and, with `metadata`, permissions, times and extended attributes), folders
// recursively and links as links. The destination must not exist.
[[nodiscard]] bool posixCopyTree(const QString &source, const QString &destination, bool metadata,
                                 QVError *error);

// Permissions and modification time of `source` set on `destination`; failures ignored.
void copyBasicAttributes(const QString &source, const QString &destination);

} // namespace QVFileManagerPrivate
