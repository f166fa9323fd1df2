#include "foundation/files/QVTemporaryDirectoryManager.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVKitPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

QString &runFolder()
{
    static QString path;
    return path;
}

// Creates `path` with its intermediate folders; a new last folder gets `mode` when set. On
// failure the system's reason is logged, as the program cannot run without the folder.
[[nodiscard]] bool makeFolder(const QString &path, std::optional<mode_t> mode)
{
    if (QFileInfo(path).isDir())
        return true;
    const std::filesystem::path folder = QFile::encodeName(path).toStdString();
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    bool created = false;
    if (!error) {
        created = ::mkdir(folder.c_str(), mode.value_or(0777)) == 0;
        if (!created && errno != EEXIST)
            error = std::error_code(errno, std::generic_category());
    }
    // The process's file-creation mask must not narrow the permissions asked for; a folder that
    // another process made meanwhile keeps its own.
    if (created && mode && ::chmod(folder.c_str(), *mode) != 0)
        error = std::error_code(errno, std::generic_category());
    if (!error && !QFileInfo(path).isDir())
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        QVLog(QStringLiteral("%@"), QVFormat(QStringLiteral("Unable to create the folder %@:  %@"), path,
                                             QString::fromStdString(error.message())));
        return false;
    }
    return true;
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
    if (!makeFolder(QVMakerSupportDirectory(), 0700))
        return false;
    if (!makeFolder(QVMakerTemporaryItemsDirectory(), std::nullopt))
        return false;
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
