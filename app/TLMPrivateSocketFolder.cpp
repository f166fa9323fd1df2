/*
 * Tries two candidate folders in turn and returns the first that passes. Both go through the same
 * steps: create the folder if it is absent, open it without following a link, then judge owner and
 * mode from the open descriptor, so that both answers describe one and the same folder. Nothing is
 * remembered between calls, and each one looks at the file system again.
 */
#include "app/TLMPrivateSocketFolder.h"

#include "foundation/diagnostics/QVLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TLMPrivateSocketFolder {

QString path(uid_t user)
{
    QString reason;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or relative value goes straight to the fallback, with no log line.
    if (QDir::isAbsolutePath(runtime)) {
        if (make(runtime, user, &reason))
            return runtime;
        QVLog(QStringLiteral("The runtime folder is not used for sockets:  %@"), reason);
    }
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("tallomir-%1").arg(user));
    if (make(own, user, &reason))
        return own;
    QVLog(QStringLiteral("No private folder for sockets:  %@"), reason);
    return QString();
}

bool make(const QString &path, uid_t user, QString *reason)
{
    const QByteArray native = QFile::encodeName(path);
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = QStringLiteral("%1 %2").arg(path, why);
        return false;
    };
    const auto refuseWithErrno = [&](int code) {
        return refuse(QString::fromLocal8Bit(std::strerror(code)));
    };

    // Only a folder made by this very call has its mode set further down; EEXIST leads on to the
    // checks alone.
    const bool made = ::mkdir(native.constData(), 0700) == 0;
    if (!made && errno != EEXIST)
        return refuseWithErrno(errno);
    // What is checked is what was opened, without following a link in its place.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The lstat below may overwrite errno, so the error of open is saved first.
        const int code = errno;
        struct stat st = {};
        // Opening a link with these flags can fail with ENOTDIR as well, so the link test has to
        // come before the test for a plain file.
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(QStringLiteral("is a symbolic link"));
        if (code == ENOTDIR)
            return refuse(QStringLiteral("is not a folder"));
        return refuseWithErrno(code);
    }
    struct stat st = {};
    // A folder made here is this process's own: the umask may have taken more than others' rights.
    int code = made && ::fchmod(fd, 0700) != 0 ? errno : 0;
    // The first error is kept in code, because close may change errno.
    if (code == 0 && ::fstat(fd, &st) != 0)
        code = errno;
    ::close(fd);
    if (code != 0)
        return refuseWithErrno(code);
    if (st.st_uid != user)
        return refuse(QStringLiteral("belongs to user %1").arg(st.st_uid));
    // The mask includes the set-user, set-group and sticky bits, so 01700 is refused just as 0755
    // is. The mode is printed in octal.
    if ((st.st_mode & 07777) != 0700)
        return refuse(QStringLiteral("has mode %1, not 700").arg(st.st_mode & 07777, 0, 8));
    if (reason)
        reason->clear();
    return true;
}

} // namespace TLMPrivateSocketFolder
