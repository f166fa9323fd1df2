#include "platform/QVFileCoordinator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::atomic<int> waitLimit{5000};

QString describe(const QString &what, const QUrl &url, int code)
{
    return QStringLiteral("%1 \"%2\": %3")
        .arg(what, url.toLocalFile(), QString::fromLocal8Bit(std::strerror(code)));
}

bool coordinate(const QUrl &url, int operation, const std::function<void(const QUrl &)> &accessor,
                QString *errorDescription)
{
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const int descriptor = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && !path.isEmpty() && errno != ENOENT) {
        if (errorDescription)
            *errorDescription = describe(QStringLiteral("Unable to coordinate access to"), url, errno);
        return false;
    }
    if (descriptor >= 0) {
        QElapsedTimer waited;
        waited.start();
        while (::flock(descriptor, operation | LOCK_NB) != 0) {
            const int code = errno;
            if ((code != EWOULDBLOCK && code != EINTR) || waited.elapsed() >= waitLimit.load()) {
                ::close(descriptor);
                if (errorDescription)
                    *errorDescription = describe(QStringLiteral("Timed out waiting for access to"), url,
                                                 code == EINTR ? EWOULDBLOCK : code);
                return false;
            }
            QThread::msleep(10);
        }
    }
    accessor(url);
    if (descriptor >= 0)
        ::close(descriptor); // closing lets go of the lock
    return true;
}

} // namespace

bool QVFileCoordinator::coordinateReadingItemAtURL(const QUrl &url,
                                                   const std::function<void(const QUrl &)> &reader,
                                                   QString *errorDescription)
{
    return coordinate(url, LOCK_SH, reader, errorDescription);
}

bool QVFileCoordinator::coordinateWritingItemAtURL(const QUrl &url,
                                                   const std::function<void(const QUrl &)> &writer,
                                                   QString *errorDescription)
{
    return coordinate(url, LOCK_EX, writer, errorDescription);
}

int QVFileCoordinator::waitMilliseconds()
{
    return waitLimit.load();
}

void QVFileCoordinator::setWaitMilliseconds(int milliseconds)
{
    waitLimit.store(milliseconds);
}
