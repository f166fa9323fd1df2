/*
 * Picks out stray copies by name alone and stamps them from file metadata, without opening any of
 * them.
 */
#include "store/TLMStrayCopies.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

bool TLMIsStrayCopyName(const QString &name)
{
    static const QString database = QStringLiteral("Accounts.db");
    if (!name.startsWith(QLatin1String("Accounts"), Qt::CaseInsensitive) ||
        name.compare(database, Qt::CaseInsensitive) == 0)
        return false;
    // Only the live database's companions are exempt: "Accounts.db-wal" is refused here, while
    // "Accounts 2.db-wal" passes and counts as stray.
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        if (name.compare(database + QLatin1String(companion), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

QStringList TLMStrayCopiesInPackage(const QString &packagePath)
{
    const QDir package(packagePath);
    QStringList paths;
    if (!package.exists())
        return paths;
    const QStringList names =
        package.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        if (TLMIsStrayCopyName(name))
            paths.append(package.filePath(name));
    }
    return paths;
}

std::optional<TLMStrayCopyStamp> TLMStrayCopyStampAtPath(const QString &path)
{
    struct stat st = {};
    // lstat describes a symbolic link itself, not its target, in keeping with the listing, which
    // leaves links out.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Seconds are widened before multiplying, so the product is 64-bit: 2 s and 5 ns give
    // 2000000005.
    return TLMStrayCopyStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
