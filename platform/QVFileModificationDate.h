// The modification date of a file as the file system keeps it, to the nanosecond, in seconds since
// 1 January 2001 00:00:00 UTC. Two readings of an unchanged file compare equal exactly. Setting a
// date leaves the file's contents and its access date alone.
#pragma once

#include <QString>

#include <optional>

// The date of the item at `path` (a link is followed); nullopt when it cannot be read.
[[nodiscard]] std::optional<double> QVFileModificationDateAtPath(const QString &path);

// Gives the item at `path` (a link is followed) that modification date; false when it cannot.
[[nodiscard]] bool QVSetFileModificationDateAtPath(const QString &path, double date);
