// Opening a package: the refusals (in the Trash, not writable, damaged beyond repair, written by a
// newer version), the private working copy, the damage test, the removal of any trigger or view
// from the working copy before anything writes to it, the upgrade, this session's creator,
// the merges of conflict versions, stray copies and the working copies that ended runs left unsaved
// into the document, the copy back into the package when anything changed, and the load of the
// records. Saving is held off throughout.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVFileVersions.h"
#include "platform/QVUserDefaults.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Repair.h"
#include "store/backup/TLMTrash.h"
#include "store/document/TLMAccountsDocumentPreferences.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/merging/TLMStrayCopies.h"
#include "store/opening/TLMLeftOverWorkingCopies.h"
#include "store/opening/TLMPackageCheckAhead.h"
#include "store/opening/TLMTriggersAndViews.h"
#include "store/upgrade/TLMDataVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>
#include <future>

#include <unistd.h>

using namespace QVNSFileManagerAdditions;

namespace {

void addError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

bool &repairsWhenOpening()
{
    static bool repairs = false;
    return repairs;
}

TLMAccountsDocumentDatabaseMerger &installedMerger()
{
    static TLMAccountsDocumentDatabaseMerger merger;
    return merger;
}

// How an open ends: loaded; refused quietly, the user having been told everything; or failed,
// with the collected errors shown. A cancelled ending also gives the user-cancelled status.
enum class Ending { opened, quietly, shown };
struct Outcome
{
    Ending ending;
    bool cancelled = false;
};

constexpr Outcome opened{Ending::opened};
constexpr Outcome failedAndShown{Ending::shown};
constexpr Outcome refusedQuietly{Ending::quietly};
constexpr Outcome cancelledQuietly{Ending::quietly, true};

// A new path in this run's temporary folder.
QString temporaryPath(const QString &extension = QString())
{
    const QString name =
        QVCreateUUIDString() + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    return QDir(QVTemporaryDirectory()).filePath(name);
}

// A scratch copy made for a merge, removed when the merge is done with it.
void removeScratchCopy(const QString &path)
{
    // Best effort: a leftover goes with the run's temporary folder.
    std::ignore = QVFileManagerPrivate::removeItem(path);
}

QString displayNameOfPackage(const QString &packagePath)
{
    return QFileInfo(packagePath).completeBaseName();
}

// The steps of one open, on the document and its package.
class Opening
{
public:
    Opening(TLMAccountsDocument &document, const QString &packagePath)
        : m_document(document), m_packagePath(packagePath),
          m_databasePath(QDir(packagePath).filePath(QStringLiteral("Accounts.db")))
    {
    }

    Outcome run()
    {
        if (TLMPathIsInTrash(m_packagePath)) {
            QVShowOKAlert(
                QVFormat(TLMLocalized("The document \"%@\" can't be opened because it's in the Trash."),
                         displayNameOfPackage(m_packagePath)),
                TLMLocalized("To use the document, first drag it out of the Trash and put it somewhere "
                             "safe, like your Documents folder."));
            return cancelledQuietly;
        }
        takeDeferredWorkingDatabase();
        if (isDirectoryAtPath(m_packagePath)) {
            for (const auto step :
                 {&Opening::checkPackage, &Opening::makeWorkingDatabase, &Opening::checkDamage,
                  &Opening::removeTriggersAndViews, &Opening::checkDataVersion, &Opening::addCreator,
                  &Opening::mergeConflictVersions, &Opening::mergePackageDatabase, &Opening::mergeStrayCopies,
                  &Opening::recoverLeftOverWorkingCopies}) {
                if (const std::optional<Outcome> ending = (this->*step)())
                    return *ending;
            }
        }
        // After a repair this replaces the package's damaged database, as the user agreed. The
        // whole open runs under the package's coordinated write, which the document controller
        // holds.
        if (m_changed && !m_document._copyWorkingDatabaseToActualDatabaseWithCoordination(true))
            return failedAndShown;
        removeMergedStrayCopies();
        for (const QVFileVersion &version : m_conflictVersions)
            QVMarkFileVersionResolved(version);
        reportLeftOverWorkingCopies();
        reportUnmergedStrayCopies();
        return load();
    }

private:
    using Step = std::optional<Outcome>;

    void takeDeferredWorkingDatabase()
    {
        const QString deferredWorking = TLMAccountsDocument::deferredWorkingDatabasePath();
        const QString deferredActual = TLMAccountsDocument::deferredActualDatabasePath();
        if (deferredWorking.isEmpty() || deferredActual.isEmpty() ||
            QDir::cleanPath(deferredActual) != QDir::cleanPath(m_databasePath))
            return;
        m_document.setWorkingDatabasePath(deferredWorking);
        TLMAccountsDocument::setDeferredWorkingDatabasePath(QString(), QString());
    }

    Step checkPackage()
    {
        if (!isAccessibleFileAtPath(m_packagePath, W_OK)) {
            addError("fileIsNotWritable", TLMDetailsForItemAt(m_packagePath));
            return failedAndShown;
        }
        if (!QFileInfo::exists(m_databasePath)) {
            addError("fileDoesNotExist", TLMDetailsForItemAt(m_databasePath, QVError::posixError(ENOENT)));
            return failedAndShown;
        }
        if (!isAccessibleFileAtPath(m_databasePath, W_OK)) {
            addError("fileIsNotWritable", TLMDetailsForItemAt(m_databasePath));
            return failedAndShown;
        }
        return std::nullopt;
    }

    Step makeWorkingDatabase()
    {
        startPackageCheck();
        if (!QFileInfo::exists(m_document.workingDatabasePath()) &&
            !m_document._copyActualDatabaseToWorkingDatabase())
            return failedAndShown;
        if (TLMAccountsDocument::repairsWorkingDatabaseWhenOpening() && m_document.closeDatabase()) {
            const QStringList optional = {QStringLiteral("accountpreferences"),
                                          QStringLiteral("modifications"), QStringLiteral("synceddocuments")};
            // Its result is not used: the damage tests below judge the package's database itself.
            std::ignore = QVSQLite3RepairDatabase(m_document.workingDatabasePath(),
                                                  {{k_QVsqlite3_DatabaseRepair_OptionalTables, optional}});
        }
        m_document.updateLastAccountsFileBookmark();
        // Best effort: a connection that will not close has its error in the scope, and the next
        // use of the database reopens or reports it.
        std::ignore = m_document.closeDatabase();
        return std::nullopt;
    }

    // Goes on only once the newest automatic backup that can be used has taken the damaged
    // database's place, which the alert offers whenever the document has a backup.
    Step refuseAsDamagedBeyondRepair()
    {
        QVLog(QStringLiteral("The database in the document \"%@\" is damaged beyond repair."), m_packagePath);
        const QString statement =
            QVFormat(TLMLocalized("The document \"%@\" is damaged and can't be repaired."),
                     displayNameOfPackage(m_packagePath));
        if (m_document.backupFilePaths().isEmpty()) {
            QVShowOKAlert(statement,
                          TLMLocalized("Please send the errors in the next window to Quorvex Software to get "
                                       "help restoring a backup as soon as possible."));
            return failedAndShown;
        }
        QVPrompt prompt;
        prompt.statement = statement;
        prompt.message =
            TLMLocalized("Click the Restore Backup... button to restore a recent automatic backup, "
                         "or click the OK button to close the document and send the errors in the "
                         "next window to Quorvex Software to get help.");
        prompt.buttonTitles = {TLMLocalized("OK"), TLMLocalized("Restore Backup...")};
        prompt.returnButton = 0;
        prompt.iconName = QStringLiteral("alert_icon");
        if (QVPromptUser(prompt) != 1)
            return failedAndShown;
        switch (m_document.restoreRecentAutomaticBackup()) {
        case 1:
            return std::nullopt;
        case -1:
            return cancelledQuietly;
        default:
            return failedAndShown;
        }
    }

    // The full check of the package's database reads all of the file, as the working copy does: it
    // runs on a thread of its own while the copy is made, and the damage step waits for its answer.
    // One begun earlier, when the program learnt which document it would open, serves when the file
    // is unchanged since. A check that cannot have a thread runs at the damage step instead.
    void startPackageCheck()
    {
        m_packageCheck = TLMPackageCheckAhead::take(m_databasePath);
        if (m_packageCheck.valid())
            return;
        TLMPackageCheckAhead::start(m_packagePath);
        m_packageCheck = TLMPackageCheckAhead::take(m_databasePath);
    }

    Step checkDamage()
    {
        // Answered before anything here can replace the file, as a restored backup does.
        const bool checkedSound = m_packageCheck.valid() && m_packageCheck.get();
        if (TLMAccountsDocument::_databaseAtPathIsDamagedBeyondRepair(m_databasePath))
            return refuseAsDamagedBeyondRepair();
        // The thread's check adds no errors to this thread's scope: a file it found damaged is
        // checked again here for them.
        if (checkedSound || QVsqlite3_integrityCheckFile_andAddError(m_databasePath, false))
            return std::nullopt;
        QVLog(QStringLiteral("The database in the document \"%@\" is damaged but might be repairable."),
              m_packagePath);
        switch (m_document.presentDocumentIsDamaged()) {
        case -1:
            QVLog(QStringLiteral("The repair of the database in the document \"%@\" was canceled."),
                  m_packagePath);
            return cancelledQuietly;
        case 0:
            QVLog(QStringLiteral("The database in the document \"%@\" can't be repaired."), m_packagePath);
            return Outcome{Ending::shown, true};
        default:
            // The repaired working database is the document from here on.
            m_repaired = true;
            m_changed = true;
            return std::nullopt;
        }
    }

    // Before anything writes to the working database: a trigger would run inside the open's own
    // writes. The package keeps them until the working database is next saved into it.
    Step removeTriggersAndViews()
    {
        sqlite3 *database = m_document.database();
        if (!database) {
            addUnableToOpenDatabase();
            return failedAndShown;
        }
        return TLMRemoveTriggersAndViews(database) ? Step() : failedAndShown;
    }

    void addUnableToOpenDatabase()
    {
        addError("unableToOpenDatabase", QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("Database"),
                                                  m_document.workingDatabasePath()));
    }

    Step checkDataVersion()
    {
        // The identity only fills the document; a database that cannot give it fails the steps after.
        std::ignore = m_document.documentID_Load();
        m_document.backupAfterWindowShows(m_document.databaseAppVersion());
        std::ignore = m_document.closeDatabase(); // best effort, as above
        const QString workingPath = m_document.workingDatabasePath();
        // A working database that was not copied from the package just now (one kept from a peer
        // sync) has not had the package's damage test.
        std::optional<qint64> stored = TLMReadStoredDataVersionAtPath(workingPath);
        if (!stored) {
            if (const Step refused = refuseAsDamagedBeyondRepair())
                return refused;
            stored = TLMReadStoredDataVersionAtPath(workingPath);
            if (!stored)
                return failedAndShown;
        }
        const qint64 dataVersion = *stored;
        if (dataVersion < TLMCurrentDataVersion) {
            QVLog(QStringLiteral("Data version %lld needs an update."), dataVersion);
            if (!TLMAccountsDocument::upgrade(workingPath, true))
                return cancelledQuietly;
            m_changed = true;
        } else if (dataVersion > TLMCurrentDataVersion) {
            TLMAccountsDocument::handleDocumentAtURL(m_document.fileURL(), workingPath, false);
            return refusedQuietly;
        }
        return std::nullopt;
    }

    Step addCreator()
    {
        const QString diagnostics = m_document.diagnosticsStringForSupport();
        if (!diagnostics.isEmpty())
            QVLog(QStringLiteral("%@"), diagnostics);
        m_document.manageDatabaseIndexes();
        if (!m_document.database()) {
            addUnableToOpenDatabase();
            return failedAndShown;
        }
        // Without its own creator this session could hand out identifiers an earlier one made.
        if (!m_document.initIdeeGenerator() || !m_document.closeDatabase())
            return failedAndShown;
        return std::nullopt;
    }

    // The databases a merge takes in must not come from a newer version.
    bool refuseNewerDatabase(const QString &path)
    {
        if (TLMReadDataVersionAtPath(path) <= TLMCurrentDataVersion)
            return false;
        TLMAccountsDocument::handleDocumentAtURL(m_document.fileURL(), path, true);
        return true;
    }

    static bool mergerFailed(bool installed)
    {
        if (!installed)
            addError("unableToMergeDatabases", QString());
        return !installed;
    }

    Step mergeConflictVersions()
    {
        m_conflictVersions = QVUnresolvedConflictVersionsOfItemAtURL(m_document.fileURL());
        for (const QVFileVersion &version : m_conflictVersions) {
            const QString versionPath = temporaryPath(QStringLiteral("tlaccounts"));
            const QString versionDatabase = QDir(versionPath).filePath(QStringLiteral("Accounts.db"));
            QString description;
            if (!QVWriteFileVersionToURL(version, QUrl::fromLocalFile(versionPath), &description)) {
                QVLog(QStringLiteral("%@"), description);
                addError("unableToCopyFile",
                         TLMDetailsForCopyItemAt(
                             QDir(version.url.toLocalFile()).filePath(QStringLiteral("Accounts.db")),
                             versionPath));
                return failedAndShown;
            }
            QFile::setPermissions(versionDatabase, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
            if (refuseNewerDatabase(versionDatabase))
                return failedAndShown;
            if (m_repaired) {
                // The package's own database is the damaged one: the version goes into the
                // repaired working database, which takes the package's place at the end.
                if (!mergeIntoWorkingDatabase(versionDatabase))
                    return failedAndShown;
            } else if (m_document._syncIsNecessaryWithDatabaseAtPath(versionDatabase) != 0) {
                const auto &merge = TLMAccountsDocument::databaseMerger().syncDatabaseAtPath;
                if (mergerFailed(bool(merge)) || !merge(m_databasePath, versionDatabase))
                    return failedAndShown;
                m_changed = true;
            }
            removeScratchCopy(versionPath);
        }
        return std::nullopt;
    }

    // Merges the database at the path into the working database when it holds anything the working
    // one lacks; the answer says whether the merge was needed and done, or not needed.
    bool mergeIntoWorkingDatabase(const QString &path)
    {
        if (m_document._syncIsNecessaryWithDatabaseAtPath(path) == 0)
            return true;
        const auto &merge = TLMAccountsDocument::databaseMerger().syncWithDatabaseAtPath;
        if (mergerFailed(bool(merge)) || !merge(m_document, path))
            return false;
        m_changed = true;
        return true;
    }

    // A repaired document has nothing to take from the package's database, which is still the
    // damaged one: the merge would refuse it.
    Step mergePackageDatabase()
    {
        return m_repaired || mergeIntoWorkingDatabase(m_databasePath) ? Step() : failedAndShown;
    }

    Step mergeStrayCopies()
    {
        for (const QString &path : TLMStrayCopiesInPackage(m_packagePath)) {
            // One that has gone since the listing (its service took it back) has nothing to give.
            const std::optional<TLMStrayCopyStamp> stamp = TLMStrayCopyStampAtPath(path);
            if (!stamp)
                continue;
            const QString copy = temporaryPath();
            QVError error;
            if (!copyItemAtPath(path, copy, false, &error)) {
                QVLog(QStringLiteral("%@"), error.description());
                addError("unableToCopyFile", TLMDetailsForCopyItemAt(path, copy, error));
                return failedAndShown;
            }
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
            if (refuseNewerDatabase(copy))
                return failedAndShown;
            if (TLMStrayCopyIsSound(copy)) {
                if (!mergeIntoWorkingDatabase(copy))
                    return failedAndShown;
                m_mergedStrayCopies.append({path, *stamp});
            } else {
                mergeRepairedStrayCopy(path, *stamp, copy);
            }
            removeScratchCopy(copy);
        }
        return std::nullopt;
    }

    // An unsound stray copy is repaired and merged whole, whatever its records say, as a damaged
    // document is; one that cannot be is moved beside the package, never deleted.
    void mergeRepairedStrayCopy(const QString &path, const TLMStrayCopyStamp &stamp, const QString &copy)
    {
        QVLog(QStringLiteral("The stray copy %@ is damaged; it is repaired before its merge."), path);
        const auto &merge = TLMAccountsDocument::databaseMerger().syncWithDatabaseAtPath;
        if (TLMRepairStrayCopy(copy) && !mergerFailed(bool(merge)) && merge(m_document, copy)) {
            m_changed = true;
            m_mergedStrayCopies.append({path, stamp});
            return;
        }
        QVError error;
        const QString kept = TLMKeepStrayCopyBesidePackage(path, m_packagePath, &error);
        if (kept.isEmpty())
            QVLog(QStringLiteral("%@"), error.description());
        m_unmergedStrayCopies.append({kept.isEmpty() ? path : kept, !kept.isEmpty()});
    }

    void reportUnmergedStrayCopies()
    {
        for (const auto &[path, besidePackage] : m_unmergedStrayCopies)
            QVShowOKAlert(
                QVFormat(TLMLocalized("Tallomir couldn't merge a damaged copy of \"%@\" that was found in "
                                      "the document."),
                         displayNameOfPackage(m_packagePath)),
                QVFormat(besidePackage ? TLMLocalized("The copy is kept in \"%@\", beside the document.")
                                       : TLMLocalized("The copy stays in \"%@\" until it can be merged."),
                         path));
    }

    // The working copies of this document that ended runs left with changes the package lacks. A
    // sound one is merged like a stray copy; one that is damaged, or that the merge refuses, is kept
    // beside the package, and the document opens without it. None goes before its changes are in
    // the package.
    Step recoverLeftOverWorkingCopies()
    {
        // The identifier the package holds: a new document's own is stored by its first save, which
        // its left-over may have come before.
        const QString packageID = TLMAccountsDocument::_loadDocumentIDFromDatabaseAtPath(m_databasePath);
        for (const TLMLeftOverWorkingCopy &leftOver :
             TLMLeftOverWorkingCopiesOfPackage(m_packagePath, packageID)) {
            // This open's own working copy is no left-over, whatever folder it was put in.
            if (QFileInfo(leftOver.workingPath) == QFileInfo(m_document.workingDatabasePath()))
                continue;
            const QString copy = temporaryPath();
            QVError error;
            switch (TLMCopyLeftOverWorkingCopy(leftOver, copy, &error)) {
            case TLMLeftOverCopyResult::notCopied:
                // It stays where it is, kept by the sweep, for the next open.
                QVLog(QStringLiteral("%@"), error.description());
                m_unmergedLeftOvers.append({leftOver.workingPath, false});
                break;
            case TLMLeftOverCopyResult::unsound:
                keepLeftOverBesidePackage(leftOver);
                break;
            case TLMLeftOverCopyResult::sound:
                mergeLeftOver(leftOver, copy);
                break;
            }
            removeScratchCopy(copy);
            removeScratchCopy(copy + QStringLiteral("-journal"));
        }
        return std::nullopt;
    }

    void mergeLeftOver(const TLMLeftOverWorkingCopy &leftOver, const QString &copy)
    {
        if (TLMReadDataVersionAtPath(copy) > TLMCurrentDataVersion) {
            keepLeftOverBesidePackage(leftOver);
            return;
        }
        // The change records of a working copy are written at each save, so they cannot tell what
        // it holds since the last one; only a copy the package already holds byte for byte (a run
        // that ended between copying it into the package and recording so) has nothing to give.
        if (TLMFilesHaveSameContents(copy, m_databasePath)) {
            m_mergedLeftOvers.append({leftOver, false});
            return;
        }
        const auto &merge = TLMAccountsDocument::databaseMerger().syncWithDatabaseAtPath;
        if (!merge || !merge(m_document, copy)) {
            keepLeftOverBesidePackage(leftOver);
            return;
        }
        m_changed = true;
        m_mergedLeftOvers.append({leftOver, true});
    }

    void keepLeftOverBesidePackage(const TLMLeftOverWorkingCopy &leftOver)
    {
        QVError error;
        const QString kept = TLMKeepLeftOverBesidePackage(leftOver, m_packagePath, &error);
        if (kept.isEmpty())
            QVLog(QStringLiteral("%@"), error.description());
        m_unmergedLeftOvers.append(kept.isEmpty() ? std::pair(leftOver.workingPath, false)
                                                  : std::pair(kept, true));
    }

    // Once the package holds the merged changes, the left-overs go, and the user hears what became
    // of them.
    void reportLeftOverWorkingCopies()
    {
        bool recovered = false;
        for (const auto &[leftOver, merged] : m_mergedLeftOvers) {
            TLMRemoveLeftOverWorkingCopy(leftOver);
            recovered = recovered || merged;
        }
        const QString name = displayNameOfPackage(m_packagePath);
        if (recovered)
            QVShowOKAlert(
                QVFormat(TLMLocalized(
                             "Tallomir recovered the changes made to \"%@\" before it quit unexpectedly."),
                         name),
                TLMLocalized("They are back in the document, and saved."));
        for (const auto &[path, besidePackage] : m_unmergedLeftOvers)
            QVShowOKAlert(
                QVFormat(TLMLocalized("Tallomir couldn't merge the changes made to \"%@\" before it quit "
                                      "unexpectedly."),
                         name),
                QVFormat(besidePackage ? TLMLocalized("They are kept in \"%@\", beside the document.")
                                       : TLMLocalized("They are kept in \"%@\" until they can be merged."),
                         path));
    }

    // A stray copy goes only once its contents are in the document: one that changed since it was
    // merged (a syncing service still writing it) stays for the next open.
    void removeMergedStrayCopies()
    {
        for (const auto &[path, stamp] : m_mergedStrayCopies) {
            if (TLMStrayCopyStampAtPath(path) == stamp)
                removeScratchCopy(path);
        }
    }

    Outcome load()
    {
        switch (m_document.openAccountsFileAtPath(m_packagePath)) {
        case 1:
            return opened;
        case -1:
            if (TLMAccountsDocumentPreferences *preferences =
                    TLMAccountsDocumentPreferences::sharedPreferences())
                preferences->setAccountsFileLocation(QString());
            QVUserDefaults::removeObject(QVTemporaryDirectoryManager::bundleIdentifier() +
                                         QStringLiteral("-lastAccountsFileLocation"));
            return cancelledQuietly;
        default:
            return failedAndShown;
        }
    }

    TLMAccountsDocument &m_document;
    const QString m_packagePath;
    const QString m_databasePath;
    bool m_changed = false;
    bool m_repaired = false;
    // The full check of the package's database, while it runs; an open that ends before the damage
    // step waits for it as it goes.
    std::future<bool> m_packageCheck;
    QList<QVFileVersion> m_conflictVersions;
    QList<std::pair<QString, TLMStrayCopyStamp>> m_mergedStrayCopies;
    // Each damaged stray copy that could not be merged: where it is, and whether that is beside the
    // package.
    QList<std::pair<QString, bool>> m_unmergedStrayCopies;
    // Each left-over taken in, and whether it brought anything the document lacked.
    QList<std::pair<TLMLeftOverWorkingCopy, bool>> m_mergedLeftOvers;
    // Each left-over that could not be taken in: where it is, and whether that is beside the package.
    QList<std::pair<QString, bool>> m_unmergedLeftOvers;
};

} // namespace

void TLMAccountsDocument::setRepairsWorkingDatabaseWhenOpening(bool repairs)
{
    repairsWhenOpening() = repairs;
}

bool TLMAccountsDocument::repairsWorkingDatabaseWhenOpening()
{
    return repairsWhenOpening();
}

void TLMAccountsDocument::setDatabaseMerger(const TLMAccountsDocumentDatabaseMerger &merger)
{
    installedMerger() = merger;
}

TLMAccountsDocumentDatabaseMerger TLMAccountsDocument::databaseMerger()
{
    return installedMerger();
}

bool TLMAccountsDocument::readFromURL(const QUrl &url, const QString &, QVDocumentStatus *status)
{
    if (fileURL() != url)
        setFileURL(url);
    const QString packagePath = url.adjusted(QUrl::StripTrailingSlash).toLocalFile();
    const QString databasePath = QDir(packagePath).filePath(QStringLiteral("Accounts.db"));
    const QString documentID =
        QFileInfo::exists(databasePath) ? loadDocumentIDFromDatabaseAtPath(databasePath) : QString();
    QVLog(QStringLiteral("Opening document:  %@ (%@) (%@)"), packagePath,
          fileSystemFormatDescriptionOfItemAtPath(packagePath), documentID);

    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    errors.removeAllErrors();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("readingDocument"));
    setCanSaveOrSync(false);
    ++m_ownWrites;
    m_readingDocument = true;
    Outcome outcome = failedAndShown;
    try {
        outcome = Opening(*this, packagePath).run();
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%s"), exception.what());
    } catch (...) {
        QVLog(QStringLiteral("An unknown exception ended the opening of %@."), packagePath);
    }
    --m_ownWrites;
    m_readingDocument = false;
    setCanSaveOrSync(true);
    errors.endErrorScope(scope);
    if (outcome.cancelled && status)
        *status = QVDocumentStatus::userCancelled();
    if (outcome.ending == Ending::shown)
        errors.displayErrorsForParentWindow(nullptr);
    if (outcome.ending != Ending::opened)
        return false;
    m_lastModifiedDate = 0;
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    recordDocumentVolume();
    return true;
}
