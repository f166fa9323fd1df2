/*
 * Builds a stamp from a single stat call, so its fields describe one moment.
 */
#include "foundation/files/QVFileStamp.h"

#include <QFile>

#include <sys/stat.h>

std::optional<QVFileStamp> QVFileStampAtPath(const QString &path)
{
    struct stat status = {};
    // An empty path gives nothing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // 2 s and 5 ns become 2000000005.
    return QVFileStamp{status.st_dev, status.st_ino, status.st_size,
                       qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                       qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}
