/*
 * Gives each run of the program its own temporary folder and removes those left by runs that have
 * ended. The folder is made once, on the first load or temporaryDirectory call, and its path is
 * kept for the life of the process. The process number in the folder's name is what
 * removeStaleTemporaryDirectories later uses to tell whether the owner still runs, so the naming
 * and the parsing must change together.
 */
#include "foundation/QVTemporaryDirectoryManager.h"

#include "foundation/QVKitPaths.h"
#include "foundation/QVLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stays empty until makeRunFolder has succeeded, so temporaryDirectory returns an empty text after
// a failure.
QString &runFolder()
{
    static QString path;
    return path;
}

// Creates `path` with its intermediate folders; a new last folder gets `permissions` when set.
bool makeFolder(const QString &path, std::optional<QFile::Permissions> permissions)
{
    // A folder that already exists keeps the permissions it has.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path)) {
        QVLog(QStringLiteral("%@"), QVFormat(QStringLiteral("Unable to create the folder %@"), path));
        return false;
    }
    if (permissions && !QFile::setPermissions(path, *permissions)) {
        QVLog(QStringLiteral("%@"), QVFormat(QStringLiteral("Unable to set the permissions of %@"), path));
        return false;
    }
    return true;
}

// The executable of a running process; empty when it is gone or cannot be read.
QString executableOfProcess(qint64 pid)
{
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // Linux adds this suffix to the link's target when the program file was removed or replaced
    // while running. Without it, an instance started before an update still compares equal by
    // path.
    target.remove(QStringLiteral(" (deleted)"));
    return target;
}

bool processExists(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

bool makeRunFolder()
{
    // Made first and on its own, because mkpath for the deeper folder would create this one
    // without the owner-only permissions.
    if (!makeFolder(QVMakerSupportDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    if (!makeFolder(QVMakerTemporaryItemsDirectory(), std::nullopt))
        return false;
    // The form is identifier, process number, UUID. The UUID keeps the name distinct when the
    // system uses a process number again.
    const QString name =
        QVFormat(QStringLiteral("%@-%i-%@"), QVTemporaryDirectoryManager::bundleIdentifier(),
                 int32_t(getpid()), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString path = QDir(QVMakerTemporaryItemsDirectory()).filePath(name);
    if (!makeFolder(path, std::nullopt))
        return false;
    runFolder() = path;
    return true;
}

} // namespace

bool QVTemporaryDirectoryManager::load()
{
    static std::once_flag once;
    static bool made = false;
    // A failed attempt is not repeated: later calls return the same false.
    std::call_once(once, [] { made = makeRunFolder(); });
    return made;
}

QString QVTemporaryDirectoryManager::temporaryDirectory()
{
    load();
    return runFolder();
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
    const QString ownExecutable = executableOfProcess(ownPid);
    const QStringList entries = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        // After the prefix, "4242-" and a UUID split into 4242 and the pieces of the UUID. A name
        // with fewer than two fields is not of this form and is left alone.
        const QStringList fields = entry.mid(prefix.size()).split(QLatin1Char('-'));
        if (fields.size() < 2)
            continue;
        const qint64 pid = fields.first().toLongLong();
        if (pid == ownPid)
            continue;
        if (processExists(pid)) {
            // A process whose program cannot be read, or another instance of this program, keeps its folder.
            const QString executable = executableOfProcess(pid);
            // A live process running some other program has merely been given the number of an
            // ended run, so that folder falls through to removal.
            if (executable.isEmpty() || executable == ownExecutable)
                continue;
        }
        const QString path = root.filePath(entry);
        // isDir follows symbolic links, hence the second test: a link is removed itself and the
        // folder it points to keeps its contents.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}
