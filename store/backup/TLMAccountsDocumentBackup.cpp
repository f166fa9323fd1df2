// Automatic backups of the package, made by the open: a zip archive of the package in the
// document's own folder of the backups folder, before the first use by another program version and
// otherwise once every backup interval. Making a backup never bothers the user: a failure is a log
// line and the document opens as usual.
//
// A backup is put together in a hidden work folder beside the backups (the package's copy, then its
// archive) and takes its name only once it is complete and on disk, so that a failed or killed
// backup never leaves something under a backup's name that a restore would take for the newest.
// The open copies the package there as the user will go on with it; a document that gets a window
// has the copy compressed on the backups' worker once the window shows, so that neither the window
// nor a save or a close waits for it.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVErrorEntry.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "foundation/identifiers/QVKitNames.h"
#include "platform/QVFileCoordinator.h"
#include "store/backup/TLMBackupArchiver.h"
#include "store/backup/TLMDocumentBackupFolder.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "store/document/TLMAccountsDocumentPreferences.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace QVNSFileManagerAdditions;

namespace {

constexpr int defaultBackupInterval = 7;
// Work folders of backups: hidden, so that no listing of backups ever sees one. A work folder
// older than a day belongs to a backup that was killed or failed without cleaning up.
const QString workFolderPrefix = QStringLiteral(".backup-");
constexpr qint64 abandonedWorkFolderSeconds = 24 * 60 * 60;

int backupInterval()
{
    const TLMAccountsDocumentPreferences *preferences = TLMAccountsDocumentPreferences::sharedPreferences();
    return preferences ? preferences->backupInterval() : defaultBackupInterval;
}

// When the item was made: its birth time where the file system keeps one, else its modification
// time; none when neither can be read.
std::optional<QDateTime> creationDate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (const QDateTime born = info.birthTime(); born.isValid())
        return born;
    if (const QDateTime modified = info.lastModified(); modified.isValid())
        return modified;
    return std::nullopt;
}

// The latest creation date of the entries; an entry replaces the newest only when strictly later.
std::optional<QDateTime> newestCreationDate(const QString &folder, const QStringList &entries)
{
    std::optional<QDateTime> newest;
    for (const QString &entry : entries) {
        const std::optional<QDateTime> created = creationDate(QDir(folder).filePath(entry));
        if (created && (!newest || *created > *newest))
            newest = created;
    }
    return newest;
}

// `name`, or "<name>_<n>" with the first n from 1 up that no entry's name holds.
QString uniqueBackupName(const QString &name, const QStringList &entries)
{
    QString candidate = name;
    for (int number = 1; std::any_of(entries.cbegin(), entries.cend(),
                                     [&](const QString &e) { return e.contains(candidate); });
         ++number)
        candidate = QVFormat(QStringLiteral("%@_%i"), name, number);
    return candidate;
}

void removeAbandonedWorkFolders(const QString &folder)
{
    const QDateTime now = QVCurrentDate();
    for (const QString &name : contentsOfDirectoryAtPath(folder, false, nullptr)) {
        const QString path = QDir(folder).filePath(name);
        const QDateTime modified = QFileInfo(path).lastModified();
        if (name.startsWith(workFolderPrefix) && modified.isValid() &&
            modified.secsTo(now) > abandonedWorkFolderSeconds)
            std::ignore = QVFileManagerPrivate::removeItem(path); // best effort: it is hidden either way
    }
}

// The document's backup folder: an earlier one found by the identity takes the document's current
// name, and a missing one is made. Empty when there is none to back up into.
QString documentBackupFolder(const QString &baseName, const QString &identity)
{
    const QString backups = TLMBackupsFolder();
    const QString folder = QDir(backups).filePath(QVFormat(QStringLiteral("%@ (%@)"), baseName, identity));
    const QString old = TLMDocumentBackupFolderInFolder(backups, identity);
    // Best effort: a failure (the names are the same, or something is in the way) keeps the old name.
    if (!old.isEmpty() && old != folder)
        std::ignore = QVFileManagerPrivate::platformMove(old, folder, nullptr);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkpath(folder)) {
            QVLog(QStringLiteral("Unable to create automatic backup."));
            return QString();
        }
    } else if (!info.isDir()) {
        QVLog(
            QStringLiteral("%@ exists, but it's a file.  Please move the file to allow Tallomir to create a "
                           "folder to backup your data."),
            folder);
        return QString();
    }
    return folder;
}

// Copies the package into `packageCopy` with the working database, when there is one, in place of
// the package's. The open backs up the document as it will be used: a repair has already replaced
// the working database while the package holds the damaged file until the open ends. The package's
// database is left out of the copy rather than copied and replaced, and only the package's own
// bytes go in: a link or a pipe in it would make a backup that no restore takes, or no backup at
// all. The backup is synced whole before it takes its name.
[[nodiscard]] bool copyPackageWithWorkingDatabase(const QString &package, const QString &workingDatabase,
                                                  const QString &packageCopy, QVError *error)
{
    const QString databaseName = QStringLiteral("Accounts.db");
    if (workingDatabase.isEmpty() || !QFileInfo(workingDatabase).isFile())
        return copyPlainItemsAtPath(package, packageCopy, error);
    return copyPlainItemsAtPath(package, packageCopy, {databaseName}, error) &&
           QVFileManagerPrivate::platformCopy(workingDatabase, QDir(packageCopy).filePath(databaseName),
                                              error);
}

} // namespace

void TLMAccountsDocument::backup(const QString &databaseAppVersion)
{
    if (const std::optional<TLMBackupArchiveJob> job = copyPackageForBackup(databaseAppVersion))
        TLMBackupArchiver::archive(*job);
}

void TLMAccountsDocument::backupAfterWindowShows(const QString &databaseAppVersion)
{
    // With no window to wait for (a tool, a test), the backup is whole once the open ends.
    if (!hasWindowControllerFactory()) {
        backup(databaseAppVersion);
        return;
    }
    startPendingBackup();
    m_pendingBackup = copyPackageForBackup(databaseAppVersion);
    // A document read again in place has its window already.
    if (m_pendingBackup && windowController())
        m_backgroundMerges.post([this] { startPendingBackup(); });
}

void TLMAccountsDocument::startPendingBackup()
{
    if (!m_pendingBackup)
        return;
    TLMBackupArchiver::start(std::move(*m_pendingBackup));
    m_pendingBackup.reset();
}

std::optional<TLMBackupArchiveJob>
TLMAccountsDocument::copyPackageForBackup(const QString &databaseAppVersion)
{
    // A backup still being compressed has no name yet: whether one is due, and under which name,
    // is decided once it has.
    TLMBackupArchiver::waitUntilIdle();
    TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication();
    if (!application || !application->constructNecessaryFileStructure())
        return std::nullopt;
    const QString identity = TLMBackupIdentity(m_documentID);
    if (identity.isEmpty()) {
        QVLog(QStringLiteral("Unable to create automatic backup."));
        return std::nullopt;
    }
    const QString baseName = QFileInfo(fileURL().toLocalFile()).completeBaseName();
    const QString folder = documentBackupFolder(baseName, identity);
    if (folder.isEmpty())
        return std::nullopt;
    removeAbandonedWorkFolders(folder);

    const QStringList entries = visibleContentsOfDirectoryAtPath(folder, false, nullptr);
    const QDateTime now = QVCurrentDate();
    const QString version = QStringLiteral(TALLOMIR_VERSION);
    const QString format = databaseAppVersion == version ? QStringLiteral("%@_%i_%i_%i_%@")
                                                         : QStringLiteral("%@_%i_%i_%i_Before_%@");
    if (databaseAppVersion == version) {
        if (const std::optional<QDateTime> newest = newestCreationDate(folder, entries)) {
            int32_t days = 0;
            QVNSDateAdditions::years(now, nullptr, nullptr, &days, nullptr, nullptr, nullptr, *newest);
            if (days < backupInterval())
                return std::nullopt;
        }
    }
    const QString name = uniqueBackupName(QVFormat(format, baseName, QVNSDateAdditions::monthOfYear(now),
                                                   QVNSDateAdditions::dayOfMonth(now),
                                                   QVNSDateAdditions::yearOfCommonEra(now), version),
                                          entries);
    const QString packageName = name + QStringLiteral(".tlaccounts");

    const QString work = QDir(folder).filePath(workFolderPrefix + QVCreateUUIDString());
    if (!QDir().mkdir(work)) {
        QVLog(QStringLiteral("Unable to create automatic backup."));
        return std::nullopt;
    }
    const QString copy = QDir(work).filePath(packageName);
    bool copied = false;
    const auto copyPackage = [&](const QUrl &package) {
        QVError error;
        copied = copyPackageWithWorkingDatabase(package.toLocalFile(), m_workingDatabasePath, copy, &error);
        if (!copied) {
            QVLog(QStringLiteral("Unable to create automatic backup."));
            QVLog(QStringLiteral("%@"), error.description());
        }
    };
    // While the document opens, the open's coordinated write covers the package.
    if (m_openingState == openingStateOpen) {
        QString coordinationError;
        if (!QVFileCoordinator::coordinateReadingItemAtURL(fileURL(), copyPackage, &coordinationError))
            QVLog(QStringLiteral("%@"), coordinationError);
    } else {
        copyPackage(fileURL());
    }

    if (!copied) {
        std::ignore = QVFileManagerPrivate::removeItem(work); // best effort: a leftover stays hidden
        return std::nullopt;
    }
    return TLMBackupArchiveJob{folder, work, copy};
}

QStringList TLMAccountsDocument::backupFilePaths()
{
    const QString database = QDir(fileURL().toLocalFile()).filePath(QStringLiteral("Accounts.db"));
    // The backups are looked for when the database is damaged: what its read of the identity
    // collects says nothing the damage has not said already, and is dropped.
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const QString documentID = loadDocumentIDFromDatabaseAtPath(database);
    errors.endErrorScope(scope);
    if (scope && scope->errors)
        scope->errors->clear();
    QString folder = TLMDocumentBackupFolderInFolder(TLMBackupsFolder(), TLMBackupIdentity(documentID));
    // A database too damaged to give its identity still has the backups made under its name.
    if (folder.isEmpty())
        folder = TLMDocumentBackupFolderNamedFor(TLMBackupsFolder(),
                                                 QFileInfo(fileURL().toLocalFile()).completeBaseName());
    if (folder.isEmpty())
        return {};
    struct Backup
    {
        QString path;
        QDateTime modified;
    };
    QList<Backup> backups;
    for (const QString &path : visibleContentsOfDirectoryAtPath(folder, true, nullptr)) {
        // A package is the plain copy of a backup whose compression failed.
        for (const char *ending : {".zip", ".gz", ".Z", ".tlaccounts"}) {
            if (path.endsWith(QLatin1String(ending))) {
                backups.append({path, QFileInfo(path).lastModified()});
                break;
            }
        }
    }
    // Newest first; those whose date cannot be read go last, in listing order.
    std::stable_sort(backups.begin(), backups.end(), [](const Backup &a, const Backup &b) {
        if (!a.modified.isValid() || !b.modified.isValid())
            return a.modified.isValid() && !b.modified.isValid();
        return a.modified > b.modified;
    });
    QStringList paths;
    for (const Backup &backup : std::as_const(backups))
        paths.append(backup.path);
    return paths;
}
