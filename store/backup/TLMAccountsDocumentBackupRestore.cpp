// The restore of an automatic backup in place of a damaged document: the backups are tried newest
// first, each unpacked into a temporary folder of its own and its database checked, repaired and
// brought to the current data version as needed; the first usable one is offered, and once the
// user agrees its database replaces the working database and then the package's, each in one step.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVErrorEntry.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVBoundedDecompression.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Repair.h"
#include "store/upgrade/TLMDataVersion.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace QVNSFileManagerAdditions;

namespace {

void addError(const char *name, const QString &details = QString())
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

// What one backup was unpacked into; everything goes when the next backup is tried and at the end.
class Attempt
{
public:
    Attempt() = default;
    Attempt(const Attempt &) = delete;
    Attempt &operator=(const Attempt &) = delete;
    ~Attempt() { clear(); }

    void clear()
    {
        m_archive.reset();
        if (!m_folder.isEmpty())
            std::ignore =
                QVFileManagerPrivate::removeItem(m_folder); // best effort: the run's folder goes later
        m_folder.clear();
    }

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }
    void keepArchive(std::shared_ptr<QVFileManagerTemporaryFilePathArray> archive)
    {
        m_archive = std::move(archive);
    }

private:
    QString m_folder;
    std::shared_ptr<QVFileManagerTemporaryFilePathArray> m_archive;
};

// A copy of the backup in the attempt's folder under its own name; nullopt when it cannot be made.
std::optional<QString> copyIntoAttempt(const QString &backup, const Attempt &attempt)
{
    const QString copy = QDir(attempt.folder()).filePath(QFileInfo(backup).fileName());
    QVError error;
    if (!copyItemAtPath(backup, copy, false, &error)) {
        QVLog(QStringLiteral("Couldn't copy %@ to %@."), backup, copy);
        QVLog(QStringLiteral("%@"), error.description());
        return std::nullopt;
    }
    // The copy keeps the backup's date, which the user is asked about.
    QVFileManagerPrivate::copyBasicAttributes(backup, copy);
    return copy;
}

// A compressed file, decompressed by gzip, which reads the ".Z" format of the older backups.
std::optional<QString> decompress(const QString &backup, const Attempt &attempt)
{
    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzip.isEmpty()) {
        QVLog(QStringLiteral("Couldn't decompress %@ because /usr/bin/uncompress isn't available."), backup);
        return std::nullopt;
    }
    const std::optional<QString> copy = copyIntoAttempt(backup, attempt);
    if (!copy)
        return std::nullopt;
    const QString decompressed = copy->chopped(2);
    // A compressed file from outside may unpack to far more than it holds, or never end: it is held
    // to the zip reader's bounds.
    switch (QVDecompressFileWithGzip(gzip, *copy, decompressed)) {
    case QVDecompressionResult::decompressed:
        // The decompressed file keeps the backup's date, which the user is asked about.
        QVFileManagerPrivate::copyBasicAttributes(*copy, decompressed);
        std::ignore = QVFileManagerPrivate::removeItem(*copy); // best effort, as below
        return decompressed;
    case QVDecompressionResult::pastLimits:
        QVLog(QStringLiteral("Couldn't decompress %@ within the size and time an automatic backup may take."),
              *copy);
        break;
    case QVDecompressionResult::failed:
        break;
    }
    QVLog(QStringLiteral("Couldn't decompress %@."), *copy);
    std::ignore = QVFileManagerPrivate::removeItem(*copy); // best effort: the attempt's folder goes anyway
    return std::nullopt;
}

// A zip archive, extracted by the program's own reader, which writes nothing outside its folder:
// its package, or its folder when it holds a database without one.
std::optional<QString> unzip(const QString &backup, Attempt &attempt)
{
    QVError error;
    auto extracted = contentsOfFileArchiveAtPath(backup, true, &error);
    attempt.keepArchive(extracted);
    if (!error.isNull() || extracted->parentFolder().isEmpty()) {
        QVLog(QStringLiteral("Couldn't decompress %@."), backup);
        return std::nullopt;
    }
    for (const QString &path : extracted->filePaths()) {
        const QString name = QFileInfo(path).fileName();
        if (!name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".tlaccounts")))
            return path;
    }
    for (const QString &path : extracted->filePaths()) {
        if (QFileInfo(path).fileName().compare(QLatin1String("Accounts.db"), Qt::CaseInsensitive) == 0)
            return extracted->parentFolder();
    }
    return std::nullopt;
}

// The package or folder that the backup unpacks to; nullopt for one that cannot be restored.
std::optional<QString> unpack(const QString &backup, Attempt &attempt)
{
    if (backup.endsWith(QLatin1String(".tlaccounts")))
        return copyIntoAttempt(backup, attempt);
    if (backup.endsWith(QLatin1String(".Z")))
        return decompress(backup, attempt);
    if (backup.endsWith(QLatin1String(".zip")))
        return unzip(backup, attempt);
    // ".gz" among others: listed, never restored.
    return std::nullopt;
}

// The database of an unpacked backup: its "Accounts.db", in whatever letter case it was stored.
QString databaseInCandidate(const QString &candidate)
{
    for (const QString &name : contentsOfDirectoryAtPath(candidate, false, nullptr)) {
        if (name.compare(QLatin1String("Accounts.db"), Qt::CaseInsensitive) == 0)
            return QDir(candidate).filePath(name);
    }
    return QDir(candidate).filePath(QStringLiteral("Accounts.db"));
}

// The schema upgrade of a backup's database (a copy unpacked for the restore) to the current data
// version, without asking: the user has agreed to the restore.
bool upgradeBackupDatabase(const QString &database)
{
    return TLMAccountsDocument::upgrade(database, false);
}

// Whether the backup's database can take the document's place, at the current data version. A
// newer data version is refused like one that cannot be upgraded: this program would refuse the
// document it made.
bool isAtCurrentDataVersion(const QString &database)
{
    const std::optional<qint64> version = TLMReadStoredDataVersionAtPath(database);
    if (!version || *version > TLMCurrentDataVersion)
        return false;
    return *version == TLMCurrentDataVersion || upgradeBackupDatabase(database);
}

// Checks the database whole, repairs it when it fails, and brings it to the current data version.
bool isUsableDatabase(const QString &database)
{
    if (!QVsqlite3_integrityCheckFile(database, false)) {
        const QStringList optional = {QStringLiteral("accountpreferences"), QStringLiteral("modifications"),
                                      QStringLiteral("synceddocuments")};
        const QVariantMap repair =
            QVSQLite3RepairDatabase(database, {{k_QVsqlite3_DatabaseRepair_OptionalTables, optional}});
        if (!repair.value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool()) {
            QVLog(QStringLiteral("Couldn't repair %@."), database);
            return false;
        }
    }
    if (!isAtCurrentDataVersion(database)) {
        QVLog(QStringLiteral("Couldn't upgrade %@."), database);
        return false;
    }
    return true;
}

// Whether the database of an unpacked backup, and each journal beside it, is a regular file reached
// from the folder the backup was unpacked into through no link: the checks, the repair and the upgrade write into it,
// and the restore copies its bytes, so a link would have them write a file elsewhere (the
// document's own database among them) or put the link itself in the document's place.
bool isPlainDatabaseWithin(const QString &database, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const auto plainWithin = [&](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
               QFileInfo(path).canonicalFilePath() ==
                   QDir(canonicalFolder).filePath(QDir(folder).relativeFilePath(path));
    };
    if (canonicalFolder.isEmpty() || !plainWithin(database))
        return false;
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        const QString path = database + QLatin1String(companion);
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !plainWithin(path))
            return false;
    }
    return true;
}

// isUsableDatabase, whose failures are the backup's log lines and no error of the restore: what its
// checks and repair collected is dropped.
bool isUsableDatabaseQuietly(const QString &database)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const bool usable = isUsableDatabase(database);
    errors.endErrorScope(scope);
    if (scope && scope->errors)
        scope->errors->clear();
    return usable;
}

} // namespace

int32_t TLMAccountsDocument::restoreRecentAutomaticBackup()
{
    const QString documentPath = fileURL().toLocalFile();
    const QStringList backups = backupFilePaths();
    const QString cannotFind =
        QVFormat(TLMLocalized("%@ can't find a recent automatic backup of the document \"%@\" "
                              "that can be restored."),
                 TLMLocalized("Tallomir"), displayName());
    if (backups.isEmpty()) {
        QVShowOKAlert(cannotFind,
                      TLMLocalized("Try repairing the document or restoring your own backup instead."));
        QVLog(QStringLiteral("No suitable backups for the document \"%@\" could be found."), documentPath);
        return -1;
    }

    Attempt attempt;
    QString backupUsed, candidate;
    for (const QString &backup : backups) {
        QVLog(QStringLiteral("Attempting to restore %@ for the document \"%@\""), backup, documentPath);
        attempt.clear();
        const QString temporaryDirectory = QVTemporaryDirectory();
        const QString folder = QDir(temporaryDirectory).filePath(QVCreateUUIDString());
        if (temporaryDirectory.isEmpty() || !QDir().mkdir(folder)) {
            const int code = temporaryDirectory.isEmpty() ? ENOENT : errno;
            QVLog(QStringLiteral("Couldn't create a temporary folder at %@."), folder);
            QVLog(QStringLiteral("%@"), QVError::posixError(code, folder).description());
            addError("unableToRestoreAutomaticBackup");
            return 0;
        }
        attempt.setFolder(folder);
        const std::optional<QString> unpacked = unpack(backup, attempt);
        if (!unpacked || !QFileInfo(*unpacked).lastModified().isValid())
            continue;
        const QString database = databaseInCandidate(*unpacked);
        if (!isPlainDatabaseWithin(database, QFileInfo(*unpacked).absolutePath())) {
            QVLog(QStringLiteral("The database of %@ is no plain file of the backup."), backup);
            continue;
        }
        if (isUsableDatabaseQuietly(database)) {
            backupUsed = backup;
            candidate = *unpacked;
            break;
        }
    }
    if (candidate.isEmpty()) {
        QVLog(QStringLiteral("Unable to find a backup of the document \"%@\" that can be restored."),
              documentPath);
        QVShowOKAlert(cannotFind, TLMLocalized("Try repairing the document instead."));
        return -1;
    }

    const QString date = QVNSDateAdditions::descriptionWithFormat(QFileInfo(candidate).lastModified(),
                                                                  TLMShortDateFormatString());
    QVPrompt question;
    question.statement =
        QVFormat(TLMLocalized("A version of the document \"%@\" from %@ is the most recent backup "
                              "that can be restored.  Would you like to restore the backup from %@?"),
                 displayName(), date, date);
    question.message = TLMLocalized("This action can't be undone.");
    question.buttonTitles = {TLMLocalized("OK"), TLMLocalized("Cancel")};
    question.returnButton = 0;
    question.escapeButton = 1;
    if (QVPromptUser(question) != 0) {
        QVLog(QStringLiteral("The backup restore for the document \"%@\" has been canceled."), documentPath);
        return -1;
    }

    QVLog(QStringLiteral("Restoring \"%@\" in place of the document \"%@\"."), backupUsed, documentPath);
    const QString source = databaseInCandidate(candidate);
    bool restored = false;
    // Each database is replaced by a copy made beside it and renamed over it: a crash at any
    // moment leaves either the old database or the backup's, never a part of one.
    const auto replace = [&](const QUrl &package) {
        if (!closeDatabase())
            return;
        const QString packageDatabase = QDir(package.toLocalFile()).filePath(QStringLiteral("Accounts.db"));
        QVError error;
        QString failed;
        if (!copyItemAtPathIntoItemAtPath(source, m_workingDatabasePath, &error))
            failed = m_workingDatabasePath;
        else if (!copyItemAtPathIntoItemAtPath(source, packageDatabase, &error))
            failed = packageDatabase;
        if (!failed.isEmpty()) {
            QVLog(
                QStringLiteral("The backup restore for the document \"%@\" failed because a file couldn't be "
                               "copied."),
                documentPath);
            QVLog(QStringLiteral("%@"), error.description());
            addError("unableToCopyFile", TLMDetailsForCopyItemAt(source, failed, error));
            return;
        }
        recordPackageDatabaseWritten(packageDatabase);
        restored = true;
    };
    // While the document opens, the open's coordinated write covers the package.
    if (m_openingState == openingStateOpen)
        TLMWritePackageWithCoordination(fileURL(), "restoreRecentAutomaticBackup", replace);
    else
        replace(fileURL());
    if (!restored) {
        addError("unableToRestoreAutomaticBackup");
        return 0;
    }
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    QVLog(QStringLiteral("The backup \"%@\" has been restored in place of the document \"%@\"."), backupUsed,
          documentPath);
    return 1;
}
