// The object that owns one open Accounts document: the package on disk, the private working
// database, the record-identifier machinery, the document-level lists of records, the All Accounts
// view settings and the document password. The operations of the document store are spread over
// several source files named TLMAccountsDocument<Concern>.cpp; this header declares them all.
//
// The platform's document framework drives the document only for opening, saving-as, moving,
// renaming and closing; the document takes none of its autosaving, versions or change tracking and
// saves through its own save timer. It lives on the main thread; the class-wide default file name
// also takes a lock, and the vacuum runs on the synchronous save's worker thread.
#pragma once

#include "foundation/diagnostics/QVError.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVFilePresenter.h"
#include "foundation/files/QVFileStamp.h"
#include "foundation/identifiers/QVUIIDGenerator.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "platform/QVDocument.h"
#include "platform/QVMenuItem.h"
#include "store/backup/TLMBackupArchiver.h"
#include "store/merging/TLMAccountsDocumentDatabaseMerger.h"
#include "store/document/TLMAccountsDocumentWindowController.h"
#include "store/document/TLMBackgroundThreads.h"
#include "store/saving/TLMModificationData.h"
#include "store/saving/TLMWorkingDatabaseWrite.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QVUIIDCreatorsController;
class TLMAccount;
class TLMAccountSchedule;
class TLMAccountEntryType;
class TLMAccountSummary;
class TLMAccountFolder;
class TLMCheckTo;
class TLMFilter;
struct sqlite3_stmt;
struct TLMBackgroundCopyResult;

// Posted on the default notification centre, with the document as object, each time a window
// controller is removed from it; the window controller closes itself on it.
extern const QString TLMAccountsDocumentWillCloseNotification;

class TLMAccountsDocument : public QVDocument,
                            public TLMAccountsDocumentServices,
                            public QVUIIDGeneratorDelegate
{
public:
    // Opening states.
    enum : int32_t { openingStateOpening = 0, openingStateOpen = 1, openingStateReopeningAfterSync = 2 };

    // A new document in opening state 0, with a fresh creator, a generator at {0, 10000}, a new
    // working database path and the default All Accounts settings (today's dates).
    TLMAccountsDocument();
    ~TLMAccountsDocument() override;

    // Class-wide: the name the save panel offers for a new document, "Accounts" unless set. An
    // empty name restores "Accounts". Safe on any thread.
    static QString defaultSavePanelFileName();
    static void setDefaultSavePanelFileName(const QString &name);

    // The window layer's factory of the document's window controller; null removes it.
    static void setWindowControllerFactory(TLMAccountsDocumentWindowControllerFactory factory);
    static bool hasWindowControllerFactory();

    // The framework's settings: no autosaving, drafts, versions or concurrent reading, no conflicts
    // of its own, no change counting.
    bool autosavesInPlace() const override { return false; }
    bool autosavesDrafts() const override { return false; }
    bool preservesVersions() const override { return false; }
    bool canConcurrentlyReadDocumentsOfType(const QString &) const override { return false; }
    bool fileHasChangedSinceLastRecorded() const override { return false; }
    void updateChangeCount(QVDocumentChangeType) override {}
    QString defaultDraftName() const override;
    QString windowNibName() const override { return QStringLiteral("AccountsDocument"); }

    // Adds one window controller made by the installed factory.
    void makeWindowControllers() override;
    // The first window controller, or null.
    TLMAccountsDocumentWindowController *windowController() const;
    // With a window controller, the title of its window; otherwise the framework's name.
    QString displayName() const override;
    // Ignores the name: the window controller updates its title, and the display name follows it.
    void setDisplayName(const QString &name) override;
    // The move command is off while a modal window or a sheet is up; every other item is the
    // application delegate's to decide.
    bool validateMenuItem(const QVMenuItem &item) const;

    int32_t openingState() const { return m_openingState; }
    void setOpeningState(int32_t state);
    bool usingSecurityScopedResource() const { return m_usingSecurityScopedResource; }
    void setUsingSecurityScopedResource(bool using_) { m_usingSecurityScopedResource = using_; }
    double autosaveInterval() const { return m_autosaveInterval; }
    void setAutosaveInterval(double seconds) { m_autosaveInterval = seconds; }
    double lastModifiedDate() const { return m_lastModifiedDate; }

    // Modification records and the merge decision (TLMAccountsDocumentModifications.cpp): each
    // machine's time of its last change in table modifications, and the comparison of two
    // databases' records that tells a save or an open whether to copy or to merge.

    // Makes now this machine's last change and writes its record; a failed write is in the scope.
    void updateLastModifiedDate();
    // Replaces this machine's rows in the working database with one row holding
    // `lastModifiedDate`, in one savepoint. True without writing while this machine has changed
    // nothing since the open. Main thread or the synchronous save's worker.
    [[nodiscard]] bool _writeModificationData();
    // Runs a unit of writes on `database`. When the unit finds a table damaged and `database` is
    // the working database, the working database is repaired (the `optionalTables` may lose their
    // rows) and the unit runs once more on the reopened connection; `failure` begins the log line
    // of a recovery that fails. Inside a transaction the unit did not open, the repair waits for
    // that transaction's owner (runRepairingWorkingDatabaseOnce). True when a run wrote.
    [[nodiscard]] bool
    _writeRepairingWorkingDatabaseOnce(sqlite3 *database, const QStringList &optionalTables,
                                       const QString &failure,
                                       const std::function<TLMWorkingDatabaseWrite(sqlite3 *)> &unit);
    // Every machine's newest record; nullopt when the table cannot be read to its end. Any thread.
    [[nodiscard]] static std::optional<TLMModificationData>
    loadModificationDataFromDatabase(sqlite3 *database);
    // The same for a file, opened read-only as a foreign database; nullopt when it does not open.
    [[nodiscard]] static std::optional<TLMModificationData>
    loadModificationDataFromDatabaseAtPath(const QString &path);
    // The same for the working database, through the document's connection, which keeps the
    // statement for the next save.
    [[nodiscard]] std::optional<TLMModificationData> loadWorkingModificationData();
    // The TLMSyncNecessity bits of the working database against the database file at `path`; a
    // side whose records cannot be read counts as having none.
    [[nodiscard]] int _syncIsNecessaryWithDatabaseAtPath(const QString &path);
    // The same between two files, `workingPath` in the working database's place. Any thread.
    [[nodiscard]] static int _syncIsNecessaryBetweenDatabaseAtPath(const QString &workingPath,
                                                                   const QString &otherPath);
    // What a save must do with the package's database at `path`: the necessity bits, except that
    // changes made only here, to a package database still as this document last wrote it, need no
    // merge. That database is an earlier state of the working database, so a merge would give the
    // working database back, at many times the cost of a copy.
    [[nodiscard]] int saveNecessityWithPackageDatabaseAtPath(const QString &path);
    // Notes the package database at `path` as written by this document, just now, holding the
    // modification `records` when they are known.
    void recordPackageDatabaseWritten(const QString &path,
                                      std::optional<TLMModificationData> records = std::nullopt);

    QVUIIDCreatorsController &creatorsController() { return *m_creatorsController; }
    QVUIIDGenerator &ideeGenerator() { return m_ideeGenerator; }
    // Gives the generator a new creator, written to the creators table, and the counter 10000;
    // a call from any other generator is ignored.
    void UIIDGeneratorDidResetCounter(QVUIIDGenerator *generator) override;

    // All Accounts settings.
    int32_t allAccountsFilterType() const { return m_allAccountsFilterType; }
    QString allAccountsFilterData() const { return m_allAccountsFilterData; }
    int32_t allAccountsResolvedFilterType() const { return m_allAccountsResolvedFilterType; }
    int32_t allAccountsTaxDeductibleFilterType() const { return m_allAccountsTaxDeductibleFilterType; }
    int32_t allAccountsReconciledFilterType() const { return m_allAccountsReconciledFilterType; }
    int32_t allAccountsDateFilterType() const { return m_allAccountsDateFilterType; }
    int32_t allAccountsDateFilterStartDate() const { return m_allAccountsDateFilterStartDate; }
    int32_t allAccountsDateFilterEndDate() const { return m_allAccountsDateFilterEndDate; }
    QVUIID currentAccountIdee() const { return m_currentAccountIdee; }
    QVUIID currentSubAccountIdee() const { return m_currentSubAccountIdee; }

    // Save permission and save generations (TLMAccountsDocumentSavePermission.cpp). The counter
    // is the main thread's: every piece of work that must not meet a save raises it once and
    // lowers it once; saving and syncing are allowed while it is 0, and it never goes below 0. The
    // background flag and the generations take `m_saveOrSyncDataLock` and serve any thread; a
    // generation is current until an edit or a newer merge replaces it.
    bool canSaveOrSync() const { return m_canSaveOrSync == 0; }
    void setCanSaveOrSync(bool allow);
    // As setCanSaveOrSync, and one log line naming the agent when there is one.
    void setCanSaveOrSync(bool allow, const QString &agent);
    void allowCanSaveOrSync() { setCanSaveOrSync(true); }
    void preventCanSaveOrSync() { setCanSaveOrSync(false); }
    void allowCanSaveOrSyncWithAgent(const QString &agent) { setCanSaveOrSync(true, agent); }
    void preventCanSaveOrSyncWithAgent(const QString &agent) { setCanSaveOrSync(false, agent); }
    void setSavingOrSyncingInBackground(bool saving);
    bool savingOrSyncingInBackground();
    // The next generation of this document object: 1, 2, 3, ...
    qint64 nextSaveOrSyncID();
    // Makes the generation current and logs it.
    void setSaveOrSyncID(qint64 saveOrSyncID);
    qint64 saveOrSyncID();
    bool saveOrSyncShouldContinue(qint64 saveOrSyncID);
    // No generation is current any more: every merge under way is stale.
    void cancelSaveOrSync();

    // Save timer and background save (TLMAccountsDocumentSaveTimer.cpp,
    // TLMAccountsDocumentBackgroundSave.cpp). One tick is pending at a time: every arming replaces
    // the pending tick. A tick finding the document busy (a modal window, a sheet, no window, a
    // raised counter, a running synchronous save) tries again after 0.1 s; otherwise it saves when
    // the working file's date changed and arms the next after `autosaveInterval`.
    void saveTimer();
    void scheduleSaveTimer(double seconds);
    void cancelSaveTimer();
    // A change of records on the working database (any commit on its connection in the main
    // thread): brings the pending tick forward to 2 s from now unless it is due sooner, so that what
    // the user confirmed reaches the package within seconds. The tick still waits while a sheet or
    // a modal window is up, and `autosaveInterval` stays the longest wait.
    void saveSoonAfterChange();
    static constexpr double saveAfterChangeSeconds = 2;
    // The single-shot timers of the tick and of a postponed background save, for tests to read.
    const QTimer &saveTimerTimer();
    const QTimer &saveInBackgroundTimer();
    // Runs a tick 0.01 s later.
    void applicationWillResignActive();
    // Copies the working database over the package's, or, when the two must be merged, starts the
    // background merge, which places the result when it completes.
    void saveInBackground();
    // What every save does first: package present (or its volume reported gone), then in one
    // transaction of the working database the general row, the account preferences and this
    // machine's modification record, all written or none.
    [[nodiscard]] bool savePrep();
    // The records every save and merge writes first (the general row, the window's account
    // preferences, this machine's modification record), in one transaction: all or none.
    [[nodiscard]] bool writeSaveRecords();
    // Replaces the package's database by a copy of the working one; coordinated only when asked
    // and the document is open. Only a copy that reached the package records the working date.
    [[nodiscard]] bool _copyWorkingDatabaseToActualDatabaseWithCoordination(bool coordinate);
    [[nodiscard]] bool _copyWorkingDatabaseToActualDatabase();
    // Whether a background save's worker is copying the working database into the package; any
    // thread. The working file does not change meanwhile.
    bool copyingInBackground() const { return m_copyingInBackground.load(); }
    // Returns once no background copy is running; the main thread's later uses of the working
    // file (a synchronous save, the document's connection) wait for it this way.
    void waitForBackgroundCopy() const;
    // Synchronous save (TLMAccountsDocumentSynchronousSave.cpp): the main thread waits until the
    // package holds the working database (copied or merged), keeping its event loop turning for
    // drawing only. True when the package got it; otherwise the errors are in the caller's scope.
    [[nodiscard]] bool save();
    // Whether a synchronous save's worker is running; any thread.
    bool savingThreaded() const { return m_savingThreaded.load(); }
    // Writes the whole model into the database at the path (made from the template when nothing
    // is there; a folder there fails it), all or nothing, through a connection of its own
    // (TLMAccountsDocumentSaveToPath.cpp). The working database is closed first.
    [[nodiscard]] bool saveDatabaseToPath(const QString &path);

    // Background merge and the placing of its result (TLMAccountsDocumentBackgroundMerge.cpp,
    // TLMAccountsDocumentMergePlacement.cpp). A work description travels from the preparation
    // through the merge run to the completion.
    // Temporary copies of both databases and a new generation; nullopt with the errors in scope.
    [[nodiscard]] std::optional<QVariantMap> _preSyncActualDatabaseWithWorkingDatabase();
    // Runs the merge on a new thread, then completes it on the main thread.
    void _syncActualDatabaseWithWorkingDatabaseInBackground(const QVariantMap &description);
    // The merge run on the caller's thread; answers the description with its outcome.
    [[nodiscard]] QVariantMap _syncActualDatabaseWithWorkingDatabase(QVariantMap description);
    // The completion without waiting for save permission; true when the result was placed.
    [[nodiscard]] bool _syncActualDatabaseWithWorkingDatabaseCompleted(const QVariantMap &description);
    // The completion on the main thread: waits 0.1 s at a time while the document is busy, then
    // runs the worker and ends the background save.
    void _syncActualDatabaseWithWorkingDatabaseCompletedInBackground(const QVariantMap &description);
    // Drops a stale result silently, reports a failed run, or places the result (under a
    // coordinated write once the document is open) and asks the window to reload when it holds
    // changes from elsewhere; removes the temporary copies. True when the result was placed.
    [[nodiscard]] bool _syncActualDatabaseWithWorkingDatabaseCompletedWorker(const QVariantMap &description);
    // The merged copy becomes the working database and the package's; the stray copies merged are
    // removed. False, with the reason in the scope, when either database changed since the
    // preparation or a step failed; `workingDatabaseReplaced` tells whether the working database
    // already holds the result then.
    [[nodiscard]] bool _syncActualDatabaseWithWorkingDatabaseCompleted_PlaceResultsAndResolveConflicts(
        const QVariantMap &description, bool *workingDatabaseReplaced = nullptr);
    // Tells the user why a merge run failed, by its error code.
    void _syncActualDatabaseWithWorkingDatabaseCompletedHandleError(const QVariantMap &description);

    // Outside changes (TLMAccountsDocumentFilePresenter.cpp, TLMAccountsDocumentOutsideChanges.cpp,
    // TLMAccountsDocumentReload.cpp). Once open, the document presents its package: a change that
    // another process makes to it starts a merge, a move is followed, a removal is noted. Writes
    // under this process's own coordination are not changes.
    void accommodatePresentedItemDeletionWithCompletionHandler(
        const std::function<void(const QVError &)> &completionHandler);
    void presentedItemDidMoveToURL(const QUrl &url);
    void presentedItemDidChange();
    void presentedSubitemDidChangeAtURL(const QUrl &url);
    bool isDeleting() const { return m_isDeleting; }
    QString preDeletionDocumentName() const { return m_preDeletionDocumentName; }
    bool isClosingAbnormally() const { return m_isClosingAbnormally; }
    // Null until the document is open.
    QVFilePresenter *filePresenter() const { return m_filePresenter.get(); }
    // Merges the package's database, changed by another, into the working one in the background;
    // main thread. While the document is busy it tries again 0.1 s later.
    void _syncInBackground();
    // The package was written by a newer program version: once per document, offers to save the
    // working database elsewhere, then closes the window.
    void _syncInBackgroundAskUserAboutDatabaseModifiedByNewerVersion();
    // Reloads the document in place from its working database, which a merge has replaced: the
    // creators, the generator's creator (same UUID, new index), the lists, the working date and
    // the save timer. False when it failed (errors shown) or must wait: then the window
    // controller's syncReopenDocumentInline runs again 0.1 s later.
    [[nodiscard]] bool reopenInPlaceAfterMerge();

    // Closing and location troubles (TLMAccountsDocumentClosing.cpp,
    // TLMAccountsDocumentLocationTroubles.cpp). The close check: ends editing, refuses while the
    // package is in a Trash, then saves synchronously; a check that answers false re-arms the save
    // timer, so that the document goes on saving while it stays open.
    [[nodiscard]] bool canCloseDocument_TL();
    // The window's close request: passed on only when the close check answers true; otherwise
    // `shouldClose` is never called and the window stays.
    void canCloseDocumentWithDelegate(const ShouldCloseHandler &shouldClose) override;
    // Stops the document's observing and timed requests, then lets the framework close it.
    void close() override;
    // Posts TLMAccountsDocumentWillCloseNotification (object: the document), then removes.
    std::unique_ptr<QVDocumentWindowController>
    removeWindowController(QVDocumentWindowController *controller) override;
    // Stores the URL; a package that is not readable and writable gets the no-longer-accessible
    // handling once the event loop turns.
    void setFileURL(const QUrl &url) override;
    // The alert of a package the program can no longer read and write, then the folder panel that
    // asks for access; one at a time.
    void handleDocumentNoLongerInSandbox();
    // The package was moved into a Trash: tells the user until it is out again. While a sheet is
    // on the window it asks again a second later instead.
    void presentItemIsInTrash();
    // The pending retry of presentItemIsInTrash, for tests to read.
    const QTimer &presentItemIsInTrashTimer();

    // The mount point of the package's volume, recorded when the document is opened; a save
    // that finds neither the package nor that volume reports the volume gone.
    void recordDocumentVolume();
    QString documentVolumePath() const { return m_documentVolumePath; }
    void setDocumentVolumePath(const QString &path) { m_documentVolumePath = path; }
    // The alert of a document whose volume is gone ("documentPath", "volumePath").
    static void presentDocumentVolumeNoLongerAvailable(const QVariantMap &paths);

    // New documents, writing, moving and renaming (TLMAccountsDocumentNewFile.cpp,
    // TLMAccountsDocumentWriting.cpp, TLMAccountsDocumentConversion.cpp,
    // TLMAccountsDocumentMoving.cpp, TLMAccountsDocumentPrintInfo.cpp). Main thread only; the
    // alerts and panels go through the prompter.

    // A new document's built-in records, in memory: the default currencies, then the smart
    // folders, summaries and categories numbered from 2000 under the generator's creator; the
    // user's records are numbered from 10000 afterwards. Nothing is written.
    void newAccountsFileSetup();
    // Readies the panel that asks where the document goes: its title and button, the package
    // extension, the Documents folder in place of a folder in a Trash, and the default name for a
    // document not saved yet. Always true.
    bool prepareSavePanel(QVSavePanel &savePanel) const;
    // The panel's check of the chosen place: a local native file system is accepted at once, any
    // other only when the volume advice lets the user go on. False: the panel asks again.
    [[nodiscard]] bool panel(const QVSavePanel &savePanel, const QUrl &url) const;
    // The advice about a place on an unsuitable volume: true to go on. Without one every place is
    // accepted.
    using VolumeAdvice = std::function<bool(const QUrl &url)>;
    static void setVolumeAdvice(VolumeAdvice advice);
    // Writes the document as a new package at the URL. The package is built whole under a hidden
    // name beside the URL and takes the URL's name only once complete, replacing what stood there:
    // a document never saved gets its built-in records written, is loaded and saved; one with a
    // working database has it merged into the new package. True when the package is in place and
    // the document's URL names it. A place the user may not change, or a document there written
    // by a newer program version, is refused before anything is made, after an alert (`status`
    // is then the user-cancelled status); other failures leave their errors in the current scope,
    // the place as it was and the document's URL as before.
    [[nodiscard]] bool writeToURL(const QUrl &url, QVDocumentStatus *status);
    // Puts a package holding the document's data at the path (an older Accounts file converted):
    // written in the session's temporary folder, then moved there; what stood there is set aside
    // and removed only once the package is in place, or put back. The document's own package,
    // holding its database, answers true untouched. Errors go to the current scope.
    [[nodiscard]] bool saveToPath(const QString &path);
    // Asks whether to convert the older Accounts file at the path and where its new document goes:
    // the chosen package path, or null when the user cancelled.
    QString askUserToCreateDocumentForAccountsFile(const QString &path);
    // The move command: saves, then shows the window's move panel; a failed save shows its errors
    // (unless the volume is gone, which has its own alert) and offers no move.
    void moveDocument();
    // Moves the package to the URL and follows it. What stood there is set aside first, removed
    // once the package is in place and put back when the move fails; the document's own package
    // as the destination changes nothing. The handler gets the move's error (none on success),
    // which is also in the current scope.
    void moveToURL(const QUrl &url, const std::function<void(const QVError &error)> &completionHandler);
    // The rename command: the window's title and the display name follow the package's path, the
    // window asks the new name and moves the package within its folder, and both follow again.
    void renameDocument();
    // The document is never flat data: empty, with the not-implemented status.
    QByteArray dataOfType(const QString &type, QVDocumentStatus *status) const;
    // Page setup: the document keeps the settings (QVPrintInfo dictionary) in its general row and
    // the preferences keep them as the next default. False when the general row was not written
    // (its errors in the current scope); the settings are kept in memory either way.
    [[nodiscard]] bool setPrintInfo(const QVariantMap &printInfo);
    // Printing through the document framework makes no print operation (the window controller
    // prints): false, with the user-cancelled status.
    bool printOperationWithSettings(const QVariantMap &settings, QVDocumentStatus *status) const;

    // Package and working database.

    // Makes sure a package folder with an "Accounts.db" exists at the path; a missing database is
    // copied from the template. False, with the error in the current scope, when it cannot.
    [[nodiscard]] static bool createAccountsPackageAtPath(const QString &path);
    // A package is a plain folder here: there is nothing to mark, and the answer is true.
    static bool setPackageBitForDocumentAtURL(const QUrl &url);
    // The working database a peer sync prepared, and the package database it stands for; the next
    // open of that package takes it over.
    static void setDeferredWorkingDatabasePath(const QString &workingPath, const QString &actualPath);
    static QString deferredWorkingDatabasePath();
    static QString deferredActualDatabasePath();
    // Compacts the database once every six sessions (when the creator count is 5 modulo 6).
    [[nodiscard]] static bool vacuumDatabaseAtFilePath(const QString &path);
    // True when the database cannot be opened or its general or creators table cannot be checked
    // and read.
    [[nodiscard]] static bool _databaseAtPathIsDamagedBeyondRepair(const QString &path);

    QString workingDatabasePath() const { return m_workingDatabasePath; }
    // An empty path gives a new one in the session's temporary folder.
    void setWorkingDatabasePath(const QString &path);
    double workingDatabaseModifiedDateBeforeUserInteraction() const
    {
        return m_workingDatabaseModifiedDateBeforeUserInteraction;
    }
    // Records the working file's date (an unreadable date leaves the recorded one), and beside the
    // working file that it matches the package (TLMWorkingCopyRecord.h), for a later run to tell
    // whether it holds unsaved changes.
    void updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    // Replaces the working database with a copy of the package's; false when it was not replaced.
    [[nodiscard]] bool _copyActualDatabaseToWorkingDatabase();
    // Remembers this document as the one to open at the next launch.
    void updateLastAccountsFileBookmark();

    // The working database: the open handle, opened (and made from the package) on first use.
    [[nodiscard]] sqlite3 *database() override;
    // True when closed or not open; false leaves the handle open.
    [[nodiscard]] bool closeDatabase();
    // The working connection's commit hook: a commit in the main thread brings the save forward.
    static int workingDatabaseCommitted(void *document);

    // Record services.
    QVUIID nextIdee() override { return m_ideeGenerator.nextID(); }
    // Batch writers of entries (TLMAccountsDocumentEntryBatches.cpp) and removal rows
    // (TLMAccountsDocumentRemovals.cpp). A failed batch leaves its tables as they were and puts back
    // the modification times it set on the records.
    bool writeEntries(const TLMAccountEntryList &entries, sqlite3 *database) override;
    bool updateEntries(const TLMAccountEntryList &entries, sqlite3 *database) override;
    bool updateEntryFlagsInEntries(const TLMAccountEntryList &entries) override;
    // Stores the value each entry and schedule holds in `field` ("toFrom" or "description"; any other
    // name adds "unknownEntryDetailField" and writes nothing) with one new modification time, and
    // rewrites their split lines. `value` is not read: the records carry the new value already. A
    // null database means the document's.
    [[nodiscard]] bool updateEntryDetail(const QString &value, const TLMAccountEntryList &entries,
                                         const QList<std::shared_ptr<TLMAccountSchedule>> &schedules,
                                         const QString &field, sqlite3 *database);
    [[nodiscard]] bool updateToFrom(const QString &value, const TLMAccountEntryList &entries,
                                    const QList<std::shared_ptr<TLMAccountSchedule>> &schedules,
                                    sqlite3 *database);
    [[nodiscard]] bool updateDescription(const QString &value, const TLMAccountEntryList &entries,
                                         const QList<std::shared_ptr<TLMAccountSchedule>> &schedules,
                                         sqlite3 *database);
    // Removal rows in one of the removal tables of records (removedaccounts, removedcategories,
    // removedcheckaddresses, removedentries, removedfilters, removedfolders, removedschedules,
    // removedsummaries, removedtypes); any other name adds "unknownRemovedTableName" before any SQL.
    // Each row carries the time of the call as its removal time.
    bool addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                     sqlite3 *database) override;
    [[nodiscard]] bool addEntity(const QVUIID &idee, const QString &removedTableName, sqlite3 *database);
    // The recorded removal time of the record; 0.0 when none is recorded (no error) or for the null
    // identifier.
    [[nodiscard]] double removedDateForIdee(const QVUIID &idee, const QString &removedTableName,
                                            sqlite3 *database);
    TLMCurrencyList &currencies() override { return m_currencies; }
    // The document currency; without one, a new US dollar on each call, kept nowhere.
    std::shared_ptr<TLMCurrency> currency() override;
    // The first currency of that code, letter case ignored; null for none.
    std::shared_ptr<TLMCurrency> currencyWithCode(const QString &code) override;
    TLMCheckAddressList &checkAddresses() override { return m_checkAddresses; }
    TLMCheckToList &checkTos() override { return m_checkTos; }
    std::shared_ptr<TLMAccountPreferences> accountPreferencesForAccountWithIdee(const QVUIID &idee) override;
    void removeAccountPreferencesForAccountWithIdee(const QVUIID &idee) override;

    // Account preferences (TLMAccountsDocumentAccountPreferences.cpp): this installation's view
    // settings of each account, stored under its `uniqueID` and as the shared copy.
    QList<std::shared_ptr<TLMAccountPreferences>> accountPreferences() const { return m_accountPreferences; }
    // The first object of the list for that account, or null; makes nothing.
    std::shared_ptr<TLMAccountPreferences> _accountPreferencesForAccountWithIdee(const QVUIID &idee) const;
    // The dictionary archived in column 0 of the row; nullopt for no statement or an unreadable blob.
    static std::optional<QVariantMap> SQLite3ToAccountPreferencesDictionary(sqlite3_stmt *statement);
    // Refills the list: this installation's rows, then the shared rows of accounts it has none for;
    // every account takes its last check number and entry date from its shared row.
    [[nodiscard]] bool accountPreferences_Load();
    // Replaces this installation's and the shared rows with two rows per object, all or nothing.
    [[nodiscard]] bool accountPreferences_Save();
    [[nodiscard]] bool accountPreferences_Save(sqlite3 *database);

    // Check addresses and check payees, loaded when the document opens and written whole. A loader
    // replaces its list and answers true when every row was read (the list keeps the rows read
    // before a failure); the addresses come in payee-then-address order, the payees by name. A
    // saver writes its list in one savepoint, all or nothing: the addresses replace their table,
    // the payees update their rows by name or add rows and never delete one. The savers without
    // a handle use the document's and answer false when it has none.
    [[nodiscard]] bool checkAddresses_Load();
    [[nodiscard]] bool checkAddresses_Save(sqlite3 *database);
    [[nodiscard]] bool checkAddresses_Save();
    [[nodiscard]] bool checkTos_Load();
    [[nodiscard]] bool checkTos_Save(sqlite3 *database);
    [[nodiscard]] bool checkTos_Save();

    // The general table and the document's reads of its working database
    // (TLMAccountsDocumentGeneral.cpp, TLMAccountsDocumentVersions.cpp). The forms without a handle
    // use `database()` and answer false when there is none.

    // The general row's data version; 0 when it cannot be read.
    int32_t databaseDataVersion();
    // The general row's program version; empty when it cannot be read.
    QString databaseAppVersion();
    // Makes the opening indexes that are missing; a failure leaves its error in the scope.
    void manageDatabaseIndexes();
    QString documentID() const { return m_documentID; }
    // A null text gives a new identifier (a UUID text).
    void setDocumentID(const QString &documentID);
    // Reads the identifier (a new one when the stored one is shorter than 8 characters) and
    // writes it back.
    [[nodiscard]] bool documentID_Load();
    // Reads the general row into the document: currency, password, All Accounts settings (when
    // the preferences save them), selections, orders, print settings and identifier.
    [[nodiscard]] bool general_Load();
    // Writes the general row and the two orders in one savepoint.
    [[nodiscard]] bool general_Save();
    [[nodiscard]] bool general_Save(sqlite3 *database);
    [[nodiscard]] bool writeAccountsOrderToSQLite3();
    [[nodiscard]] bool writeAccountsOrderToSQLite3(sqlite3 *database);
    [[nodiscard]] bool writeSelectedAccountToSQLite3();
    [[nodiscard]] bool writeSelectedAccountToSQLite3(sqlite3 *database);
    // The smart folders and their order, after the smart-folder editor, in one savepoint.
    [[nodiscard]] bool writePostSmartFolderEditDataToSQLite3();
    [[nodiscard]] bool writePostSmartFolderEditDataToSQLite3(sqlite3 *database);
    // The password digest (empty for none) and whether the document is unlocked.
    QByteArray password() const { return m_password; }
    bool authenticated() const { return m_authenticated; }
    // The print settings dictionary (platform/QVPrintInfo.h); empty for none.
    QVariantMap printInfo() const { return m_printInfo; }

    // The document's accounts, smart folders and summaries: the lists themselves and their lookups
    // (TLMAccountsDocumentLists.cpp).
    QList<std::shared_ptr<TLMAccount>> &accounts() { return m_accounts; }
    QList<std::shared_ptr<TLMAccount>> &accounts_Visible() { return m_accounts_Visible; }
    QList<std::shared_ptr<TLMAccount>> &accounts_Hidden() { return m_accounts_Hidden; }
    std::shared_ptr<TLMAccount> accountWithIdee(const QVUIID &idee) const;
    QList<std::shared_ptr<TLMFilter>> &smartFolders() { return m_smartFolders; }
    TLMFilter *smartFolderWithIdee(const QVUIID &idee) const;
    // Appends a folder not yet in the list; null is ignored.
    void addSmartFolder(const std::shared_ptr<TLMFilter> &filter);
    // Takes the folder out of the list; nothing when it is not there or out of range.
    void removeSmartFolder(const TLMFilter *filter);
    void removeSmartFolderAtIndex(qsizetype index);
    // Every smart folder's rows, in one savepoint.
    [[nodiscard]] bool writeSmartFoldersToSQLite3(sqlite3 *database) const;
    // The smart folders' order text in the general row.
    [[nodiscard]] bool writeSmartFoldersOrderToSQLite3(sqlite3 *database) const;
    QList<std::shared_ptr<TLMAccountSummary>> &summaries() { return m_summaries; }
    TLMAccountSummary *summaryWithIdee(const QVUIID &idee) const;
    // The selected summary, else the first of the list; null for an empty list.
    TLMAccountSummary *selectedSummary() const;
    // Not retained: whoever removes the selected summary selects another.
    void selectSummary(TLMAccountSummary *summary) { m_selectedSummary = summary; }
    // Nothing when the index is out of range.
    void selectSummaryAtIndex(qsizetype index);
    // Adds a summary not yet in the list, with no entries of its own (All Accounts gathers them),
    // and sorts the list by name; null is ignored.
    void addSummary(const std::shared_ptr<TLMAccountSummary> &summary);
    // Takes the summary out of the list; when it was selected, the selection falls back to the
    // first summary rather than pointing at a summary the list no longer holds.
    void removeSummary(const TLMAccountSummary *summary);

    // The document's lists and their tables (TLMAccountsDocumentTables.cpp). A loader replaces
    // its list with the rows of its table and answers true when every row was read; after a
    // failure the list holds what was read before it. A saver writes its whole list in one
    // savepoint: true when all of it reached the database, otherwise every table is as it was and
    // no transaction is left open. Errors go to the caller's scope. The savers without a handle
    // use the document's own, and answer false when it has none.
    [[nodiscard]] bool categories_Load();
    [[nodiscard]] bool currencies_Load();
    [[nodiscard]] bool smartFolders_Load();
    [[nodiscard]] bool summaries_Load();
    [[nodiscard]] bool accounts_Load();
    [[nodiscard]] bool categories_Save(sqlite3 *database);
    [[nodiscard]] bool categories_Save();
    [[nodiscard]] bool currencies_Save(sqlite3 *database);
    [[nodiscard]] bool currencies_Save();
    [[nodiscard]] bool smartFolders_Save(sqlite3 *database);
    [[nodiscard]] bool smartFolders_Save();
    [[nodiscard]] bool summaries_Save(sqlite3 *database);
    [[nodiscard]] bool summaries_Save();
    [[nodiscard]] bool accounts_Save(sqlite3 *database);
    [[nodiscard]] bool accounts_Save();

    // Opening a package, or a legacy file, into the working database and the model
    // (TLMAccountsDocumentOpening.cpp and the files beside it).

    // Refusals, the working copy, the damage tests, the upgrade, this session's creator, the
    // merges of conflict versions and stray copies, then the load. False with `status` set to the
    // user-cancelled status when an alert has already told the user everything.
    [[nodiscard]] bool readFromURL(const QUrl &url, const QString &type, QVDocumentStatus *status);
    // Whether the next opens repair the working copy before testing it; the program sets it where
    // the user asks for a repair on opening.
    static void setRepairsWorkingDatabaseWhenOpening(bool repairs);
    static bool repairsWorkingDatabaseWhenOpening();
    // The merge engine, which lives above the store: the layer that has it installs it.
    static void setDatabaseMerger(const TLMAccountsDocumentDatabaseMerger &merger);
    static TLMAccountsDocumentDatabaseMerger databaseMerger();
    // Tells the user that a database was written by a newer program version and cannot be opened.
    static void handleDocumentAtURL(const QUrl &url, const QString &workingDatabasePath,
                                    bool hasBeenModifiedByNewerVersionOnAnotherDevice);
    // The identity text of a database file (coordinated once the document is open); empty when
    // there is none or it cannot be read.
    QString loadDocumentIDFromDatabaseAtPath(const QString &path);
    static QString _loadDocumentIDFromDatabaseAtPath(const QString &path);
    // Appends this session's creator to the creators table, names it in the general row and
    // points the generator at it; false when any of that failed.
    [[nodiscard]] bool initIdeeGenerator();
    // Automatic backups (TLMAccountsDocumentBackup.cpp). Makes the package's backup when one is
    // due: before the first use by this program version (`databaseAppVersion`, the version that last
    // wrote the document, differs from it), else when the newest backup is `backupInterval` whole
    // days old or there is none. Failures are logged only.
    void backup(const QString &databaseAppVersion);
    // The same backup for an open whose window is to show: the package is copied now, and the copy
    // compressed and named on the backups' worker once the window shows (or the document goes).
    void backupAfterWindowShows(const QString &databaseAppVersion);
    // The package's copy for a due backup, in a hidden work folder; none when no backup is due or
    // the copy failed (logged).
    std::optional<TLMBackupArchiveJob> copyPackageForBackup(const QString &databaseAppVersion);
    // Hands the open's backup, when it has one waiting, to the backups' worker.
    void startPendingBackup();
    // The document's backups (archives, compressed files and plain package copies), newest first.
    QStringList backupFilePaths();
    // Damaged documents (TLMAccountsDocumentDamage.cpp). Each answers 1 when the working database
    // is usable now, 0 when it could not be made so (errors in the current scope) or the user could
    // not be asked, -1 when the user cancelled or nothing was restored. Only a restored backup
    // writes the package.
    //
    // Asks whether to repair the damaged working database, restore a backup or cancel.
    int32_t presentDocumentIsDamaged();
    // Repairs the working database, and shows what it could not keep before the user agrees.
    int32_t repairDocument();
    // Restores the most recent usable automatic backup in place of the working and the package's
    // database, each replaced whole, once the user agrees (TLMAccountsDocumentBackupRestore.cpp).
    int32_t restoreRecentAutomaticBackup();
    // One line on the working database's accounts and entries for the log of support requests;
    // null, with the error in the current scope, when it cannot be read.
    QString diagnosticsStringForSupport();
    // Schema upgrade (TLMAccountsDocumentUpgrade.cpp). Brings the closed database file at `path`,
    // of data version 9 to 27, to the current version in place, through a connection of its own;
    // callers pass a copy (the working database, a restore candidate, a merge's scratch copy),
    // never the package's own file. True when the file needed nothing (version 28 or later: it is
    // neither opened nor repaired) or was upgraded; false when the user declined the question (only
    // asked with `askBeforeUpgrading`), when the version is older than 9 or cannot be read (the
    // file is left as it was), or when a step failed (the steps done stay, the version does not
    // change). A failure's errors are in the caller's error scope under "upgradingDatabase"; with
    // `askBeforeUpgrading` they have also been shown.
    [[nodiscard]] static bool upgrade(const QString &path, bool askBeforeUpgrading);
    // Asks whether to update a document of that data version; true at once for a version above 27.
    [[nodiscard]] static bool handleWillBeUpgradedByTallomir(int dataVersion);

    // Loading the document's data (TLMAccountsDocumentLoading.cpp). Loads the package or working
    // database at the path: 1 when loaded, 0 when the load failed (errors in the current scope, the
    // working database closed), -1 when the user declined to convert an older Accounts file. An
    // older Accounts file is converted into a new package at the first-document path or where the
    // user chooses, all or nothing: after a failure nothing new is left there.
    [[nodiscard]] int32_t openAccountsFileAtPath(const QString &path);
    // Loads every document-level table into the model, writes the general row back and sorts the
    // accounts into visible and hidden ones; false at the first loader that fails.
    [[nodiscard]] bool loadAccountsData();

    // Accounts files of earlier versions, single property lists (TLMAccountsDocumentLegacyFile.cpp).
    // They come from outside: a value of the wrong kind counts as absent, and a reference made
    // from it names no record. Main thread only.
    //
    // Fills the model of a new document from the file (accounts, categories, currencies, smart
    // folders, summaries, the older preferences' account preferences, the All Accounts settings,
    // the password), each record with a new identifier and every reference by number rewritten into
    // the identifier it names. A file that is no property-list dictionary changes nothing.
    void load_PreDatabase(const QString &path);
    void load_PreDatabase(QVariantMap file);
    // Every category of the trees (a dictionary's descendants under "children") in pre-order.
    static QVariantList load_PreDatabase_Categories(const QVariantList &categories);
    static QVariantList load_PreDatabase_CategoryChildren(const QVariantMap &category);
    // Rewrites a file of the first generation into a copy in the run's temporary folder, its
    // accounts in the current form and the currency rates rebased on the local currency (left as
    // they are, and logged, when that cannot be done); the copy's path, or null with the reason
    // logged. The file itself is only read.
    QString upgrade1xTo2x(const QString &path);

    // What the loaders and savers use of the lists. Categories (TLMAccountsDocumentCategories.cpp):
    // the top-level list, and the flat list built anew from it.
    TLMAccountEntryCategoryList &categories() { return m_categories; }
    TLMAccountEntryCategoryList recacheAllCategories();
    // Currencies (TLMAccountsDocumentCurrencies.cpp). The currency code of the user's locale;
    // empty when it has none.
    static QString localCurrencyCode();
    void setCurrency(const std::shared_ptr<TLMCurrency> &currency);
    // A document that names no currency of its own takes the locale's, else US dollars, else its
    // first (made when it has none).
    void chooseCurrencyIfNone();

    // The records a new document and a new account start with (TLMAccountsDocumentDefaults.cpp).
    // Each call makes new records, each but the currencies with the next identifier, in the order
    // made; nothing is stored in the document or written. The two lists come from the resources;
    // a missing or unreadable list file is not an error.
    //
    // The top-level categories of categories.plist in file order, each followed in identifiers
    // by its descendants, children sorted by name; empty without the file.
    TLMAccountEntryCategoryList defaultCategories();
    // The currencies of currencies.plist sorted by code (the US dollar without the file), then the
    // local currency when the list lacks it; the local currency takes the locale's symbol and
    // separators. A locale without a currency adds none.
    TLMCurrencyList defaultCurrencies() const;
    // The sixteen entry types of a new account, sorted by name.
    QList<std::shared_ptr<TLMAccountEntryType>> defaultTypes();
    // The sixteen summaries of a new account or document, sorted by name (" Custom..." first).
    QList<std::shared_ptr<TLMAccountSummary>> defaultSummaries();
    // The smart folders "This Year" and "Last Year", each with one date condition.
    QList<std::shared_ptr<TLMFilter>> defaultSmartFolders();
    // A new empty list: entry types belong to accounts, never to the document.
    QList<std::shared_ptr<TLMAccountEntryType>> types() const { return {}; }
    // The folder the two list files are read from, ":/" unless set; an empty text restores it.
    static void setDefaultListsFolder(const QString &folder);
    static QString defaultListsFolder();
    // All Accounts smart folders and summaries (the summaries' rows: TLMAccountsDocumentSummaries.cpp).
    // The writers leave the lists alone; the forms without a handle use `database()` and answer
    // false when there is none.
    void removeAllSmartFolders() { m_smartFolders.clear(); }
    // Replaces every All Accounts summary row by the list, in one savepoint.
    [[nodiscard]] bool writeSummaries();
    [[nodiscard]] bool writeSummariesToSQLite3(sqlite3 *database) const;
    // Updates the summary's row, or inserts it as an All Accounts summary.
    [[nodiscard]] bool writeSummary(const TLMAccountSummary &summary);
    [[nodiscard]] bool writeSummary(const TLMAccountSummary &summary, sqlite3 *database) const;
    // Sets the summary's modification time to now and stores it; a failure keeps the old time.
    [[nodiscard]] bool updateSummaryModifiedDate(TLMAccountSummary &summary);
    [[nodiscard]] bool updateSummaryModifiedDate(TLMAccountSummary &summary, sqlite3 *database) const;
    // Deletes every All Accounts summary row; an account's stay.
    [[nodiscard]] bool removeSummariesFromSQLite3(sqlite3 *database) const;
    // Deletes the summary's row, with its tombstone dated now when bit 0x1 of the style is set
    // (TLMSummaryTrackRemovesRecord). Leaves the list alone: the caller removes it from the list
    // once the row is gone.
    [[nodiscard]] bool removeSummary(const TLMAccountSummary &summary, sqlite3 *database,
                                     int32_t trackRemovesStyle) const;

    // Accounts across the document (TLMAccountsDocumentAccounts.cpp). The lists are new lists in
    // account order; an account is unlocked while its own `authenticated` is true.
    QList<std::shared_ptr<TLMAccount>> accounts_All() const { return m_accounts; }
    QList<std::shared_ptr<TLMAccount>> accounts_Locked() const;
    QList<std::shared_ptr<TLMAccount>> accounts_Unlocked() const;
    // Locked accounts included.
    QList<std::shared_ptr<TLMAccount>> accounts_IncludedInAllAccounts() const;
    QList<std::shared_ptr<TLMAccount>> accounts_ExcludedFromAllAccounts() const;
    // The first account of exactly that name, letter case counting.
    std::shared_ptr<TLMAccount> accountWithName(const QString &name) const;
    // The first account whose identifier, encoded through the creators controller, is that one; an
    // account whose creator the controller does not know is skipped.
    std::shared_ptr<TLMAccount> accountWithEncodedIdee(const QVEncodedUIID &encoded) const;
    // The first account whose smart folders (folders) hold that very object.
    std::shared_ptr<TLMAccount> accounts_AccountWithFilter(const TLMFilter *filter) const;
    std::shared_ptr<TLMAccount> accounts_AccountWithFolder(const TLMAccountFolder *folder) const;
    // The window's selection, stored in the general row.
    void setCurrentAccountIdee(const QVUIID &idee) { m_currentAccountIdee = idee; }
    void setCurrentSubAccountIdee(const QVUIID &idee) { m_currentSubAccountIdee = idee; }
    // The sub-accounts of All Accounts are the document's smart folders: the list itself, and
    // null for an index outside it or an unknown identifier.
    QList<std::shared_ptr<TLMFilter>> &subAccounts() { return m_smartFolders; }
    TLMFilter *subAccountAtIndex(qsizetype index) const;
    TLMFilter *subAccountWithIdee(const QVUIID &idee) const { return smartFolderWithIdee(idee); }

    // The two halves of transfers (TLMAccountsDocumentLinkedEntries.cpp). The other half is looked
    // for in the account the entry names, member of All Accounts or not, and else among the All
    // Accounts entries.
    // Null when the entry is not linked or its account is gone.
    std::shared_ptr<TLMAccount> entry_LinkedAccount(const TLMAccountEntry &entry) const;
    std::shared_ptr<TLMAccountEntry> entry_LinkedEntry(const TLMAccountEntry &entry) override;
    // The other halves of the entries that have one, in the entries' order.
    TLMAccountEntryList entries_LinkedEntries(const TLMAccountEntryList &entries);
    // Rebuilds the other half from the entry and answers it; the caller stores it.
    std::shared_ptr<TLMAccountEntry> entry_SyncToLinkedEntry(TLMAccountEntry &entry) override;
    // Gives each linked entry of the account (of every account) the name of its other half's
    // account as to/from, and stores the entries that changed in one savepoint. A failed write
    // puts their old to/froms back, with the errors in the caller's scope; nothing changed is true.
    [[nodiscard]] bool account_SyncLinkedEntries(TLMAccount &account);
    [[nodiscard]] bool accounts_SyncLinkedEntries();

    // All Accounts (TLMAccountsDocumentAllAccounts.cpp): its members are the accounts that are
    // unlocked and not excluded. The entries are cached on first use, in account order, each
    // account's own list before its folders'; the cache is not kept up to date, so whoever changes
    // entries or membership resets it.
    TLMAccountEntryList allAccountsEntries();
    // The same entries as the members' lists themselves, one per account and folder, cached alike.
    const QList<TLMAccountEntryList> &allAccountsLists();
    void resetAllAccountsEntries();
    // Whether the account's entries are All Accounts': unlocked and not excluded.
    static bool isAllAccountsMember(const TLMAccount &account);
    TLMAccountEntryList entries() { return allAccountsEntries(); }
    // The first cached entry with that identifier.
    std::shared_ptr<TLMAccountEntry> entryWithIdee(const QVUIID &idee);
    // The cached entry of the earliest (latest) date, the first met among equals; null for none.
    std::shared_ptr<TLMAccountEntry> allAccountsFirstEntry();
    std::shared_ptr<TLMAccountEntry> allAccountsLastEntry();
    // Totals in the document currency, each addend converted from its account's currency and
    // rounded to cents, the sum rounded again. The balance is 0 while the document is locked.
    double allAccountsBalance();
    double allAccountsTodaysBalance();
    double allAccountsStartingBalance();
    double allAccountsResolvedBalance();
    double allAccountsUnresolvedBalance();
    double allAccountsDebitsTotal();
    double allAccountsDepositsTotal();
    // All seven at once, the entries walked once, as the All Accounts view shows them together.
    struct AllAccountsTotals
    {
        double balance = 0;
        double todaysBalance = 0;
        double startingBalance = 0;
        double resolvedBalance = 0;
        double unresolvedBalance = 0;
        double debitsTotal = 0;
        double depositsTotal = 0;
    };
    AllAccountsTotals allAccountsTotals();
    // Logs the identifiers that two of the record tables share (TLMAccountsDocumentDuplicateIdees.cpp).
    void duplicateIdeesDiagnostic();

    // The document password and the All Accounts view settings (TLMAccountsDocumentPassword.cpp,
    // TLMAccountsDocumentAllAccountsFilter.cpp). A password only locks the views; nothing is
    // encrypted with it.
    // A digest (TLMAccount::passwordDigest); an empty one stores the digest of the empty text.
    void setPassword(const QByteArray &digest);
    void setAuthenticated(bool authenticated) { m_authenticated = authenticated; }
    // Whether the document is unlocked afterwards. A null text answers false and changes nothing;
    // the right password unlocks; a wrong one leaves the document as it was.
    bool authenticate(const QString &password);
    QList<std::shared_ptr<TLMAccount>> authenticatedAccounts() const;
    void setAllAccountsFilterType(int32_t type) { m_allAccountsFilterType = type; }
    // A null text stores the empty text.
    void setAllAccountsFilterData(const QString &data);
    void setAllAccountsResolvedFilterType(int32_t type) { m_allAccountsResolvedFilterType = type; }
    void setAllAccountsTaxDeductibleFilterType(int32_t type) { m_allAccountsTaxDeductibleFilterType = type; }
    void setAllAccountsReconciledFilterType(int32_t type) { m_allAccountsReconciledFilterType = type; }
    void setAllAccountsDateFilterType(int32_t type) { m_allAccountsDateFilterType = type; }
    void setAllAccountsDateFilterStartDate(int32_t date) { m_allAccountsDateFilterStartDate = date; }
    void setAllAccountsDateFilterEndDate(int32_t date) { m_allAccountsDateFilterEndDate = date; }
    // A new quick filter of the All Accounts settings, its entry dates those of the cached entries.
    std::shared_ptr<TLMFilter> allAccountsFilter();
    // The earliest and latest dates of the All Accounts entries; none while there are none.
    std::optional<std::pair<int32_t, int32_t>> allAccountsFirstAndLastEntryDates();

    // Categories at document level (TLMAccountsDocumentCategories.cpp,
    // TLMAccountsDocumentCategoryUse.cpp). Lookups by text walk the flat list, built when there is
    // none; texts match exactly first, then ignoring letter case. The lookup by identifier answers
    // from the tree as it is now, through an index rebuilt whenever it finds the tree changed.
    TLMAccountEntryCategoryList allCategories() override;
    QStringList allCategoriesFullNames();
    // Null for the null identifier.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) override;
    // A top-level category; null for an empty text.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithName(const QString &name) override;
    std::shared_ptr<TLMAccountEntryCategory> categoryWithFullName(const QString &fullName) override;
    // The category of that full name, its missing levels made with new identifiers and stored in
    // one savepoint. When they cannot be stored none of them stays, in the tree or the table, and
    // the answer is null with the errors in the caller's scope. Null for an empty text.
    [[nodiscard]] std::shared_ptr<TLMAccountEntryCategory>
    addCategoryWithFullName(const QString &fullName) override;
    // The non-empty names of the text split at ":" (Auto, Fuel, Diesel), and the full name of each
    // level (Auto, Auto:Fuel, Auto:Fuel:Diesel).
    static QStringList categoryNamesInString(const QString &text);
    static QStringList categoryFullNamesInString(const QString &text);
    // Whether an entry, split line, schedule or schedule's split line of any account names it
    // (locked, hidden and excluded accounts too); the second asks it of the descendants only.
    bool categoryIsInUse(const TLMAccountEntryCategory &category) override;
    bool categoryChildrenAreInUse(const TLMAccountEntryCategory &category);
    // Makes every entry, split line and schedule that names the old category name the new one, and
    // stores them in one savepoint. After a failure the records in memory are as they were and the
    // errors are in the caller's scope. The tree, filters and summaries are left alone.
    [[nodiscard]] bool substituteCategoryIdee(const QVUIID &newIdee, const QVUIID &oldIdee);
    // Merges the members into the survivor, all or nothing: every record naming a member names the
    // survivor, the members' children move under it, the members leave the tree, the survivor takes
    // `name` and the modified date `now`, and the category rows are rewritten, in one savepoint.
    // After a failure the tree and the records in memory are as they were and the errors are in
    // the caller's scope. The flat list is the caller's to rebuild.
    [[nodiscard]] bool mergeCategories(const std::shared_ptr<TLMAccountEntryCategory> &survivor,
                                       const TLMAccountEntryCategoryList &members, const QString &name,
                                       double now);

    // Currencies, check addresses and identifiers in use (TLMAccountsDocumentCurrencies.cpp,
    // TLMAccountsDocumentCheckAddressUse.cpp).
    // Whether an account uses that very currency object.
    bool currencyIsInUse(const TLMCurrency *currency) const;
    // Whether an entry of an account's own list names the check address; folders and schedules
    // are not looked at.
    bool checkAddressIsInUse(const QVUIID &idee);
    QVUIID nextID() { return nextIdee(); }
    int32_t version() const { return 1; }

private:
    // The background save's copy: started on a worker, which copies under the package's
    // coordinated write only while the package's database keeps the stamp the save chose a copy
    // by, and completed back on this thread with what the worker saw.
    [[nodiscard]] bool startBackgroundCopy(const std::optional<QVFileStamp> &packageDatabaseBefore);
    // The records of `database`, with the statement kept with the connection when `keep`.
    [[nodiscard]] static std::optional<TLMModificationData> readModificationData(sqlite3 *database,
                                                                                 bool keep);
    void backgroundCopyCompleted(const TLMBackgroundCopyResult &result);
    // Shows what a failed background save collected, once for a copy that keeps failing.
    void showBackgroundSaveFailure();
    int32_t m_openingState = openingStateOpening;
    std::unique_ptr<QVUIIDCreatorsController> m_creatorsController;
    QVUIIDGenerator m_ideeGenerator;
    sqlite3 *m_database = nullptr;
    double m_workingDatabaseModifiedDateBeforeUserInteraction = 0;
    double m_lastModifiedDate = 0;
    bool m_isDeleting = false;
    bool m_isClosingAbnormally = false;
    qint64 m_canSaveOrSync = 0;
    std::mutex m_saveOrSyncDataLock;
    double m_autosaveInterval = 60;
    QList<std::shared_ptr<TLMAccountPreferences>> m_accountPreferences;
    QList<std::shared_ptr<TLMFilter>> m_smartFolders;
    QList<std::shared_ptr<TLMAccountSummary>> m_summaries;
    TLMAccountEntryCategoryList m_categories;
    TLMCurrencyList m_currencies;
    TLMCheckToList m_checkTos;
    TLMCheckAddressList m_checkAddresses;
    int32_t m_allAccountsFilterType = 0;
    int32_t m_allAccountsResolvedFilterType = 82;
    int32_t m_allAccountsTaxDeductibleFilterType = 92;
    int32_t m_allAccountsReconciledFilterType = 102;
    int32_t m_allAccountsDateFilterType = 60;
    int32_t m_allAccountsDateFilterStartDate = 0;
    int32_t m_allAccountsDateFilterEndDate = 0;
    QVUIID m_currentAccountIdee;
    QVUIID m_currentSubAccountIdee;
    QString m_preDeletionDocumentName;
    TLMAccountEntryCategoryList m_allCategories;
    QStringList m_allCategoriesFullNames;
    // The flat list's categories by identifier, the first of each identifier; built with it.
    QHash<quint64, std::shared_ptr<TLMAccountEntryCategory>> m_categoriesByIdee;
    std::shared_ptr<TLMCurrency> m_currency;
    QList<std::shared_ptr<TLMAccount>> m_accounts_Visible;
    QList<std::shared_ptr<TLMAccount>> m_accounts_Hidden;
    QList<std::shared_ptr<TLMAccount>> m_accounts;
    QByteArray m_password;
    QString m_documentID;
    bool m_handlingDocumentNoLongerInSandbox = false;
    QString m_workingDatabasePath;
    bool m_usingSecurityScopedResource = false;
    bool m_savingOrSyncingInBackground = false;
    qint64 m_saveOrSyncID = 0;
    qint64 m_saveOrSyncIDCounter = 0;
    bool m_authenticated = false;
    TLMAccountSummary *m_selectedSummary = nullptr; // not owned
    TLMAccountEntryList m_allAccountsEntries;
    QString m_allAccountsFilterData;
    std::atomic<bool> m_savingThreaded = false;
    std::atomic<bool> m_copyingInBackground = false;
    // Above 0 while an open or a save writes records of its own, which bring no save forward.
    int m_ownWrites = 0;
    // While an open reads the package: what changes the working copy then is the open's own.
    bool m_readingDocument = false;

    // Save timer and background save.
    std::unique_ptr<QTimer> m_saveTimer;
    std::unique_ptr<QTimer> m_saveInBackgroundTimer;
    QString m_documentVolumePath;
    // The path and stamp of the package database as this document last wrote it.
    QString m_writtenPackageDatabasePath;
    std::optional<QVFileStamp> m_writtenPackageDatabaseStamp;
    // The modification records that write put there, when the document knows them.
    std::optional<TLMModificationData> m_writtenPackageModificationData;
    bool m_copyFailureShown = false;
    bool m_volumeAlertShown = false;
    // The window controller wrote its account preferences inside a preparation that was then
    // rolled back; it counts them as saved, so the next preparation writes them itself.
    bool m_accountPreferencesRolledBack = false;
    QTimer &singleShotTimer(std::unique_ptr<QTimer> &timer, void (TLMAccountsDocument::*action)());

    // Closing and location troubles.
    std::unique_ptr<QTimer> m_presentItemIsInTrashTimer;
    std::unique_ptr<QTimer> m_noLongerInSandboxTimer;
    // Stops every timer aimed at the document.
    void cancelTimedRequests();
    QVariantMap m_saveThreadedResults;

    // Synchronous save and writing the model into a file. `saveThreaded` runs `work` on a worker
    // thread of its own while the calling thread turns its event loop for all but user input, and
    // answers the worker's answer; `m_saveThreadedResults` holds it ("result") and, when it is
    // false, the worker's errors ("errors").
    [[nodiscard]] bool saveThreaded(const std::function<bool()> &work);
    void saveThreadedWorker(const std::function<bool()> &work);
    [[nodiscard]] bool writeModelToSQLite3(sqlite3 *database);

    // Outside changes.
    std::unique_ptr<QVFilePresenter> m_filePresenter;
    std::unique_ptr<QTimer> m_syncInBackgroundTimer;
    std::unique_ptr<QTimer> m_reopenInPlaceTimer;
    // Calls queued for the main thread go with the document.
    std::unique_ptr<QObject> m_queuedCallsContext;
    QObject &queuedCallsContext();
    void presentPackage();
    // Points the presenter at the new location, or starts presenting once the document is open.
    void followFileURL(const QUrl &url);
    void reopenInPlaceLater();
    // A new package at `destination` holding the working database, replacing what was there.
    [[nodiscard]] bool saveWorkingDatabaseAsPackageAtPath(const QString &destination);

    // The general table.
    QVariantMap m_printInfo;

    // Writing a new package: the new document's records written, loaded and saved in the package
    // at `building`, or the working database merged into it; then the package put at `path`.
    [[nodiscard]] bool fillNewPackage(const QString &building);
    [[nodiscard]] bool mergeIntoNewPackage();
    // The window's title and the display name follow the package's path.
    void followPackageName();
    [[nodiscard]] bool writeGeneralRow(sqlite3 *database);

    // The working database's repair (TLMAccountsDocumentWorkingDatabaseRepair.cpp). A writer
    // that finds its table damaged inside a transaction that it did not open cannot close the
    // connection under it: it leaves its tables here, and the transaction's owner repairs them
    // once its transaction is over.
    QStringList m_workingDatabaseRepairTables;
    // Closes the connection, repairs the working file with the tables that may lose their rows and
    // reopens it; false, with the errors in the current scope, when the file is not repaired.
    [[nodiscard]] bool repairWorkingDatabase(const QStringList &optionalTables);
    // Runs `transaction` (a unit that writes in a savepoint of its own) and, when a writer inside it
    // left tables to repair, repairs them and runs it once more.
    [[nodiscard]] bool runRepairingWorkingDatabaseOnce(const QString &failure,
                                                       const std::function<bool(sqlite3 *)> &transaction);

    // The All Accounts cache: each member's lists as they were when it was built, shared with the
    // accounts (a list an account changes afterwards is copied then), and the one list joined from
    // them, made when first asked for in m_allAccountsEntries.
    std::optional<QList<TLMAccountEntryList>> m_allAccountsLists;
    bool m_allAccountsEntriesJoined = false;

    // The open's backup copy, waiting for the window to show before it is compressed.
    std::optional<TLMBackupArchiveJob> m_pendingBackup;
    // Background merges: their threads go first when the document goes, once told to stop.
    TLMBackgroundThreads m_backgroundMerges{[this] { cancelSaveOrSync(); }};
};
