#include "platform/QVFileModificationDate.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// 1 January 2001 00:00:00 UTC in seconds since 1 January 1970.
constexpr long long referenceDateInUnixSeconds = 978307200;

} // namespace

std::optional<double> QVFileModificationDateAtPath(const QString &path)
{
    struct stat st = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return double(st.st_mtim.tv_sec - referenceDateInUnixSeconds) + double(st.st_mtim.tv_nsec) / 1e9;
}
