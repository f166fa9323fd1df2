// Automatic backups made by the open: their folder and names, when a periodic one is due, the
// plain copy kept when compression fails, a folder renamed with its document, a file in the
// folder's place, identities that would lead outside the backups folder, work folders that killed
// backups left, the coordinated read of an open document, and the compression of an open's backup
// after its window shows, which neither a save nor a close waits for.

#include "store/TestAccountsDocumentWindow.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "platform/QVFileCoordinator.h"
#include "sqlite/QVsqlite3.h"
#include "store/backup/TLMBackupArchiver.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentPreferences.h"
#include "support/TestClock.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

// Appears in the package's general row and in the backup folder's name, which is how
// documentFolder() knows where the backups go.
const QString backupIdentity = QStringLiteral("0F2A6C1E-7B3D-4E59-A1C8-9D0E2F3A4B5C");

// Installs itself as the shared preferences when made and clears them when destroyed, so the
// interval holds for exactly the object's lifetime. Two at once would not nest: the end of either
// leaves no preferences installed.
class IntervalPreferences : public TLMAccountsDocumentPreferences
{
public:
    explicit IntervalPreferences(int days) : days(days) { setSharedPreferences(this); }
    ~IntervalPreferences() override { setSharedPreferences(nullptr); }
    void setAccountsFileLocation(const QString &) override {}
    int backupInterval() const override { return days; }
    int days;
};

// Every item under the folder, as paths relative to it, hidden ones included.
QStringList everythingIn(const QString &folder)
{
    QStringList items;
    // Hidden brings in the dot-named work folders, and System the pipes and broken links that Qt
    // otherwise leaves out. Linked folders are listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, so the list is sorted for comparing with fixed lists.
    items.sort();
    return items;
}

// Gives each test an empty backups folder and a new package with a known identity, marked as
// written by the running version. Tests then either open the package as a whole, through open(),
// or call backup() on a document that prepare() has given just its location and identity.
class TLMAccountsDocumentBackup : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        application.makesFolders = true;
        // The merge engine lives above the store: here every merge is one that finds nothing new.
        TLMAccountsDocument::setDatabaseMerger(
            {[](TLMAccountsDocument &document, const QString &) { return document.closeDatabase(); },
             [](const QString &, const QString &) { return true; }});
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
        // Comes after the package exists. With the running version in the row, an open has no
        // earlier version to back up for; a test that wants that writes "0.9" over it.
        writeGeneralRow(TALLOMIR_VERSION, backupIdentity);
    }
    void TearDown() override
    {
        // The merger is static, so without this the test's lambdas would stay in force for
        // whatever runs next.
        TLMAccountsDocument::setDatabaseMerger({});
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabase() const { return QDir(packagePath()).filePath(QStringLiteral("Accounts.db")); }
    static QString documentFolder(const QString &name = QStringLiteral("Accounts"))
    {
        return QDir(TLMBackupsFolder()).filePath(QStringLiteral("%1 (%2)").arg(name, backupIdentity));
    }
    // Leaves out hidden entries, so a work folder still in use doesn't count as a backup;
    // everythingIn() shows those too. Gives an empty list when the folder doesn't exist.
    static QStringList backups(const QString &folder = documentFolder())
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    void writeGeneralRow(const char *appVersion, const QString &documentID) const
    {
        // Both values go in through one arg() call, which does not look for markers in text it has
        // just inserted.
        execOnFile(packageDatabase(),
                   qPrintable(QStringLiteral("UPDATE general SET appVersion='%1', documentID='%2'")
                                  .arg(QLatin1String(appVersion), documentID)));
    }

    // One open by a new document, as one run of the program makes it.
    bool open()
    {
        TLMAccountsDocument document;
        // Each run gets its own file, "working-1", then "working-2", so no open finds the working
        // database of the one before.
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working-%1").arg(++runs)));
        QVDocumentStatus status;
        const bool opened =
            document.readFromURL(QUrl::fromLocalFile(packagePath()), QStringLiteral("Accounts"), &status);
        // No window is made in this function, yet the backup has to be finished when it returns:
        // the tests look at the archive straight afterwards.
        std::ignore = document.closeDatabase();
        return opened;
    }

    // A document of the package with its identity loaded, as the open has it when it backs up.
    void prepare(TLMAccountsDocument &document) const
    {
        // No database is opened. Tests that use this call backup() directly and find its result as
        // soon as it returns.
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setDocumentID(backupIdentity);
    }

    QTemporaryDir folder;
    TestPrompter prompter;
    TestApplication application;
    int runs = 0;
};

TEST_F(TLMAccountsDocumentBackup, AnOpenMakesAZipOfThePackageNamedForTheDayAndTheVersionThatWroteIt)
{
    // Fixes the day in the names: 4 July 2026 becomes "7_4_2026", without leading zeros.
    const TestClock clock(QDateTime(QDate(2026, 7, 4), QTime(10, 0)));
    const struct
    {
        const char *name;
        const char *appVersion;
        // The cases build on one another, as nothing is removed between them: each list is the one
        // before plus the backup that this open adds.
        QStringList backups;
    } cases[] = {
        {"the first open by the version that wrote it",
         TALLOMIR_VERSION,
         {QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts.zip")}},
        {"written by an earlier version",
         "0.9",
         {QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts.zip"),
          QStringLiteral("Accounts_7_4_2026_Before_1.0.tlaccounts.zip")}},
        {"that version again the same day",
         "0.9",
         {QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts.zip"),
          QStringLiteral("Accounts_7_4_2026_Before_1.0.tlaccounts.zip"),
          QStringLiteral("Accounts_7_4_2026_Before_1.0_1.tlaccounts.zip")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Decides the name: the running version gives "_1.0", an earlier one "_Before_1.0", and a
        // repeat of that on the same day adds "_1".
        writeGeneralRow(c.appVersion, backupIdentity);
        TestLogCapture log;
        ASSERT_TRUE(open());
        EXPECT_EQ(QDir(TLMBackupsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Accounts (%1)").arg(backupIdentity)});
        // Nothing but the backups: no work folder stays behind.
        EXPECT_EQ(everythingIn(documentFolder()), c.backups);
        // The last name is also the newest here, because the sort puts "1" before "B" and, after
        // "Before_1.0", "." before "_".
        const QString newest = QDir(documentFolder()).filePath(c.backups.last());
        EXPECT_TRUE(log.contains(QStringLiteral("Created automatic backup at %1.").arg(newest)));
    }

    const QString archive = QDir(documentFolder()).filePath(cases[2].backups.last());
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // The outside check is made just where an unzip program is installed; the checks after it need
    // none.
    if (!unzip.isEmpty()) {
        QProcess test;
        test.start(unzip, {QStringLiteral("-t"), archive});
        ASSERT_TRUE(test.waitForFinished(30000));
        EXPECT_EQ(test.exitCode(), 0);
    }
    QVError error;
    // With false the entries are listed without unpacking: the package folder, with its closing
    // slash, and the database. With true, below, the single path is that of the unpacked package
    // folder.
    const auto entries = QVNSFileManagerAdditions::contentsOfFileArchiveAtPath(archive, false, &error);
    EXPECT_EQ(entries->filePaths(), QStringList({QStringLiteral("Accounts_7_4_2026_Before_1.0_1.tlaccounts/"),
                                                 QStringLiteral("Accounts_7_4_2026_Before_1.0_1.tlaccounts/"
                                                                "Accounts.db")}));
    const auto extracted = QVNSFileManagerAdditions::contentsOfFileArchiveAtPath(archive, true, &error);
    ASSERT_EQ(extracted->count(), 1);
    // The open leaves the package's database as it was archived, so the two can be compared byte
    // for byte.
    EXPECT_EQ(readTestFile(QDir(extracted->filePathAtIndex(0)).filePath(QStringLiteral("Accounts.db"))),
              readTestFile(packageDatabase()));
}

TEST_F(TLMAccountsDocumentBackup, LinksAndPipesInThePackageAreLeftOutOfTheBackup)
{
    const QString outside = folder.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(writeTestFile(outside, "not the document's"));
    ASSERT_TRUE(QFile::link(outside, QDir(packagePath()).filePath(QStringLiteral("Link.txt"))));
    // Opening a pipe for reading blocks while nobody writes to it, so a copy that treated this as
    // an ordinary file would hang the test.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(QDir(packagePath()).filePath(QStringLiteral("Pipe"))).constData(), 0600),
        0);
    // An ordinary folder with a file, to show that subfolders are kept and that leaving out the
    // link and the pipe doesn't cut the copy short.
    ASSERT_TRUE(QDir(packagePath()).mkdir(QStringLiteral("Folder")));
    ASSERT_TRUE(writeTestFile(QDir(packagePath()).filePath(QStringLiteral("Folder/Note.txt")), "kept"));

    ASSERT_TRUE(open());
    ASSERT_EQ(backups().size(), 1);
    QVError error;
    const auto extracted = QVNSFileManagerAdditions::contentsOfFileArchiveAtPath(
        QDir(documentFolder()).filePath(backups().first()), true, &error);
    ASSERT_TRUE(extracted) << error.description().toStdString();
    ASSERT_EQ(extracted->count(), 1);
    EXPECT_EQ(everythingIn(extracted->filePathAtIndex(0)),
              QStringList({QStringLiteral("Accounts.db"), QStringLiteral("Folder"),
                           QStringLiteral("Folder/Note.txt")}));
    // Leaving the link out must not touch the file it names.
    EXPECT_EQ(readTestFile(outside), QByteArray("not the document's"));
}

// The package holds the damaged database until the open ends: the backup is of the document as
// the user goes on with it, so that the newest backup is never the file just repaired.
TEST_F(TLMAccountsDocumentBackup, ARepairedDocumentIsBackedUpAsRepaired)
{
    const TestClock clock(QDateTime(QDate(2026, 7, 4), QTime(10, 0)));
    // Gives the table a row to lose, so that the count of 0 at the end is a result of the repair
    // and not of a table that was empty from the start.
    execOnFile(packageDatabase(), "INSERT INTO folders (name,creator,number) VALUES ('Archive',0,10009)");
    ASSERT_TRUE(corruptTableOnFile(packageDatabase(), "folders"));
    // Confirms that the damage took. Without it, an open that found nothing wrong would leave the
    // rest of the test proving little.
    ASSERT_NE(textOnFile(packageDatabase(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    // Repair, then OK to the loss of the folders.
    prompter.answers = {0, 0};

    ASSERT_TRUE(open());

    const QString name = QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts");
    ASSERT_EQ(backups(), QStringList{name + QStringLiteral(".zip")});
    QVError error;
    const auto extracted = QVNSFileManagerAdditions::contentsOfFileArchiveAtPath(
        QDir(documentFolder()).filePath(name + QStringLiteral(".zip")), true, &error);
    ASSERT_EQ(extracted->count(), 1);
    const QString database = QDir(extracted->filePathAtIndex(0)).filePath(QStringLiteral("Accounts.db"));
    // A sound database without the folder row can only be the repaired one: the damaged file fails
    // the first check, and the file before the damage would fail the second.
    EXPECT_EQ(textOnFile(database, "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM folders"), QStringLiteral("0"));
}

TEST_F(TLMAccountsDocumentBackup, APeriodicBackupIsDueOnlyOnceTheIntervalHasPassedInWholeDays)
{
    // The newest backup's creation date is the file system's, so the clock moves on from the real
    // time of the first backup.
    const QDateTime start = QDateTime::currentDateTime();
    const struct
    {
        const char *name;
        int preferredInterval; // 0: no preferences installed, seven days
        // Seven days are 604800 seconds. 604740 still counts as six whole days and makes no
        // backup; 604860 counts as seven and makes one.
        qint64 secondsLater;
        bool due;
    } cases[] = {
        {"the same moment", 0, 0, false},
        {"a minute short of seven days", 0, 7 * 86400 - 60, false},
        {"seven days", 0, 7 * 86400 + 60, true},
        {"a minute short of a preferred three days", 3, 3 * 86400 - 60, false},
        {"a preferred three days", 3, 3 * 86400 + 60, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own first backup, since one left by the case before would count as
        // the newest.
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        TLMAccountsDocument document;
        prepare(document);
        {
            const TestClock clock(start);
            // The running version is passed both times, so the interval alone decides about the
            // second backup. The block ends this clock before the later one is installed.
            document.backup(QStringLiteral(TALLOMIR_VERSION));
        }
        ASSERT_EQ(backups().size(), 1);
        // Built inside the loop so that its end uninstalls the preferences; the cases with 0 run
        // without any.
        std::optional<IntervalPreferences> preferences;
        if (c.preferredInterval)
            preferences.emplace(c.preferredInterval);
        // Moves the clock and nothing else: the file from the first call keeps its real creation
        // date, and the distance between the two is what is tested.
        const TestClock clock(start.addSecs(c.secondsLater));
        document.backup(QStringLiteral(TALLOMIR_VERSION));
        EXPECT_EQ(backups().size(), c.due ? 2 : 1) << qPrintable(backups().join(QLatin1Char(' ')));
    }
}

TEST_F(TLMAccountsDocumentBackup, ARenamedDocumentsFolderTakesItsNewNameAtTheNextBackup)
{
    const TestClock clock(QDateTime(QDate(2026, 7, 4), QTime(10, 0)));
    // A different name with the same identity in brackets, which is what marks the folder as this
    // document's.
    const QString oldFolder = documentFolder(QStringLiteral("Household"));
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    ASSERT_TRUE(writeTestFile(
        QDir(oldFolder).filePath(QStringLiteral("Household_1_2_2026_1.0.tlaccounts.zip")), "old"));

    TLMAccountsDocument document;
    prepare(document);
    // An earlier version makes a backup due whatever the interval says, so the file already in the
    // folder cannot put it off.
    document.backup(QStringLiteral("0.9"));

    EXPECT_FALSE(QFileInfo::exists(oldFolder));
    // The folder is renamed with its contents. The old archive keeps the name "Household" it was
    // made under and stands beside the new one.
    EXPECT_EQ(backups(), QStringList({QStringLiteral("Accounts_7_4_2026_Before_1.0.tlaccounts.zip"),
                                      QStringLiteral("Household_1_2_2026_1.0.tlaccounts.zip")}));
}

TEST_F(TLMAccountsDocumentBackup, AFileInPlaceOfTheFolderStopsBackupsAndTheDocumentOpensAsUsual)
{
    // SetUp removed the backups folder, and the file that stands in the way can't be written until
    // that folder exists again.
    ASSERT_TRUE(TLMMakeApplicationFolders());
    ASSERT_TRUE(writeTestFile(documentFolder(), "in the way"));
    // Makes a backup due, so that the open does reach the folder and meets the file.
    writeGeneralRow("0.9", backupIdentity);
    TestLogCapture log;

    ASSERT_TRUE(open());

    EXPECT_TRUE(
        log.contains(QStringLiteral("%1 exists, but it's a file.  Please move the file to allow Tallomir "
                                    "to create a folder to backup your data.")
                         .arg(documentFolder())));
    EXPECT_EQ(readTestFile(documentFolder()), QByteArray("in the way"));
    EXPECT_EQ(everythingIn(TLMBackupsFolder()),
              QStringList{QStringLiteral("Accounts (%1)").arg(backupIdentity)});
    // The obstacle is reported in the log alone: the open succeeds without a question to the user.
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(TLMAccountsDocumentBackup, AnIdentityFromTheDatabaseNeverLeadsOutsideTheBackupsFolder)
{
    const struct
    {
        const char *name;
        QString documentID;
        // Reducing drops the dots and slashes. "x/../../Escaped-12345678" becomes
        // "xEscaped-12345678" and is used; "../../../../x.y/z" leaves just "xyz", which is too
        // short, so no backup is made.
        QString folder; // empty: no backup at all
    } cases[] = {
        // Unreduced, it names "Backups/Accounts (x/../../Escaped-12345678)", two folders up.
        {"parent folders", QStringLiteral("x/../../Escaped-12345678"),
         QStringLiteral("Accounts (xEscaped-12345678)")},
        {"too little left once reduced", QStringLiteral("../../../../x.y/z"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        TLMAccountsDocument document;
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setDocumentID(c.documentID);

        document.backup(QStringLiteral("0.9"));

        // The unreduced name would climb out of "Accounts (x" and then out of Backups, landing in
        // this folder. Its listing would show the stray item beside "Backups".
        EXPECT_EQ(QDir(TLMApplicationSupportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Backups")});
        const QStringList made = QDir(TLMBackupsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(made, c.folder.isEmpty() ? QStringList() : QStringList{c.folder});
    }
}

TEST_F(TLMAccountsDocumentBackup, APackageThatCannotBeCompressedStaysAsItsPlainCopy)
{
    const TestClock clock(QDateTime(QDate(2026, 7, 4), QTime(10, 0)));
    // The archive never reaches the disk: its sync fails.
    const FileStepRecorder steps([](QVFileManagerPrivate::FileStep step, const QString &path) {
        // EIO is returned for the sync of the ".zip" and 0 for every other step, so copying the
        // package succeeds and the failure falls on the archive alone.
        return step == QVFileManagerPrivate::FileStep::Sync && path.endsWith(QLatin1String(".zip")) ? EIO : 0;
    });
    TestLogCapture log;
    TLMAccountsDocument document;
    prepare(document);

    document.backup(QStringLiteral("0.9"));

    const QString plain = QStringLiteral("Accounts_7_4_2026_Before_1.0.tlaccounts");
    // The whole contents, hidden items included: neither a partial archive nor a work folder may
    // remain beside the plain copy.
    EXPECT_EQ(everythingIn(documentFolder()), QStringList({plain, plain + QStringLiteral("/Accounts.db")}));
    EXPECT_EQ(readTestFile(QDir(documentFolder()).filePath(plain + QStringLiteral("/Accounts.db"))),
              readTestFile(packageDatabase()));
    // The message names the plain folder and not the archive that failed, so the log leads to what
    // is really there.
    EXPECT_TRUE(log.contains(
        QStringLiteral("Created automatic backup at %1.").arg(QDir(documentFolder()).filePath(plain))));
}

TEST_F(TLMAccountsDocumentBackup, AWorkFolderLeftADayAgoGoesAtTheNextBackup)
{
    const QDateTime now(QDate(2026, 7, 4), QTime(10, 0));
    const TestClock clock(now);
    ASSERT_TRUE(QDir().mkpath(documentFolder()));
    const QString abandoned = QDir(documentFolder()).filePath(QStringLiteral(".backup-abandoned"));
    const QString recent = QDir(documentFolder()).filePath(QStringLiteral(".backup-recent"));
    // The two folders differ just in name and age, 48 hours against one minute, measured from the
    // test's clock and not from the real time.
    for (const auto &[path, modified] :
         {std::pair{abandoned, now.addDays(-2)}, std::pair{recent, now.addSecs(-60)}}) {
        ASSERT_TRUE(QDir().mkpath(path));
        const struct timespec times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
        // The folder is dated after mkpath, which gives it the present time.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    TLMAccountsDocument document;
    prepare(document);

    document.backup(QStringLiteral("0.9"));

    // Hidden has to be in the filter, or a work folder that was wrongly kept would go unseen. The
    // recent one stays next to the new backup.
    EXPECT_EQ(QDir(documentFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral(".backup-recent"),
                           QStringLiteral("Accounts_7_4_2026_Before_1.0.tlaccounts.zip")}));
}

TEST_F(TLMAccountsDocumentBackup, AnOpenDocumentCopiesItsPackageUnderACoordinatedRead)
{
    TLMAccountsDocument document;
    prepare(document);
    // Puts the document in the state in which the copy of its package is coordinated with other
    // users of the file.
    document.setOpeningState(TLMAccountsDocument::openingStateOpen);
    const int wait = QVFileCoordinator::waitMilliseconds();
    // Lets the first backup give up after 50 milliseconds. The value is shared by the whole
    // process, so the old one is put back at the end.
    QVFileCoordinator::setWaitMilliseconds(50);

    // Another writer holds the package while the first backup is tried.
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, release = false;
    std::thread writer([&] {
        std::ignore = QVFileCoordinator::coordinateWritingItemAtURL(
            QUrl::fromLocalFile(packagePath()), [&](const QUrl &) {
                std::unique_lock guard(lock);
                holding = true;
                changed.notify_all();
                // Waiting lets go of the mutex but not of the coordinated write, since the
                // callback has not returned. The package stays held until release is set.
                changed.wait(guard, [&] { return release; });
            });
    });
    {
        std::unique_lock guard(lock);
        // Without this wait the backup could run before the writer has the package, and would
        // succeed.
        changed.wait(guard, [&] { return holding; });
    }
    document.backup(QStringLiteral("0.9"));
    // An expectation and not an assertion, because a return from here would destroy a thread that
    // has not been joined, which ends the program.
    EXPECT_TRUE(backups().isEmpty());
    {
        std::lock_guard guard(lock);
        release = true;
        changed.notify_all();
    }
    // The write is over only when the thread has ended, so the second backup must not start
    // earlier.
    writer.join();

    document.backup(QStringLiteral("0.9"));
    EXPECT_EQ(backups().size(), 1);
    QVFileCoordinator::setWaitMilliseconds(wait);
}

// Holds the backups' worker at its next job until released, or for at most 20 seconds; the
// release tells whether anything waited that long for the backup.
class HeldBackBackups
{
public:
    // The hook keeps a pointer to this object, which must therefore stay in place until the
    // destructor has cleared the hook.
    explicit HeldBackBackups(std::function<void()> whileHeld = {})
    {
        TLMBackupArchiver::setBeforeArchivingHook([this, whileHeld] {
            std::unique_lock guard(lock);
            holding = true;
            changed.notify_all();
            // The predicate covers a release that comes before the worker gets here: the job then
            // passes straight through. After 20 seconds without one the job goes on anyway, and
            // the flag records it.
            if (!changed.wait_for(guard, std::chrono::seconds(20), [&] { return released; }))
                heldTooLong = true;
            // Runs on the worker, after the release and before the archiving, with the mutex still
            // locked. It must not call back into this object.
            if (whileHeld)
                whileHeld();
        });
    }
    ~HeldBackBackups()
    {
        // The order matters: the job is let go, the worker finishes, and only then is the hook
        // removed, so no job can still be using this object. A release already made by the test
        // does no harm.
        release();
        TLMBackupArchiver::waitUntilIdle();
        TLMBackupArchiver::setBeforeArchivingHook({});
    }
    // Turns the event loop until the worker holds a job; false when none came in 10 seconds.
    bool waitUntilHolding()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            // The job is handed over from the event loop, so waiting on the condition alone would
            // not bring it. The loop takes turns: handle events, then wait up to 5 milliseconds.
            QCoreApplication::processEvents();
            std::unique_lock guard(lock);
            if (changed.wait_for(guard, std::chrono::milliseconds(5), [&] { return holding; }))
                return true;
        }
        return false;
    }
    // Lets the job go on and waits until the worker is done; false when it was held too long.
    bool release()
    {
        {
            // The block gives the mutex back before the wait below. The worker needs it to wake
            // up, so holding it there would stop both threads.
            const std::lock_guard guard(lock);
            released = true;
            changed.notify_all();
        }
        TLMBackupArchiver::waitUntilIdle();
        // Read without the lock, which is enough once the worker is idle and no longer writes the
        // flag.
        return !heldTooLong;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, released = false, heldTooLong = false;
};

TEST_F(TLMAccountsDocumentBackup, ABackupHeldBackAfterTheWindowShowsKeepsNoSaveOrCloseWaitingAndIsStillMade)
{
    const TestClock clock(QDateTime(QDate(2026, 7, 4), QTime(10, 0)));
    const TestWindowControllerFactory windows;
    // Made before the document, so the hook is in place before the open can hand over any work.
    HeldBackBackups held;
    // On the heap so that the test can destroy it midway, while its backup is still held.
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setWorkingDatabasePath(folder.filePath(QStringLiteral("working")));
    QVDocumentStatus status;
    ASSERT_TRUE(
        document->readFromURL(QUrl::fromLocalFile(packagePath()), QStringLiteral("Accounts"), &status));
    // The open has copied the package; nothing is compressed before the window shows.
    const QStringList copied = everythingIn(documentFolder());
    // everythingIn() finds the copied database in a hidden work folder, while backups() sees
    // nothing: the copy is made during the open, the archive not yet.
    EXPECT_TRUE(copied.filter(QStringLiteral("/Accounts.db")).size() == 1 && backups().isEmpty())
        << copied.join(u' ').toStdString();
    document->makeWindowControllers();
    ASSERT_TRUE(held.waitUntilHolding());

    ASSERT_EQ(QVsqlite3_exec(document->database(),
                             "INSERT INTO folders (name,creator,number) VALUES ('Saved',0,10009)"),
              SQLITE_OK);
    // The worker is held all this time. A save that waited for it would come back only after the
    // 20 seconds, and release() would then report it.
    EXPECT_TRUE(document->save());
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT name FROM folders WHERE number=10009"),
              QStringLiteral("Saved"));
    document->close();
    document.reset();
    // The document is gone and the archive still isn't there, so what follows is made by the
    // worker from its own copy.
    EXPECT_TRUE(backups().isEmpty());

    EXPECT_TRUE(held.release()) << "a save or the close waited for the backup";
    // One archive and nothing else: the work folder with the copied package has gone too.
    EXPECT_EQ(everythingIn(documentFolder()),
              QStringList{QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts.zip")});
}

TEST_F(TLMAccountsDocumentBackup, ABackupThatFailsOnItsWorkerIsLoggedAndLeavesNoWorkFolder)
{
    const TestWindowControllerFactory windows;
    // The package's copy goes while the backup is held, as a full disk or a sweep would take it.
    HeldBackBackups held([] {
        // The hidden folders are the work folders. Their contents are removed but the folders
        // stay, so that clearing them away is left to the failing backup.
        for (const QString &work :
             QDir(documentFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QDir copies(QDir(documentFolder()).filePath(work));
            for (const QString &copy : copies.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                ASSERT_TRUE(QVFileManagerPrivate::removeItem(copies.filePath(copy)));
        }
    });
    TestLogCapture log;
    {
        // The block ends the document before the release, so the failure happens on the worker
        // with no document left to report to.
        TLMAccountsDocument document;
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working")));
        QVDocumentStatus status;
        ASSERT_TRUE(
            document.readFromURL(QUrl::fromLocalFile(packagePath()), QStringLiteral("Accounts"), &status));
        document.makeWindowControllers();
        ASSERT_TRUE(held.waitUntilHolding());
    }
    EXPECT_TRUE(held.release());

    // Hidden items count here as well, so an empty list means that neither an archive nor a work
    // folder is left.
    EXPECT_TRUE(everythingIn(documentFolder()).isEmpty())
        << everythingIn(documentFolder()).join(u' ').toStdString();
    EXPECT_FALSE(std::any_of(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("Created automatic backup"));
    }));
    // Asks for the number of lines and not their wording; the check before it has ruled out a
    // report of success.
    EXPECT_GE(log.lines().size(), 2);
}

} // namespace
