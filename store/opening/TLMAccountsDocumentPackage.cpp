// The package on disk and the private working database: making a package from the template, the
// working database's path, copy and recorded date, the deferred working path a peer sync leaves,
// the vacuum rule, the test for a database damaged beyond repair, and the last document's
// location.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVFileCoordinator.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVUserDefaults.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocumentPreferences.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "store/upgrade/TLMDataVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QVNSFileManagerAdditions;

namespace {

// How long a new package folder is waited for to become readable and writable before its creation
// counts as failed.
constexpr qint64 packageFolderAccessWaitMilliseconds = 5000;

void addError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

QString databasePathInPackage(const QString &packagePath)
{
    return QDir(packagePath).filePath(QStringLiteral("Accounts.db"));
}

QString &deferredWorkingPath()
{
    static QString path;
    return path;
}

QString &deferredActualPath()
{
    static QString path;
    return path;
}

void reportFolderCreationFailure(const QString &path, const QVError &error)
{
    QVLog(QStringLiteral("%@"), error.description());
    addError("unableToCreateDocument", QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                                                error.localizedDescription()));
    QVLog(QStringLiteral("Unable to create Accounts package folder."));
}

// Waits, a bounded time, for a new folder to become readable and writable.
bool waitForAccessToFolder(const QString &path)
{
    QElapsedTimer waited;
    waited.start();
    qint64 failedChecks = 0;
    bool accessible = false;
    while (!(accessible = isAccessibleFileAtPath(path)) &&
           waited.elapsed() < packageFolderAccessWaitMilliseconds) {
        ++failedChecks;
        QThread::msleep(10);
    }
    if (failedChecks > 0)
        QVLog(QStringLiteral("Waited %.2f (%lld) for permission to access %s."), waited.elapsed() / 1000.0,
              failedChecks, path);
    return accessible;
}

// Opens the package database for reading; -1, with the error added, when it cannot be read as a
// file.
int openDatabaseForReading(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st = {};
    const int code = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EISDIR;
    if (code == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    const QVError error = QVError::posixError(code, path);
    QVLog(QStringLiteral("%@"), error.description());
    addError("unableToReadDatabase", QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                                              error.localizedDescription()));
    return -1;
}

// Copies the whole file from one descriptor to the other in the kernel, by plain reads and writes
// where the file systems cannot; 0 or the error's code.
int copyDescriptor(int from, int to)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t(1) << 30, 0);
        if (copied == 0)
            return 0;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read == 0)
            return 0;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::write(to, buffer + written, std::size_t(read - written));
            if (step < 0 && errno != EINTR)
                return errno;
            written += std::max<ssize_t>(step, 0);
        }
    }
}

// The package database copied, synced, beside the working path: its path, or empty with the error
// set. The copy is the session's private one, its owner's alone from its first byte.
QString copyBesideWorkingDatabase(int source, const QString &workingPath, QVError *error)
{
    const QString temporary = QVFileManagerPrivate::siblingTemporaryPath(workingPath);
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = QVError::posixError(errno, workingPath);
        return {};
    }
    const int code = copyDescriptor(source, fd);
    bool done = code == 0;
    if (!done)
        *error = QVError::posixError(code, workingPath);
    done = done && QVFileManagerPrivate::syncDescriptor(fd, temporary, error);
    if (::close(fd) != 0 && done) {
        *error = QVError::posixError(errno, workingPath);
        done = false;
    }
    if (done)
        return temporary;
    ::unlink(name.constData());
    return {};
}

// Puts a copy of the package database at the working path. The copy is made beside that path and
// renamed there whole, so that a copy that fails half way never leaves a truncated database that
// the next open would take up as the working file; the working file is removed only once the copy
// is whole, and one that cannot be removed stays as it was.
bool replaceWorkingDatabase(const QString &workingPath, const QString &sourcePath, int source)
{
    QVError error;
    const QString copy = copyBesideWorkingDatabase(source, workingPath, &error);
    if (copy.isEmpty()) {
        QVLog(QStringLiteral("%@"), error.description());
        addError("unableToCopyFile", TLMDetailsForCopyItemAt(sourcePath, workingPath, error));
        return false;
    }
    const QByteArray name = QFile::encodeName(workingPath);
    struct stat st = {};
    if (::lstat(name.constData(), &st) == 0 && ::unlink(name.constData()) != 0) {
        error = QVError::posixError(errno, workingPath);
        QVLog(QStringLiteral("%@"), error.description());
        addError("unableToRemoveFile", TLMDetailsForItemAt(workingPath, error));
        ::unlink(QFile::encodeName(copy).constData());
        return false;
    }
    if (!QVFileManagerPrivate::platformMove(copy, workingPath, &error)) {
        QVLog(QStringLiteral("%@"), error.description());
        addError("unableToCopyFile", TLMDetailsForCopyItemAt(sourcePath, workingPath, error));
        ::unlink(QFile::encodeName(copy).constData());
        return false;
    }
    // Best effort: the copy is whole under its name.
    std::ignore = QVFileManagerPrivate::syncItem(QFileInfo(workingPath).absolutePath());
    return true;
}

} // namespace

bool TLMAccountsDocument::createAccountsPackageAtPath(const QString &path)
{
    const QFileInfo item(path);
    if (item.exists() && !item.isDir()) {
        QVLog(QStringLiteral(
            "Unable to create Accounts package folder because there's already a file with that "
            "name."));
        addError("folderIsAFile", QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("File"), path));
        return false;
    }
    if (!item.exists()) {
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
            reportFolderCreationFailure(path, QVError::posixError(errno, path));
            return false;
        }
        if (!waitForAccessToFolder(path)) {
            reportFolderCreationFailure(path, QVError::posixError(EACCES, path));
            return false;
        }
        std::ignore = setPackageBitForDocumentAtURL(QUrl::fromLocalFile(path)); // its result is not used
    }
    const QString databasePath = databasePathInPackage(path);
    if (QFile::exists(databasePath))
        return true;
    QString description;
    if (!TLMCopyTemplateDatabaseToPath(databasePath, &description)) {
        QVLog(QStringLiteral("%@"), description);
        addError("unableToCreateDocumentDatabase",
                 QVFormat(QStringLiteral("%@:  %@\n%@:  %@\n\n%@"), TLMLocalized("Source"),
                          TLMTemplateDatabasePath(), TLMLocalized("Destination"), databasePath, description));
        return false;
    }
    return true;
}

bool TLMAccountsDocument::setPackageBitForDocumentAtURL(const QUrl &)
{
    return true;
}

void TLMAccountsDocument::setDeferredWorkingDatabasePath(const QString &workingPath,
                                                         const QString &actualPath)
{
    deferredWorkingPath() = workingPath;
    deferredActualPath() = actualPath;
}

QString TLMAccountsDocument::deferredWorkingDatabasePath()
{
    return deferredWorkingPath();
}

QString TLMAccountsDocument::deferredActualDatabasePath()
{
    return deferredActualPath();
}

void TLMAccountsDocument::setWorkingDatabasePath(const QString &path)
{
    m_workingDatabasePath =
        path.isEmpty()
            ? QDir(QVTemporaryDirectory()).filePath(QStringLiteral("workingDatabase.") + QVCreateUUIDString())
            : path;
}

void TLMAccountsDocument::updateWorkingDatabaseModifiedDateBeforeUserInteraction()
{
    if (const std::optional<double> date = QVFileModificationDateAtPath(m_workingDatabasePath))
        m_workingDatabaseModifiedDateBeforeUserInteraction = *date;
    // What the save timer takes as saved, a later run takes as saved too, should this one end
    // before its next save. Best effort: without the record the copy is not recovered, and the
    // failure is logged.
    if (!fileURL().isEmpty())
        std::ignore = TLMRecordWorkingCopyMatchesPackage(
            m_workingDatabasePath, fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile(), m_documentID,
            !m_readingDocument);
}

bool TLMAccountsDocument::_copyActualDatabaseToWorkingDatabase()
{
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("%s"), "_copyActualDatabaseToWorkingDatabase");
    const bool coordinated = m_openingState == openingStateOpen;
    bool copied = false;
    const auto copy = [&](const QUrl &url) {
        if (url.isEmpty()) {
            if (coordinated)
                QVLog(QStringLiteral("No fileURL set for this document."));
            return;
        }
        const QString databasePath = databasePathInPackage(url.toLocalFile());
        if (m_workingDatabasePath.isEmpty() || !QFile::exists(databasePath))
            return;
        if (!closeDatabase())
            return;
        // Read in the kernel, never into this process's memory: a large document's copy costs
        // only what the file system spends on it.
        const int source = openDatabaseForReading(databasePath);
        if (source < 0)
            return;
        copied = replaceWorkingDatabase(m_workingDatabasePath, databasePath, source);
        ::close(source);
    };
    if (coordinated) {
        QString coordinationError;
        if (!QVFileCoordinator::coordinateReadingItemAtURL(fileURL(), copy, &coordinationError)) {
            QVLog(QStringLiteral("%@"), coordinationError);
            addError("unableToPerformCoordinatedFileOperation",
                     TLMDetailsForItemAt(fileURL().toLocalFile(),
                                         QVError(QVErrorDomain, EWOULDBLOCK, coordinationError)));
        }
    } else {
        copy(fileURL());
    }
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    return copied;
}

bool TLMAccountsDocument::vacuumDatabaseAtFilePath(const QString &path)
{
    sqlite3 *database = nullptr;
    if (QVsqlite3_open_v2_andAddError(path, &database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        sqlite3_close(database);
        return false;
    }
    sqlite3_stmt *statement = nullptr;
    bool result = false;
    if (QVsqlite3_prepare_v2_andAddError(database, "SELECT count() FROM creators", -1, &statement) ==
        SQLITE_OK) {
        const int stepped = QVsqlite3_step_andAddError(statement);
        const qint64 count = stepped == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        // The statement goes before the vacuum, which refuses to run while one is pending.
        QVsqlite3_finalize(statement);
        statement = nullptr;
        if (stepped == SQLITE_DONE) {
            result = true;
        } else if (stepped == SQLITE_ROW && count % 6 != 5) {
            result = true;
        } else if (stepped == SQLITE_ROW) {
            if (TLMLoggingLevel >= 2)
                QVLog(QStringLiteral("%s:  %s"), "vacuumDatabaseAtFilePath", path);
            result = QVsqlite3_exec_andAddError(database, "vacuum") == SQLITE_OK;
        }
    }
    QVsqlite3_finalize(statement);
    // Best effort: the answer is the vacuum's; a close that fails adds its own error.
    std::ignore = QVsqlite3_close_andAddError(database);
    return result;
}

bool TLMAccountsDocument::_databaseAtPathIsDamagedBeyondRepair(const QString &path)
{
    sqlite3 *database = nullptr;
    bool damaged = QVsqlite3_open_v2_foreign_andAddError(path, &database, SQLITE_OPEN_READONLY) != SQLITE_OK;
    for (const char *check : {"pragma integrity_check(general)", "SELECT * FROM general",
                              "pragma integrity_check(creators)", "SELECT * FROM creators"}) {
        damaged = damaged || QVsqlite3_exec_andAddError(database, check) != SQLITE_OK;
    }
    // Without its data version nothing tells which layout the file has: no repair or upgrade can
    // start from it.
    if (!damaged && !TLMReadStoredDataVersion(database)) {
        damaged = true;
        addError("unableToReadDatabase",
                 QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                          TLMLocalized("The document's general row has no data version.")));
    }
    // Two general rows give two answers to every setting and version: which one holds is a guess,
    // and an upgrade would stamp them all.
    if (!damaged) {
        if (const std::optional<qint64> rows = TLMReadGeneralRowCount(database); rows != 1) {
            damaged = true;
            addError("unableToReadDatabase",
                     QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                              QVFormat(TLMLocalized("The document holds %@ general rows instead of one."),
                                       QString::number(rows.value_or(0)))));
        }
    }
    // Best effort: a read-only connection changed nothing, and a failed close adds its own error.
    if (database)
        std::ignore = QVsqlite3_close_andAddError(database);
    return damaged;
}

void TLMAccountsDocument::updateLastAccountsFileBookmark()
{
    const QString path = fileURL().toLocalFile();
    if (TLMAccountsDocumentPreferences *preferences = TLMAccountsDocumentPreferences::sharedPreferences())
        preferences->setAccountsFileLocation(path);
    // This platform keeps no bookmarks: the path is what the next launch opens. Every save comes
    // here, and the user defaults are a file rewritten whole: they are written when the path changed.
    const QString key =
        QVTemporaryDirectoryManager::bundleIdentifier() + QStringLiteral("-lastAccountsFileLocation");
    if (QVUserDefaults::objectForKey(key) != QVariant(path))
        QVUserDefaults::setObject(key, path);
}
