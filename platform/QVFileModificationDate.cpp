#include "platform/QVFileModificationDate.h"

#include <QFile>

#include <cmath>
#include <fcntl.h>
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

bool QVSetFileModificationDateAtPath(const QString &path, double date)
{
    // A date no file system holds (casting it to time_t would be undefined) is refused: years 1
    // to 9999, as everywhere else dates are read.
    constexpr double earliest = -63113904000.0; // 1 January 1
    constexpr double latest = 252423993599.0;   // 31 December 9999, 23:59:59
    if (path.isEmpty() || !std::isfinite(date) || date < earliest || date > latest)
        return false;
    const double seconds = std::floor(date);
    timespec times[2] = {
        {0, UTIME_OMIT},
        {time_t(seconds) + time_t(referenceDateInUnixSeconds), long(std::lround((date - seconds) * 1e9))}};
    if (times[1].tv_nsec >= 1000000000) {
        ++times[1].tv_sec;
        times[1].tv_nsec -= 1000000000;
    }
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
