// The background merge up to its result: the preparation on the main thread (temporary copies of
// both databases, the working file's date moved back, a new generation), the thread the merge runs
// on, and the run itself, which folds the package's conflict versions, its stray copies and its
// database into the working copy through the merge engine. Whatever happens, the run only ever
// writes temporary copies; the completion decides what reaches the document.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVFileVersions.h"
#include "store/upgrade/TLMDataVersion.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/merging/TLMMergeDescription.h"
#include "store/merging/TLMStrayCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace TLMMergeDescription;

namespace {

// How far the preparation moves the working file's date back: any write after it gives the file
// a date that differs from the one recorded, even within the file system's clock tick.
constexpr double workingDateShiftSeconds = 42;

QVErrorController &errorController()
{
    return QVErrorController::errorControllerForCurrentThread();
}

QString temporaryPath(const QString &extension = QString())
{
    const QString name =
        QVCreateUUIDString() + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    return QDir(QVTemporaryDirectory()).filePath(name);
}

void removeTemporaryItem(const QString &path)
{
    if (!path.isEmpty())
        std::ignore = QVFileManagerPrivate::removeItem(path); // best effort: it goes with the run's folder
}

// A plain copy to a temporary path that does not exist yet.
bool copyToTemporaryPath(const QString &source, const QString &destination, QVError *error)
{
    return QVNSFileManagerAdditions::copyItemAtPathAtomically(source, destination, false, error);
}

// Readable by everyone and writable by its owner, whatever the original allowed.
void makeReadable(const QString &path)
{
    std::ignore = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

bool writtenByNewerVersion(const QString &path)
{
    return TLMReadDataVersionAtPath(path) > TLMCurrentDataVersion;
}

} // namespace

std::optional<QVariantMap> TLMAccountsDocument::_preSyncActualDatabaseWithWorkingDatabase()
{
    if (TLMLoggingLevel >= 1)
        TLMLogOperationBegan("_preSyncActualDatabaseWithWorkingDatabase");
    QVErrorController &controller = errorController();
    const QVErrorEntryRef scope = controller.beginInvisibleErrorScope();
    std::ignore = controller.beginErrorScope(QStringLiteral("presyncingAccountsDocument"));

    QVariantMap description;
    const QString package = fileURL().toLocalFile();
    const QString actualPath = QDir(package).filePath(QStringLiteral("Accounts.db"));
    const auto abandon = [&]() -> std::optional<QVariantMap> {
        removeTemporaryItem(description.value(actualDatabaseTempFilePath).toString());
        removeTemporaryItem(description.value(workingDatabaseTempFilePath).toString());
        controller.endErrorScope(scope);
        return std::nullopt;
    };
    const auto abandonAfterCopy = [&](const QString &source, const QString &destination,
                                      const QVError &copyError) {
        QVLog(QStringLiteral("%@"), copyError.description());
        controller.addErrorNamed(QStringLiteral("unableToCopyFile"),
                                 TLMDetailsForCopyItemAt(source, destination, copyError));
        return abandon();
    };
    const auto abandonWithoutAttributes = [&](const QString &shown, const QString &path,
                                              const QString &debugLine) {
        QVLog(debugLine, shown);
        QVNSFileManagerAdditions::logDebugInfoForFileAtPath(path);
        controller.addErrorNamed(QStringLiteral("unableToGetFileAttributes"), TLMDetailsForItemAt(shown));
        return abandon();
    };

    if (!closeDatabase())
        return abandon();

    const QString actualCopy = temporaryPath();
    QVError copyError;
    if (!copyToTemporaryPath(actualPath, actualCopy, &copyError))
        return abandonAfterCopy(actualPath, actualCopy, copyError);
    description.insert(actualDatabaseTempFilePath, actualCopy);
    const std::optional<double> actualDate = QVFileModificationDateAtPath(actualPath);
    if (!actualDate)
        return abandonWithoutAttributes(package, actualPath, QStringLiteral("DEBUG:  Document:  %@\n"));
    description.insert(actualDatabaseFileModificationDate, *actualDate);

    if (!closeDatabase())
        return abandon();
    const QString workingCopy = temporaryPath();
    if (!copyToTemporaryPath(m_workingDatabasePath, workingCopy, &copyError))
        return abandonAfterCopy(m_workingDatabasePath, workingCopy, copyError);
    description.insert(workingDatabaseTempFilePath, workingCopy);

    const std::optional<double> workingDate = QVFileModificationDateAtPath(m_workingDatabasePath);
    std::optional<double> movedDate;
    if (workingDate &&
        QVSetFileModificationDateAtPath(m_workingDatabasePath, *workingDate - workingDateShiftSeconds))
        movedDate = QVFileModificationDateAtPath(m_workingDatabasePath);
    if (!movedDate)
        return abandonWithoutAttributes(m_workingDatabasePath, m_workingDatabasePath,
                                        QStringLiteral("DEBUG:  File:  %@\n"));
    description.insert(workingDatabaseFileModificationDate, *movedDate);

    description.insert(packagePath, package);
    description.insert(saveOrSyncIDKey, qint32(nextSaveOrSyncID()));
    controller.endErrorScope(scope);
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("finished %s"), "_preSyncActualDatabaseWithWorkingDatabase");
    return description;
}

void TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseInBackground(const QVariantMap &description)
{
    m_backgroundMerges.start([this, description] {
        const QVariantMap outcome = _syncActualDatabaseWithWorkingDatabase(description);
        m_backgroundMerges.post(
            [this, outcome] { _syncActualDatabaseWithWorkingDatabaseCompletedInBackground(outcome); });
    });
}

QVariantMap TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabase(QVariantMap description)
{
    if (TLMLoggingLevel >= 1)
        TLMLogOperationBegan("_syncActualDatabaseWithWorkingDatabase:");
    // The run's errors gather in a scope of their own, which travels to the main thread whole.
    QVErrorController &controller = errorController();
    const QVErrorEntryRef scope = controller.beginInvisibleErrorScope();

    const QString merged = description.value(workingDatabaseTempFilePath).toString();
    const QString actualCopy = description.value(actualDatabaseTempFilePath).toString();
    const QString package = description.value(packagePath).toString();
    const QVariant generation = description.value(saveOrSyncIDKey);
    const qint64 generationValue = generation.isValid() ? generation.toInt() : -1;
    QVariantList folded;
    bool reopen = false;

    const auto fail = [&](ErrorCode code) {
        description.insert(TLMMergeDescription::error, int(code));
        description.insert(conflictVersions, folded);
        controller.endErrorScope(scope);
        return description;
    };
    const auto failToCopy = [&](const QString &source, const QString &destination, const QVError &copyError) {
        QVLog(QStringLiteral("%@"), copyError.description());
        description.insert(errorDescription, copyError.localizedDescription());
        description.insert(errorSourceFilePath, source);
        description.insert(errorDestinationFilePath, destination);
        return fail(copyFailed);
    };
    // Merges `other` into the working copy when it holds anything the copy lacks; false when the
    // engine failed or gave up, with its errors in the description.
    const auto mergeIfNecessary = [&](const QString &other, bool unreadableRecords = false) {
        const int necessity = _syncIsNecessaryBetweenDatabaseAtPath(merged, other) |
                              (unreadableRecords ? TLMSyncNecessaryForOtherChanges : 0);
        if (necessity == 0)
            return true;
        const auto &merge = databaseMerger().mergeDatabaseAtPath;
        if (!merge)
            controller.addErrorNamed(QStringLiteral("unableToMergeDatabases"));
        else if (merge(merged, other, generationValue, [this](qint64 id) {
                     return saveOrSyncShouldContinue(id);
                 }) == TLMAccountsDocumentMergeResult::merged) {
            reopen = reopen || (necessity & TLMSyncNecessaryForOtherChanges);
            return true;
        }
        description.insert(TLMMergeDescription::errors, QVariant::fromValue(QVErrorEntryList{scope}));
        return false;
    };

    if (writtenByNewerVersion(actualCopy)) {
        description.insert(errorFilePath, actualCopy);
        return fail(packageDatabaseFromNewerVersion);
    }

    const QList<QVFileVersion> versions =
        QVUnresolvedConflictVersionsOfItemAtURL(QUrl::fromLocalFile(package));
    QVLog(QStringLiteral("%lld NSFileVersion conflict versions"), qint64(versions.size()));
    for (const QVFileVersion &version : versions) {
        const QString versionPath = temporaryPath(QStringLiteral("tlaccounts"));
        const QString versionDatabase = QDir(versionPath).filePath(QStringLiteral("Accounts.db"));
        QString written;
        if (!QVWriteFileVersionToURL(version, QUrl::fromLocalFile(versionPath), &written)) {
            QVLog(QStringLiteral("%@"), written);
            description.insert(errorDescription, written);
            description.insert(errorSourceFilePath,
                               QDir(version.url.toLocalFile()).filePath(QStringLiteral("Accounts.db")));
            description.insert(errorDestinationFilePath, versionPath);
            removeTemporaryItem(versionPath);
            return fail(copyFailed);
        }
        makeReadable(versionDatabase);
        const bool newer = writtenByNewerVersion(versionDatabase);
        const bool mergedVersion = !newer && mergeIfNecessary(versionDatabase);
        removeTemporaryItem(versionPath);
        if (newer) {
            description.insert(errorFilePath,
                               QDir(version.url.toLocalFile()).filePath(QStringLiteral("Accounts.db")));
            return fail(packageDatabaseFromNewerVersion);
        }
        if (!mergedVersion)
            return fail(mergeFailed);
        folded.append(QVariantMap{{conflictVersionURL, version.url}});
    }

    qint64 strayCopies = 0;
    for (const QString &path : TLMStrayCopiesInPackage(package)) {
        // One gone since the listing (its service took it back) has nothing to give.
        const std::optional<TLMStrayCopyStamp> stamp = TLMStrayCopyStampAtPath(path);
        if (!stamp)
            continue;
        const QString copy = temporaryPath();
        QVError copyError;
        if (!copyToTemporaryPath(path, copy, &copyError))
            return failToCopy(path, copy, copyError);
        makeReadable(copy);
        const bool newer = writtenByNewerVersion(copy);
        // Records that cannot be read tell nothing of what the copy holds: the merge decides, and
        // refuses a damaged copy with its errors, so that it stays for the next open to repair.
        const bool mergedCopy = !newer && mergeIfNecessary(copy, !TLMStrayCopyIsSound(copy));
        removeTemporaryItem(copy);
        if (newer) {
            description.insert(errorFilePath, path);
            return fail(strayCopyFromNewerVersion);
        }
        if (!mergedCopy)
            return fail(mergeFailed);
        folded.append(QVariantMap{{strayCopyName, QFileInfo(path).fileName()},
                                  {strayCopySize, stamp->size},
                                  {strayCopyModified, stamp->modifiedNanoseconds}});
        ++strayCopies;
    }
    QVLog(QStringLiteral("%lld cloud storage conflict versions"), strayCopies);
    description.insert(conflictVersions, folded);

    if (!mergeIfNecessary(actualCopy))
        return fail(mergeFailed);
    description.insert(reopenDocument, reopen);
    controller.endErrorScope(scope);
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("finished %s"), "_syncActualDatabaseWithWorkingDatabase:");
    return description;
}
