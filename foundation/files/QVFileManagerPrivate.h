// Building blocks shared by the file operations: the plain copy and move that the replacing and
// compatible operations are made of, and the atomic swap of a finished copy into place.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>
#include <QUrl>

namespace QVFileManagerPrivate {

// True when anything (a dangling link included) is at the path.
bool itemExists(const QString &path);
QString localPath(const QUrl &url);

// Copies a file, folder or link; fails with EEXIST when the destination exists. A partial copy is
// removed.
[[nodiscard]] bool platformCopy(const QString &source, const QString &destination, QVError *error);
// Renames without ever replacing; across file systems copies, then removes the source.
[[nodiscard]] bool platformMove(const QString &source, const QString &destination, QVError *error);
// Removes a file or a whole folder; true when nothing is left.
[[nodiscard]] bool removeItem(const QString &path, QVError *error = nullptr);

// A hidden, unused path beside `destination`, on the same file system so that a rename can swap it in.
QString siblingTemporaryPath(const QString &destination);
// Puts the finished item at `replacement` in place of `destination` in one step: rename(2) for a
// file, an exchange for folders. `replacement` is gone afterwards whether or not it succeeded.
[[nodiscard]] bool replaceItem(const QString &replacement, const QString &destination, QVError *error);

// Copies data (and, with `metadata`, permissions, times and extended attributes), folders
// recursively and links as links. The destination must not exist.
[[nodiscard]] bool posixCopyTree(const QString &source, const QString &destination, bool metadata,
                                 QVError *error);

// Permissions and modification time of `source` set on `destination`; failures ignored.
void copyBasicAttributes(const QString &source, const QString &destination);

} // namespace QVFileManagerPrivate
