// What identifies one state of a file on disk: the file itself (device and inode), its size and
// its modification and status-change times to the nanosecond. Any write, replacement or rename
// over the path gives another stamp; the status-change time cannot be set back by a program.
#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

struct QVFileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // nanoseconds

    bool operator==(const QVFileStamp &) const = default;
};

// The stamp of the file at `path` (links followed); nothing when it cannot be read.
std::optional<QVFileStamp> QVFileStampAtPath(const QString &path);
