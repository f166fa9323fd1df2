// The maker's folders, the user's home folders, same-file tests and free file paths. The program
// runs without a sandbox container, so the home folder it sees and the user's real one are the
// same folder unless HOME has been pointed elsewhere. None of these functions keeps state.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>

#include <cstdint>

// The maker's folder "Quorvex Software, Inc." in the user's data folder (XDG_DATA_HOME,
// "~/.local/share" by default); made by no one here.
QString QVMakerSupportDirectory();
// Its subfolder "Temporary Items", where the temporary folders of running instances are made.
QString QVMakerTemporaryItemsDirectory();

// The home folder that the user database records for the current user id; null when there is none.
[[nodiscard]] QString QVRealHomeDirectory();
// The home folder the program sees ($HOME, else the real one).
QString QVProgramHomeDirectory();

// True when both paths are given, both items' attributes can be read and they are the same file
// (same device and inode). A symbolic link is examined itself, not followed.
bool QVPathsReferToSameFile(const QString &a, const QString &b);

// A path in the same folder at which nothing exists yet: the path itself when free, else the name
// followed by a space and 1, 2, 3..., before the extension when `keepExtension` is set. Names stay
// below 256 bytes, the limit of Linux file systems (for a plain ASCII name, 256 characters). Null
// for a path of fewer than two components or a folder that is missing.
[[nodiscard]] QString QVUniqueFilePath(const QString &path, bool keepExtension);

// Makes `path` (and its missing parent folders) a folder that only its owner may enter: 0700 whatever
// the umask, whether it is new or was there. A folder that was there is tightened only when it is a
// real folder of this user: a symbolic link is used as it is, and neither it nor the folder it leads
// to is changed (the user may keep the data folder on another disk that way), nor is another user's
// folder. False, with the reason in `error`, when there is no folder at the path afterwards.
[[nodiscard]] bool QVMakePrivateFolder(const QString &path, QVError *error = nullptr);

// Keeps only the last `count` characters of a UTF-8 text file and rewrites it atomically (a synced
// sibling renamed over it). False for
// a missing or unreadable file (text that is not UTF-8 included) or a failed write; a shorter file is left as
// it is and answers false.
[[nodiscard]] bool QVTrimTextFileToLastCharacters(const QString &path, int64_t count);
