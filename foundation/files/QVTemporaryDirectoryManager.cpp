#include "foundation/files/QVTemporaryDirectoryManager.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVKitPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <tuple>
#include <unistd.h>

namespace {

QString &runFolder()
{
    static QString path;
    return path;
}

[[nodiscard]] bool makePrivateFolder(const QString &path)
{
    QVError error;
    if (QVMakePrivateFolder(path, &error))
        return true;
    QVLog(QStringLiteral("Unable to create the folder %@:  %@"), path,
          QString::fromLocal8Bit(std::strerror(int(error.code()))));
    return false;
}

// The name of a running process's program, which stands for its application identity; empty when
// the process is gone or cannot be read. The name, not the path: two copies of this program
// installed in different places are the same application, and each keeps its working database
// in its run's folder.
QString programNameOfProcess(qint64 pid)
{
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // A program replaced on disk while it runs is still the same program.
    if (target.endsWith(QStringLiteral(" (deleted)")))
        target.chop(int(qstrlen(" (deleted)")));
    return QFileInfo(target).fileName();
}

bool processExists(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

[[nodiscard]] bool makeRunFolder()
{
    if (!makePrivateFolder(QVMakerSupportDirectory()) || !makePrivateFolder(QVMakerTemporaryItemsDirectory()))
        return false;
    const QString name =
        QVFormat(QStringLiteral("%@-%i-%@"), QVTemporaryDirectoryManager::bundleIdentifier(),
                 int32_t(getpid()), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString path = QDir(QVMakerTemporaryItemsDirectory()).filePath(name);
    if (!makePrivateFolder(path))
        return false;
    runFolder() = path;
    return true;
}

} // namespace

bool QVTemporaryDirectoryManager::load()
{
    static std::once_flag once;
    static bool made = false;
    std::call_once(once, [] { made = makeRunFolder(); });
    return made;
}

QString QVTemporaryDirectoryManager::temporaryDirectory()
{
    std::ignore = load(); // a failure leaves the path empty, which callers test
    return runFolder();
}

QString QVTemporaryDirectory()
{
    return QVTemporaryDirectoryManager::temporaryDirectory();
}

QString QVTemporaryDirectoryManager::bundleIdentifier()
{
    return QStringLiteral("com.quorvex.Tallomir");
}

void QVTemporaryDirectoryManager::removeStaleTemporaryDirectories()
{
    const QDir root(QVMakerTemporaryItemsDirectory());
    if (!root.exists())
        return;
    const QString prefix = bundleIdentifier() + QLatin1Char('-');
    const qint64 ownPid = getpid();
    const QString ownProgram = programNameOfProcess(ownPid);
    const QStringList entries = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        const QStringList fields = entry.mid(prefix.size()).split(QLatin1Char('-'));
        if (fields.size() < 2)
            continue;
        const qint64 pid = fields.first().toLongLong();
        if (pid == ownPid)
            continue;
        if (processExists(pid)) {
            // A process whose program cannot be read, or another instance of this program, keeps its folder.
            const QString program = programNameOfProcess(pid);
            if (program.isEmpty() || program == ownProgram)
                continue;
        }
        const QString path = root.filePath(entry);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}
