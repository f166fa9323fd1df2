// The save timer and the background save: which ticks write and how soon the next one comes, the
// copy of the working database over the package's, a package or volume gone, and a copy that
// fails until it works again. Ticks are called directly; the timers are only read, never waited
// for.

#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "platform/QVFileModificationDate.h"
#include "sqlite/QVsqlite3.h"
#include "store/TestAccountsDocumentWindow.h"
#include "store/TestOpenPackage.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "support/TestBackgroundSave.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPreferences.h"
#include "support/TestTableDump.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

class ScriptedPrompter : public QVPrompter
{
public:
    ScriptedPrompter() { QVSetPrompter(this); }
    ~ScriptedPrompter() override { QVSetPrompter(nullptr); }
    qint64 prompt(const QVPrompt &prompt) override
    {
        asked.append(prompt);
        return 0;
    }
    QList<QVPrompt> asked;
};

class TLMAccountsDocumentSaveTimer : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            QStringList names;
            for (const auto &entry : controller.actualErrors())
                names.append(entry->name());
            shown.append(names.join(QLatin1Char(',')));
        });
        openNewTestPackage(document, packagePath());
        ASSERT_FALSE(HasFatalFailure());
        document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    }
    void TearDown() override
    {
        std::ignore = document.closeDatabase();
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }
    TestWindowController &window()
    {
        return *static_cast<TestWindowController *>(document.windowController());
    }

    // Changes the working database and gives its file a later date than the one recorded, since
    // two writes within one clock tick of the file system would share a date.
    void edit()
    {
        ASSERT_EQ(QVsqlite3_exec(document.database(), "UPDATE general SET documentID = 'edited elsewhere'"),
                  SQLITE_OK);
        ASSERT_TRUE(document.closeDatabase());
        timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000 + ++edits, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, qPrintable(document.workingDatabasePath()), times, 0), 0);
    }
    bool packageMatchesWorkingDatabase() const
    {
        return readTestFile(packageDatabasePath()) == readTestFile(document.workingDatabasePath());
    }

    QTemporaryDir folder;
    TestWindowControllerFactory factory;
    TestApplication application;
    TLMAccountsDocument document;
    QStringList shown;
    int edits = 0;
};

// The copy into the package runs on a worker: the save hands it over and returns, and an edit
// made while the copy is under way waits for it, is not taken for saved, and goes with the next
// save.
TEST_F(TLMAccountsDocumentSaveTimer, TheCopyRunsOnAWorkerAndAnEditMadeMeanwhileStaysUnsaved)
{
    const auto currencies = [&](const QString &path) {
        return textOnFile(path, "SELECT group_concat(code) FROM (SELECT code FROM currencies "
                                "WHERE code IN ('EUR','GBP') ORDER BY code)");
    };
    ASSERT_EQ(QVsqlite3_exec(document.database(),
                             "INSERT INTO currencies (code,description,rate) VALUES ('EUR','Euro',1)"),
              SQLITE_OK);
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> renaming = false;
    const QString target = QDir::cleanPath(packageDatabasePath());
    const FileStepRecorder steps([&](FileStepRecorder::FileStep step, const QString &path) {
        if (step == FileStepRecorder::FileStep::Rename && QDir::cleanPath(path) == target) {
            renaming = true;
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return release; });
        }
        return 0;
    });
    document.saveInBackground();
    EXPECT_TRUE(document.savingOrSyncingInBackground());
    for (int waited = 0; !renaming && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(renaming) << "the copy reached the package on its worker";
    EXPECT_TRUE(document.copyingInBackground());
    EXPECT_EQ(currencies(packageDatabasePath()), QString());

    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::lock_guard guard(lock);
        release = true;
        released.notify_all();
    });
    // Waits for the copy, then writes.
    ASSERT_EQ(QVsqlite3_exec(document.database(),
                             "INSERT INTO currencies (code,description,rate) VALUES ('GBP','Pound',1)"),
              SQLITE_OK);
    ASSERT_TRUE(document.closeDatabase());
    releaser.join();
    waitForBackgroundSave(document);
    EXPECT_FALSE(document.copyingInBackground());
    EXPECT_EQ(currencies(packageDatabasePath()), QStringLiteral("EUR"));
    EXPECT_NE(QVFileModificationDateAtPath(document.workingDatabasePath()),
              document.workingDatabaseModifiedDateBeforeUserInteraction())
        << "the edit made during the copy is not saved";
    EXPECT_TRUE(shown.isEmpty());

    saveTimerAndWait(document);
    EXPECT_EQ(currencies(packageDatabasePath()), QStringLiteral("EUR,GBP"));
}

// The document's connection stays open through a save only while idle. One inside a transaction,
// whose pages may already be in the file, is closed (and the transaction rolled back) before the
// copy: the package gets only what was committed, never a part of a change.
TEST_F(TLMAccountsDocumentSaveTimer, TheCopyNeverTakesPagesOfATransactionStillOpen)
{
    sqlite3 *database = document.database();
    ASSERT_EQ(QVsqlite3_exec(database, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < 5000) INSERT INTO currencies (code,description,rate) "
                                       "SELECT 'X' || i, 'Committed', 1 FROM n"),
              SQLITE_OK);
    // Far more changed pages than the cache holds: the transaction writes some into the file.
    ASSERT_EQ(QVsqlite3_exec(database, "PRAGMA cache_size=10"), SQLITE_OK);
    ASSERT_EQ(QVsqlite3_exec(database, "BEGIN"), SQLITE_OK);
    ASSERT_EQ(QVsqlite3_exec(database, "UPDATE currencies SET description = 'Uncommitted'"), SQLITE_OK);
    document.saveInBackground();
    waitForBackgroundSave(document);
    EXPECT_EQ(textOnFile(packageDatabasePath(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(textOnFile(packageDatabasePath(), "SELECT group_concat(DISTINCT description) FROM currencies "
                                                "WHERE code LIKE 'X%'"),
              QStringLiteral("Committed"));
}

// The record that tells a later run the working copy is saved is written on the worker after the
// save is over, with the files as the copy left them: it names the package's new database, and an
// edit made afterwards counts as unsaved.
TEST_F(TLMAccountsDocumentSaveTimer, TheRecordOfABackgroundSaveHoldsTheFilesAsTheCopyLeftThem)
{
    const QString working = document.workingDatabasePath();
    edit();
    saveInBackgroundAndWait(document);
    ASSERT_TRUE(packageMatchesWorkingDatabase());
    const auto current = [&] {
        const std::optional<TLMWorkingCopyRecord> record = TLMReadWorkingCopyRecord(working);
        return record && record->package == TLMDatabaseFileStateAtPath(packageDatabasePath()) &&
               record->saved == TLMDatabaseFileStateAtPath(working);
    };
    for (int waited = 0; !current() && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::optional<TLMWorkingCopyRecord> record = TLMReadWorkingCopyRecord(working);
    ASSERT_TRUE(current());
    EXPECT_EQ(record->packagePath, QFileInfo(packagePath()).absoluteFilePath());
    EXPECT_FALSE(TLMWorkingCopyHoldsUnsavedChanges(working, *record));

    edit();
    EXPECT_TRUE(TLMWorkingCopyHoldsUnsavedChanges(working, *record));
}

struct BusyCase
{
    const char *name;
    void (*makeBusy)(TLMAccountsDocumentSaveTimer &fixture, TestWindowController &window,
                     TestApplication &application, TLMAccountsDocument &document);
};

class TLMAccountsDocumentBusyTick : public TLMAccountsDocumentSaveTimer,
                                    public ::testing::WithParamInterface<BusyCase>
{
};

TEST_P(TLMAccountsDocumentBusyTick, WritesNothingAndComesBackAfterATenth)
{
    edit();
    const QByteArray before = readTestFile(packageDatabasePath());
    GetParam().makeBusy(*this, window(), application, document);
    saveTimerAndWait(document);
    EXPECT_EQ(readTestFile(packageDatabasePath()), before);
    EXPECT_TRUE(document.saveTimerTimer().isActive());
    EXPECT_EQ(document.saveTimerTimer().interval(), 100);
}

const BusyCase busyCases[] = {
    {"SheetAttached", [](auto &, auto &window, auto &, auto &) { window.attachedSheet = true; }},
    {"CounterRaised",
     [](auto &, auto &, auto &, auto &document) {
         document.preventCanSaveOrSync();
         document.preventCanSaveOrSync();
         document.allowCanSaveOrSync();
     }},
    {"ModalWindow", [](auto &, auto &, auto &application, auto &) { application.modalWindow = true; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentBusyTick, ::testing::ValuesIn(busyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TLMAccountsDocumentSaveTimer, TicksCopyOnlyAChangedWorkingFileAndKeepOneTickPending)
{
    const QByteArray before = readTestFile(packageDatabasePath());
    saveTimerAndWait(document);
    EXPECT_EQ(readTestFile(packageDatabasePath()), before) << "an unchanged working file is not saved";
    EXPECT_EQ(document.saveTimerTimer().interval(), 60000);

    document.applicationWillResignActive();
    EXPECT_TRUE(document.saveTimerTimer().isActive());
    EXPECT_EQ(document.saveTimerTimer().interval(), 10);

    edit();
    saveTimerAndWait(document);
    EXPECT_TRUE(packageMatchesWorkingDatabase());
    EXPECT_EQ(document.workingDatabaseModifiedDateBeforeUserInteraction(),
              QVFileModificationDateAtPath(document.workingDatabasePath()));
    EXPECT_EQ(document.saveTimerTimer().interval(), 60000);
    EXPECT_FALSE(document.savingOrSyncingInBackground());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TLMAccountsDocumentSaveTimer, CommitBringsTheTickForwardToTwoSecondsButNeverPutsItOff)
{
    const auto commit = [&] {
        ASSERT_EQ(sqlite3_exec(document.database(),
                               "INSERT INTO checkaddresses (creator, number, address) VALUES (5, 5, 'x'); "
                               "DELETE FROM checkaddresses WHERE creator = 5",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    document.scheduleSaveTimer(document.autosaveInterval());
    commit();
    EXPECT_TRUE(document.saveTimerTimer().isActive());
    EXPECT_EQ(document.saveTimerTimer().interval(), 2000);

    // A tick due sooner stays: it saves this change too.
    document.applicationWillResignActive();
    commit();
    EXPECT_EQ(document.saveTimerTimer().interval(), 10);

    // The tick saves, and the one after waits the whole interval again.
    saveTimerAndWait(document);
    EXPECT_TRUE(packageMatchesWorkingDatabase());
    EXPECT_EQ(document.saveTimerTimer().interval(), 60000);
}

TEST_F(TLMAccountsDocumentSaveTimer, SaveWithoutEditsCopiesTheWorkingDatabaseWhole)
{
    saveInBackgroundAndWait(document);
    EXPECT_TRUE(packageMatchesWorkingDatabase());
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentSaveTimer, DeletedPackageIsMadeAgain)
{
    edit();
    ASSERT_TRUE(QDir(packagePath()).removeRecursively());
    saveTimerAndWait(document);
    EXPECT_TRUE(packageMatchesWorkingDatabase());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TLMAccountsDocumentSaveTimer, VolumeGoneHasItsOwnAlertAndNoErrorWindow)
{
    document.setDocumentVolumePath(folder.filePath(QStringLiteral("Backup Disk")));
    edit();
    ASSERT_TRUE(QDir(packagePath()).removeRecursively());
    ScriptedPrompter prompter;
    saveTimerAndWait(document);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(packagePath()));

    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(
        prompter.asked[0].statement,
        QStringLiteral("The document \"Accounts\" can't be saved because the volume \"Backup Disk\" is no "
                       "longer available."));
    EXPECT_TRUE(prompter.asked[0].message.contains(QStringLiteral(TALLOMIR_SUPPORT_EMAIL)));
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{QStringLiteral("OK")});

    saveTimerAndWait(document); // the edit is still unsaved, so the tick tries again
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")));
    EXPECT_EQ(prompter.asked.size(), 1) << "the alert is not repeated every tick";
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TLMAccountsDocumentSaveTimer, MissingWorkingDatabaseCopiesNothingQuietly)
{
    ASSERT_TRUE(QFile::remove(document.workingDatabasePath()));
    const QByteArray before = readTestFile(packageDatabasePath());
    const qsizetype entries = errors().errors().size();
    TestLogCapture log;
    EXPECT_FALSE(document._copyWorkingDatabaseToActualDatabaseWithCoordination(true));
    EXPECT_FALSE(document._copyWorkingDatabaseToActualDatabase());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(errors().errors().size(), entries);
    EXPECT_TRUE(actual().isEmpty());
    EXPECT_EQ(readTestFile(packageDatabasePath()), before);
}

TEST_F(TLMAccountsDocumentSaveTimer, FailedCopyIsShownOnceAndRetriedUntilItWorks)
{
    edit();
    const QByteArray before = readTestFile(packageDatabasePath());
    {
        FileStepRecorder failing([this](FileStepRecorder::FileStep step, const QString &path) {
            return step == FileStepRecorder::FileStep::Rename && path == packageDatabasePath() ? EIO : 0;
        });
        saveTimerAndWait(document);
        saveTimerAndWait(document);
        saveTimerAndWait(document);
    }
    EXPECT_EQ(readTestFile(packageDatabasePath()), before);
    EXPECT_EQ(shown, QStringList{QStringLiteral("unableToCopyFile")});

    saveTimerAndWait(document); // no new edit
    EXPECT_TRUE(packageMatchesWorkingDatabase());
    EXPECT_EQ(shown.size(), 1);
}

// A table found damaged inside the preparation's transaction is repaired once that transaction
// has rolled back, and the preparation runs once more: the save goes through.
TEST_F(TLMAccountsDocumentSaveTimer, ATableDamagedUnderTheSavesPreparationIsRepairedAndTheSaveGoesOn)
{
    TestPreferences installation;
    ASSERT_EQ(QVsqlite3_exec(document.database(), "INSERT INTO modifications VALUES ('other', 5)"),
              SQLITE_OK);
    document.updateLastModifiedDate();
    edit();
    ASSERT_TRUE(corruptTableOnFile(document.workingDatabasePath(), "modifications"));

    saveInBackgroundAndWait(document);
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char(';')));
    EXPECT_TRUE(packageMatchesWorkingDatabase());
    EXPECT_EQ(textOnFile(packageDatabasePath(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    // This machine's record is written again; the other machine's went with the damaged table.
    EXPECT_EQ(textOnFile(packageDatabasePath(), "SELECT group_concat(clientID) FROM modifications"),
              installation.uniqueIDValue);
}

// A failing writer of the save's preparation, made to fail by a trigger named "injected".
struct FailingWriterCase
{
    const char *name;
    const char *trigger;
};

// Every writer of the preparation has something to write: a new document identity for the general
// row, account preferences that the window writes once (as the real window does, which then counts
// them as saved), and this machine's record.
class TLMAccountsDocumentSavePreparation : public TLMAccountsDocumentSaveTimer,
                                           public ::testing::WithParamInterface<FailingWriterCase>
{
protected:
    void SetUp() override
    {
        TLMAccountsDocumentSaveTimer::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        document.updateLastModifiedDate();
        exec("DELETE FROM modifications");
        document.setDocumentID(QStringLiteral("prepared identity"));
        document.accountPreferencesForAccountWithIdee({0, 0})->setDisplayExpanded(true);
        window().saveAccountPreferences = [this] {
            if (!preferencesPending)
                return true;
            if (!document.accountPreferences_Save())
                return false;
            preferencesPending = false;
            return true;
        };
    }

    void exec(const char *sql) { ASSERT_EQ(QVsqlite3_exec(document.database(), sql), SQLITE_OK) << sql; }
    qint64 count(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(document.database(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }
    QString preparedTables()
    {
        sqlite3 *database = document.database();
        return TestTableDump(database, "general") + TestTableDump(database, "accountPreferences") +
               TestTableDump(database, "modifications");
    }

    TestPreferences installation;
    bool preferencesPending = true;
};

TEST_P(TLMAccountsDocumentSavePreparation, AFailingWriterLeavesNoneWrittenAndTheNextSaveWritesAll)
{
    exec(GetParam().trigger);
    const QString before = preparedTables();
    const QByteArray package = readTestFile(packageDatabasePath());
    {
        // The repair that a failed write asks for cannot finish either.
        const FileStepRecorder steps(refuseRenamesOnto(document.workingDatabasePath()));
        saveInBackgroundAndWait(document);
    }
    EXPECT_EQ(preparedTables(), before);
    EXPECT_TRUE(sqlite3_get_autocommit(document.database()));
    EXPECT_EQ(readTestFile(packageDatabasePath()), package);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(document.savingOrSyncingInBackground());

    exec("DROP TRIGGER injected");
    ASSERT_TRUE(document.savePrep());
    EXPECT_EQ(count("SELECT count(*) FROM general WHERE documentID = 'prepared identity'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM accountPreferences"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM modifications"), 1);
    EXPECT_TRUE(sqlite3_get_autocommit(document.database()));
}

const FailingWriterCase failingWriterCases[] = {
    {"GeneralRow", "CREATE TRIGGER injected BEFORE UPDATE ON general BEGIN SELECT RAISE(ABORT, 'x'); END"},
    {"AccountPreferences",
     "CREATE TRIGGER injected BEFORE INSERT ON accountPreferences BEGIN SELECT RAISE(ABORT, 'x'); END"},
    {"ModificationRecord",
     "CREATE TRIGGER injected BEFORE INSERT ON modifications BEGIN SELECT RAISE(ABORT, 'x'); END"},
};

INSTANTIATE_TEST_SUITE_P(Writers, TLMAccountsDocumentSavePreparation, ::testing::ValuesIn(failingWriterCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
