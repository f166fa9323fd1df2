// The background merge that a save starts when the package's database and the working one differ,
// with the program's own merge engine: what reaches the package and the working database, what
// the window is asked to do, what the user is told, and what is left behind. The engine can be
// held at its start by a hook, so that a test acts while the merge is under way.

#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "platform/QVFileModificationDate.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestAccountsDocumentWindow.h"
#include "support/TestBackgroundSave.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPreferences.h"
#include "support/TestPrompter.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <chrono>
#include <future>
#include <memory>
#include <sys/stat.h>

namespace {

// An entry in an account of its own, and a record of a change made on another machine.
constexpr const char *strayRecords =
    "INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Savings',0,2,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) VALUES "
    "(0,2,0,5,3,1);"
    "INSERT INTO modifications (clientID,modifiedDate) VALUES ('another machine',100);";

// Makes the file's date later than any the test gave it before, since two writes within one clock
// tick of the file system would share a date.
void moveDateOn(const QString &path, int seconds)
{
    const std::optional<double> date = QVFileModificationDateAtPath(path);
    ASSERT_TRUE(date);
    ASSERT_TRUE(QVSetFileModificationDateAtPath(path, *date + seconds));
}

class TLMAccountsDocumentBackgroundMerge : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &entry : controller.actualErrors())
                shown.append(entry->name());
            controller.removeAllErrors();
        });
        TLMInstallDatabaseMerger();
        TLMAccountsDocumentDatabaseMerger merger = TLMAccountsDocument::databaseMerger();
        merger.mergeDatabaseAtPath = [this](const QString &path, const QString &other, qint64 generation,
                                            const std::function<bool(qint64)> &shouldContinue) {
            // Only the merge thread touches the hook while a merge runs; the test waits meanwhile.
            ++merges;
            if (const std::function<void()> hold = std::exchange(holdMerge, nullptr))
                hold();
            return TLMMergeDatabaseInPlace(path, other, generation, shouldContinue);
        };
        TLMAccountsDocument::setDatabaseMerger(merger);

        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // This installation saved the package once before.
        execOnFile(packageDatabase(),
                   "INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES "
                   "('Checking',0,3,'USD',1);"
                   "INSERT INTO modifications (clientID,modifiedDate) VALUES ('TEST-INSTALLATION',100);");
        document.setFileURL(QUrl::fromLocalFile(package));
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working.db")));
        document.makeWindowControllers();
        document.setOpeningState(TLMAccountsDocument::openingStateOpen);
        // The tests start every save and sync themselves. The package's watcher would start syncs
        // of its own after the test's writes into the package, at moments the machine's load
        // decides, and a merge that the test did not ask for would change what it finds.
        if (QVFilePresenter *presenter = document.filePresenter())
            presenter->stopPresenting();
        ASSERT_NE(document.database(), nullptr);
        ASSERT_TRUE(document.closeDatabase());
        document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
        temporaryItemsBefore = temporaryItems();
    }
    void TearDown() override
    {
        // Nothing a merge made in the run's temporary folder outlives it, whatever the outcome.
        EXPECT_EQ(temporaryItems(), temporaryItemsBefore);
        std::ignore = document.closeDatabase();
        TLMAccountsDocument::setDatabaseMerger({});
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    QString packageDatabase() const { return inPackage("Accounts.db"); }
    QString inPackage(const char *name) const { return QDir(package).filePath(QString::fromUtf8(name)); }
    QString working() const { return document.workingDatabasePath(); }
    TestWindowController &window()
    {
        return *static_cast<TestWindowController *>(document.windowController());
    }
    static QStringList temporaryItems()
    {
        return QDir(QVTemporaryDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A copy of the package's database under another name, with `sql` run on it.
    QString makeStrayCopy(const char *name, const char *sql) const
    {
        const QString path = inPackage(name);
        EXPECT_TRUE(QFile::copy(packageDatabase(), path));
        execOnFile(path, sql);
        return path;
    }

    // An edit as the program makes one: stale merges first, then the row, then this machine's record.
    void edit(int number)
    {
        document.cancelSaveOrSync();
        const QByteArray sql =
            QStringLiteral("INSERT INTO entries (accountCreator,accountNumber,creator,number,"
                           "amount,modifiedDate) VALUES (0,3,1,%1,7,1)")
                .arg(number)
                .toUtf8();
        ASSERT_EQ(QVsqlite3_exec(document.database(), sql.constData()), SQLITE_OK);
        document.updateLastModifiedDate();
        ASSERT_TRUE(document.closeDatabase());
        moveDateOn(working(), ++edits);
    }

    // Saves, and waits for the merge it started.
    void saveAndWait()
    {
        saveInBackgroundAndWait(document);
        waitForMerge();
    }
    // Turns the event loop until the merge under way has completed and what the completion
    // queued has run.
    void waitForMerge()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (document.savingOrSyncingInBackground() && elapsed.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        ASSERT_FALSE(document.savingOrSyncingInBackground()) << "the merge never completed";
    }

    // Starts a save whose merge stops at its start until `release` is set; returns once the merge
    // thread is there.
    void startHeldMerge(std::promise<void> &release)
    {
        // Shared, since the merge thread may still be leaving set_value when the wait returns.
        const auto reached = std::make_shared<std::promise<void>>();
        std::future<void> there = reached->get_future();
        holdMerge = [reached, &release] {
            reached->set_value();
            release.get_future().wait();
        };
        // The save cannot end while its merge is held: events turn only until the merge is there.
        document.saveInBackground();
        while (there.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    static QString count(const QString &path, int number)
    {
        const QByteArray sql =
            QStringLiteral("SELECT count(*) FROM entries WHERE number=%1").arg(number).toUtf8();
        return textOnFile(path, sql.constData());
    }

    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    TestPreferences preferences;
    TestPrompter prompter;
    TestWindowControllerFactory factory;
    TestApplication application;
    TLMAccountsDocument document;
    QStringList shown;
    QStringList temporaryItemsBefore;
    // Run once, on the merge thread, before the first merge of the engine.
    std::function<void()> holdMerge;
    int edits = 0;
    // Runs of the engine so far.
    std::atomic<int> merges = 0;
};

TEST_F(TLMAccountsDocumentBackgroundMerge, AnEditIsMergedIntoThePackageWithThisInstallationsNewerRecord)
{
    edit(10001);
    saveAndWait();

    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT count(*) FROM modifications"), QStringLiteral("1"));
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT clientID FROM modifications"),
              QStringLiteral("TEST-INSTALLATION"));
    EXPECT_NEAR(textOnFile(packageDatabase(), "SELECT modifiedDate FROM modifications").toDouble(),
                document.lastModifiedDate(), 1e-3);
    EXPECT_GT(document.lastModifiedDate(), 100);
    EXPECT_EQ(readTestFile(packageDatabase()), readTestFile(working()));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(window().reopens, 0) << "nothing came from elsewhere";
    EXPECT_EQ(QVFileModificationDateAtPath(working()),
              document.workingDatabaseModifiedDateBeforeUserInteraction());
}

TEST_F(TLMAccountsDocumentBackgroundMerge, OnlyAPackageThatSomethingElseWroteIsMergedWithTheEditsMadeHere)
{
    // The package as it was before this document ever wrote it: merged.
    edit(10001);
    saveAndWait();
    EXPECT_EQ(merges, 1);

    // Written by that merge and by nothing since: the next edit's save copies.
    edit(10002);
    saveInBackgroundAndWait(document);
    EXPECT_FALSE(document.savingOrSyncingInBackground()) << "a copy ends within the save";
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(count(packageDatabase(), 10002), QStringLiteral("1"));
    EXPECT_EQ(readTestFile(packageDatabase()), readTestFile(working()));

    // The same contents put back by something else, with a date of its own: merged again.
    const QByteArray contents = readTestFile(packageDatabase());
    ASSERT_TRUE(QFile::remove(packageDatabase()));
    ASSERT_TRUE(writeTestFile(packageDatabase(), contents));
    edit(10003);
    saveAndWait();
    EXPECT_EQ(merges, 2);
    EXPECT_EQ(count(packageDatabase(), 10003), QStringLiteral("1"));

    // And a synchronous save follows the same rule.
    edit(10004);
    ASSERT_TRUE(document.save());
    EXPECT_EQ(merges, 2);
    EXPECT_EQ(count(packageDatabase(), 10004), QStringLiteral("1"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TLMAccountsDocumentBackgroundMerge, ThePreparationCopiesBothDatabasesAndMovesTheWorkingDateBack)
{
    edit(10001);
    const double before = *QVFileModificationDateAtPath(working());
    const std::optional<QVariantMap> description = document._preSyncActualDatabaseWithWorkingDatabase();
    ASSERT_TRUE(description);
    const double after = *QVFileModificationDateAtPath(working());
    EXPECT_NEAR(after, before - 42, 1e-6);
    EXPECT_EQ(description->value(QStringLiteral("accountsDocumentSync_WorkingDatabaseFileModificationDate"))
                  .toDouble(),
              after);
    EXPECT_EQ(description->value(QStringLiteral("accountsDocumentSync_ActualDatabaseFileModificationDate"))
                  .toDouble(),
              *QVFileModificationDateAtPath(packageDatabase()));
    EXPECT_EQ(
        readTestFile(description->value(QStringLiteral("accountsDocumentSync_WorkingDatabaseTempFilePath"))
                         .toString()),
        readTestFile(working()));
    EXPECT_EQ(
        readTestFile(
            description->value(QStringLiteral("accountsDocumentSync_ActualDatabaseTempFilePath")).toString()),
        readTestFile(packageDatabase()));

    // The synchronous form, as a save on a worker runs it: merged and placed on the caller's thread.
    document.setSaveOrSyncID(description->value(QStringLiteral("saveOrSyncID")).toInt());
    EXPECT_TRUE(document._syncActualDatabaseWithWorkingDatabaseCompleted(
        document._syncActualDatabaseWithWorkingDatabase(*description)));
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
}

struct StrayCase
{
    const char *name;
    // Whether the stray copy changes while the merge runs (a syncing service still writing it).
    bool changesMeanwhile;
};

class TLMAccountsDocumentStrayCopyMerge : public TLMAccountsDocumentBackgroundMerge,
                                          public ::testing::WithParamInterface<StrayCase>
{
};

TEST_P(TLMAccountsDocumentStrayCopyMerge, IsMergedAndGoesOnlyWhenUnchangedAndTheWindowReloads)
{
    const QString stray = makeStrayCopy("Accounts 2.db", strayRecords);
    if (GetParam().changesMeanwhile)
        holdMerge = [stray] {
            execOnFile(stray,
                       "INSERT INTO modifications (clientID,modifiedDate) VALUES ('third machine',200)");
            moveDateOn(stray, 5);
        };
    edit(10001);
    saveAndWait();

    EXPECT_EQ(count(packageDatabase(), 5), QStringLiteral("1"));
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
    EXPECT_EQ(count(working(), 5), QStringLiteral("1"));
    EXPECT_EQ(QFile::exists(stray), GetParam().changesMeanwhile);
    EXPECT_EQ(window().reopens, 1);
    EXPECT_TRUE(shown.isEmpty());
}

const StrayCase strayCases[] = {{"Unchanged", false}, {"ChangedWhileMerging", true}};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentStrayCopyMerge, ::testing::ValuesIn(strayCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A stray copy whose change records cannot be read says nothing of what it holds: it goes to the
// merge, which refuses it as damaged and says so, and it stays as it was for the next open.
TEST_F(TLMAccountsDocumentBackgroundMerge, AStrayCopyWithDamagedChangeRecordsIsNeverTakenForNothingNew)
{
    const QString stray = makeStrayCopy("Accounts 2.db", strayRecords);
    ASSERT_TRUE(corruptTableOnFile(stray, "modifications"));
    const QByteArray strayBytes = readTestFile(stray);
    edit(10001);
    saveAndWait();

    EXPECT_TRUE(shown.contains(QStringLiteral("unableToMergeDamagedDatabase")))
        << shown.join(',').toStdString();
    EXPECT_EQ(readTestFile(stray), strayBytes);
}

TEST_F(TLMAccountsDocumentBackgroundMerge, AnEditWhileMergingDropsTheResultQuietlyAndTheNextSaveTakesIt)
{
    edit(10001);
    const QByteArray packageBefore = readTestFile(packageDatabase());
    std::promise<void> release;
    startHeldMerge(release);
    edit(10002);
    release.set_value();
    saveAndWait();

    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
    EXPECT_EQ(window().reopens, 0);

    saveAndWait();
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
    EXPECT_EQ(count(packageDatabase(), 10002), QStringLiteral("1"));
    EXPECT_TRUE(shown.isEmpty());
}

// The save before a close or a move: it merges on its worker and places the result before it
// returns, and a background merge still under way is stale and places nothing.
TEST_F(TLMAccountsDocumentBackgroundMerge, ASynchronousSaveMergesItselfAndMakesARunningMergeStale)
{
    const QString stray = makeStrayCopy("Accounts 2.db", strayRecords);
    edit(10001);
    std::promise<void> release;
    startHeldMerge(release);

    const bool saved = document.save();
    release.set_value();
    ASSERT_TRUE(saved) << errors().actualErrors().size() << " errors";
    EXPECT_FALSE(document.savingThreaded());
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
    EXPECT_EQ(count(packageDatabase(), 5), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(stray));
    const QByteArray placed = readTestFile(packageDatabase());

    waitForMerge();
    EXPECT_EQ(readTestFile(packageDatabase()), placed) << "the stale merge placed nothing";
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(window().reopens, 1) << "the stray copy's entry came from elsewhere";
}

TEST_F(TLMAccountsDocumentBackgroundMerge, ASaveTimerTickDuringAMergeWaitsForIt)
{
    // The merge moves the working file's date back, which the tick would take for an edit: it
    // must not cancel the merge under way and start another, over and over while merges are slow.
    edit(10001);
    std::promise<void> release;
    startHeldMerge(release);
    // The held merge cannot end before the release: the tick and what it queues run at once.
    document.saveTimer();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    release.set_value();
    waitForMerge();

    EXPECT_FALSE(errors().containsErrorNamed(QStringLiteral("unableToSaveNewerSyncInProgress")));
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
    EXPECT_TRUE(document.saveTimerTimer().isActive()) << "the tick comes again";
}

TEST_F(TLMAccountsDocumentBackgroundMerge, AnOutsideChangeDuringAMergeWaitsForIt)
{
    // A change seen in the package while a save merges: a second merge at once would write into
    // the working file under the first, which then finds it changed and places nothing.
    edit(10001);
    std::promise<void> release;
    startHeldMerge(release);
    document._syncInBackground();
    release.set_value();
    waitForMerge();

    EXPECT_FALSE(errors().containsErrorNamed(QStringLiteral("unableToSaveWorkingDatabaseModified")));
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("1"));
}

TEST_F(TLMAccountsDocumentBackgroundMerge, APackageChangedWhileMergingIsLeftAsItIs)
{
    edit(10001);
    QByteArray workingBefore;
    holdMerge = [&] {
        workingBefore = readTestFile(working());
        execOnFile(packageDatabase(), "UPDATE general SET documentID='changed elsewhere'");
        moveDateOn(packageDatabase(), 5);
    };
    saveAndWait();

    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToSaveActualDatabaseModified")));
    EXPECT_TRUE(shown.isEmpty()) << "collected for the next display, not shown";
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT documentID FROM general"),
              QStringLiteral("changed elsewhere"));
    EXPECT_EQ(count(packageDatabase(), 10001), QStringLiteral("0"));
    EXPECT_EQ(readTestFile(working()), workingBefore);
}

TEST_F(TLMAccountsDocumentBackgroundMerge, ADamagedStrayCopyFailsTheMergeWithItsErrorsAndChangesNothing)
{
    const QString stray = makeStrayCopy(
        "Accounts 2.db", "INSERT INTO modifications (clientID,modifiedDate) VALUES ('another machine',100);"
                         "INSERT INTO entries (accountCreator,accountNumber,creator,number) VALUES (0,3,0,5);"
                         "PRAGMA writable_schema=ON;"
                         "UPDATE sqlite_master SET sql='CREATE INDEX entriesIdee on entries(number,creator)' "
                         "WHERE name='entriesIdee';");
    const QByteArray strayBefore = readTestFile(stray);
    const QByteArray packageBefore = readTestFile(packageDatabase());
    edit(10001);
    saveAndWait();

    EXPECT_TRUE(shown.contains(QStringLiteral("unableToMergeDamagedDatabase")))
        << shown.join(',').toStdString();
    EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
    EXPECT_EQ(readTestFile(stray), strayBefore);
    EXPECT_EQ(count(working(), 5), QStringLiteral("0"));
    EXPECT_EQ(count(working(), 10001), QStringLiteral("1"));
    EXPECT_EQ(window().reopens, 0);
}

TEST_F(TLMAccountsDocumentBackgroundMerge, APackageThatRefusesTheResultStillReloadsTheReplacedWorkingDatabase)
{
    const QString stray = makeStrayCopy("Accounts 2.db", strayRecords);
    const QByteArray packageBefore = readTestFile(packageDatabase());
    const FileStepRecorder failing([this](FileStepRecorder::FileStep step, const QString &path) {
        return step == FileStepRecorder::FileStep::Rename && path == packageDatabase() ? EIO : 0;
    });
    edit(10001);
    saveAndWait();

    EXPECT_TRUE(shown.contains(QStringLiteral("unableToCopyFile")));
    EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
    EXPECT_EQ(count(working(), 5), QStringLiteral("1"));
    EXPECT_EQ(window().reopens, 1);
    EXPECT_TRUE(QFile::exists(stray)) << "not in the package yet";
    // The merged copy stays where its error names it; the test clears it.
    QStringList kept = temporaryItems();
    for (const QString &item : temporaryItemsBefore)
        kept.removeOne(item);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readTestFile(QDir(QVTemporaryDirectory()).filePath(kept.first())), readTestFile(working()));
    QFile::remove(QDir(QVTemporaryDirectory()).filePath(kept.first()));
}

struct NewerVersionCase
{
    const char *name;
    // Which database the newer version wrote: "Accounts 2.db" (a stray copy) or the package's own.
    const char *written;
    qint64 answer;
    const char *statementWords;
    int backups;
};

class TLMAccountsDocumentNewerVersionMerge : public TLMAccountsDocumentBackgroundMerge,
                                             public ::testing::WithParamInterface<NewerVersionCase>
{
};

TEST_P(TLMAccountsDocumentNewerVersionMerge, AsksCloseOrSaveAsThenClosesTheWindow)
{
    const NewerVersionCase &c = GetParam();
    const QString written = inPackage(c.written);
    if (!QFile::exists(written))
        makeStrayCopy(c.written, "");
    execOnFile(written, "UPDATE general SET dataVersion=29");
    const QByteArray packageBefore = readTestFile(packageDatabase());
    prompter.answers = {c.answer};
    edit(10001);
    saveAndWait();

    ASSERT_EQ(prompter.asked.size(), 1);
    const QVPrompt &asked = prompter.asked.first();
    EXPECT_TRUE(asked.title.isEmpty());
    EXPECT_TRUE(asked.statement.contains(QString::fromUtf8(c.statementWords)))
        << asked.statement.toStdString();
    EXPECT_EQ(asked.buttonTitles, (QStringList{QStringLiteral("Close"), QStringLiteral("Save As...")}));
    EXPECT_EQ(asked.escapeButton, 0);
    EXPECT_EQ(asked.returnButton, 1);
    EXPECT_EQ(window().backups, c.backups);
    EXPECT_EQ(window().windowCloses, 1);
    EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
    EXPECT_TRUE(QFile::exists(written));
}

const NewerVersionCase newerVersionCases[] = {
    {"StrayCopyClose", "Accounts 2.db", 0, "waiting to sync", 0},
    {"StrayCopySaveAs", "Accounts 2.db", 1, "waiting to sync", 1},
    {"PackageDatabaseClose", "Accounts.db", 0, "in the background", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentNewerVersionMerge, ::testing::ValuesIn(newerVersionCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
