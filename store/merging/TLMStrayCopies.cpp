/*
 * Finds the database copies left in a package, judges whether each can be merged, repairs damaged
 * ones and moves hopeless ones out beside the package. The opening lists and stamps the files
 * first, then tests and repairs scratch copies, so an original stays untouched until it is merged
 * or moved. The stamp is compared again before a merged original is removed.
 */
#include "store/merging/TLMStrayCopies.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Repair.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <sqlite3.h>

#include <sys/stat.h>

bool TLMIsStrayCopyName(const QString &name)
{
    static const QString database = QStringLiteral("Accounts.db");
    if (!name.startsWith(QLatin1String("Accounts"), Qt::CaseInsensitive) ||
        name.compare(database, Qt::CaseInsensitive) == 0)
        return false;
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
        // Only a regular file can be a copy a syncing service left: a link would merge, and then
        // remove, a file of somewhere else, and reading a pipe would wait for ever.
        struct stat st = {};
        const QString path = package.filePath(name);
        if (TLMIsStrayCopyName(name) && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
            S_ISREG(st.st_mode))
            paths.append(path);
    }
    return paths;
}

std::optional<TLMStrayCopyStamp> TLMStrayCopyStampAtPath(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Widened to 64 bits before the multiplication: 1700000000 s and 5 ns give
    // 1700000000000000005. Two writes within one second can thus still be told apart.
    return TLMStrayCopyStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool TLMStrayCopyIsSound(const QString &copy)
{
    sqlite3 *database = nullptr;
    bool readable = QVsqlite3_open_v2_foreign(copy, &database, SQLITE_OPEN_READONLY) == SQLITE_OK;
    if (readable) {
        TLMSQLiteStatement records;
        readable = records.prepare(database, "SELECT clientID,modifiedDate FROM modifications");
        // An empty table passes, as its first step already gives SQLITE_DONE; an error part way
        // through the rows does not.
        int result = SQLITE_ROW;
        while (readable && (result = records.step()) == SQLITE_ROW) {
        }
        readable = readable && result == SQLITE_DONE;
    }
    // A failed open can still leave a handle to release. The statement's block has ended by now,
    // because sqlite3_close refuses a connection with unfinalized statements.
    sqlite3_close(database);
    return readable && QVsqlite3_integrityCheckFile(copy, false);
}

bool TLMRepairStrayCopy(const QString &copy)
{
    const QStringList losable = {QStringLiteral("modifications"), QStringLiteral("synceddocuments"),
                                 QStringLiteral("accountpreferences")};
    const QVariantMap result =
        QVSQLite3RepairDatabase(copy, {{k_QVsqlite3_DatabaseRepair_OptionalTables, losable}});
    // The change records may have been lost in the repair, so they are not tested again; the
    // caller merges the copy without consulting them.
    return result.value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool() &&
           QVsqlite3_integrityCheckFile(copy, false);
}

QString TLMUnusedDatabasePathBesidePackage(const QString &packagePath, const QString &stem)
{
    // Without cleanPath, a trailing slash would make dir() the package itself instead of its
    // parent.
    const QDir folder = QFileInfo(QDir::cleanPath(packagePath)).dir();
    QString path = folder.filePath(stem + QStringLiteral(".db"));
    // A stem "Home" tries "Home.db", "Home 2.db", "Home 3.db" and so on. A journal without its
    // database also blocks a name, since SQLite could roll it back into the file placed there.
    for (int number = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral("-journal"));
         ++number)
        path = folder.filePath(QStringLiteral("%1 %2.db").arg(stem).arg(number));
    return path;
}

QString TLMKeepStrayCopyBesidePackage(const QString &path, const QString &packagePath, QVError *error)
{
    // "Accounts 2.db" from "Home.tlaccounts" becomes "Home (Accounts 2, not merged).db". The name
    // must be unused, because rename silently replaces an existing file.
    const QString kept = TLMUnusedDatabasePathBesidePackage(
        packagePath, QStringLiteral("%1 (%2, not merged)")
                         .arg(QFileInfo(QDir::cleanPath(packagePath)).completeBaseName(),
                              QFileInfo(path).completeBaseName()));
    // A rename within one volume; never a copy and delete, which could lose the copy half way.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0) {
        if (error)
            *error = QVError::posixError(errno, kept);
        return {};
    }
    QVLog(QStringLiteral("The stray copy %@ that couldn't be merged is kept as %@."), path, kept);
    return kept;
}
