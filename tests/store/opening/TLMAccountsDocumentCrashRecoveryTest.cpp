// The working copy an ended run left with unsaved changes: found by the next open of its own
// document only, merged into it and saved, the user told, and the left-over removed; one that is
// damaged is kept beside the package instead, and the document opens without it. The record kept
// beside each working copy tells a copy with unsaved changes from one the package already holds.

#include "store/TestAccountsDocumentWindow.h"

#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Entries are told apart by their amount.
qint64 countEntriesWithAmount(const QString &database, double amount)
{
    sqlite3 *handle = nullptr;
    sqlite3_stmt *statement = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(handle, "SELECT count() FROM entries WHERE amount = ?", -1, &statement, nullptr) ==
            SQLITE_OK) {
        sqlite3_bind_double(statement, 1, amount);
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return count;
}

class TLMAccountsDocumentCrashRecovery : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        TLMInstallDatabaseMerger();
        QVErrorController::setDisplayHandler([](QVErrorController &, QObject *) {});
    }
    void TearDown() override
    {
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setDatabaseMerger({});
        for (const QString &run : runFolders)
            QDir(run).removeRecursively();
        TestErrorScopes::TearDown();
    }

    QString makePackage(const char *name)
    {
        const QString path = folder.filePath(QString::fromUtf8(name) + QStringLiteral(".tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(path));
        return path;
    }
    static QString databaseOf(const QString &package)
    {
        return QDir(package).filePath(QStringLiteral("Accounts.db"));
    }

    // The folder of a run that is going: it holds its lock until `endRun`.
    QString startRun()
    {
        const QString path =
            QDir(QVMakerTemporaryItemsDirectory())
                .filePath(QVTemporaryDirectoryManager::bundleIdentifier() + QStringLiteral("-99999-") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces));
        EXPECT_TRUE(QDir().mkpath(path));
        const int lock =
            ::open(QFile::encodeName(QDir(path).filePath(QVTemporaryDirectoryManager::lockFileName())),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(lock, 0);
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        heldLocks.insert(path, lock);
        runFolders.append(path);
        return path;
    }
    // The run ends however it ends: the system lets go of its lock.
    void endRun(const QString &run) { ::close(heldLocks.take(run)); }

    // One open by a new document, its working copy in `runFolder` (this test's folder by default).
    bool open(TLMAccountsDocument &document, const QString &package, const QString &runFolder = {})
    {
        const QString in = runFolder.isEmpty() ? folder.path() : runFolder;
        document.setWorkingDatabasePath(QDir(in).filePath(QStringLiteral("workingDatabase.%1").arg(++runs)));
        QVDocumentStatus status;
        return document.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status);
    }

    // A run that opened the package and committed an entry of `amount`, and has not saved it yet.
    // The working copy it made.
    QString commitUnsavedEntry(const QString &package, double amount, const QString &runFolder)
    {
        TLMAccountsDocument document;
        EXPECT_TRUE(open(document, package, runFolder));
        const QVUIID idee = document.nextIdee();
        const QByteArray sql =
            QByteArray("INSERT INTO entries (accountCreator, accountNumber, creator, number, "
                       "amount, modifiedDate, createdDate) VALUES (0, 10000, ") +
            QByteArray::number(idee.creator) + ", " + QByteArray::number(idee.number) + ", " +
            QByteArray::number(amount) + ", 900000000, 900000000)";
        EXPECT_EQ(sqlite3_exec(document.database(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(document.closeDatabase());
        return document.workingDatabasePath();
    }

    QStringList promptTexts() const
    {
        QStringList texts;
        for (const QVPrompt &prompt : prompter.asked)
            texts << prompt.statement;
        return texts;
    }

    QTemporaryDir folder;
    TestPrompter prompter;
    TestApplication application;
    QStringList runFolders;
    QHash<QString, int> heldLocks;
    int runs = 0;

public:
    ~TLMAccountsDocumentCrashRecovery() override
    {
        for (const int lock : heldLocks)
            ::close(lock);
    }
};

TEST_F(TLMAccountsDocumentCrashRecovery, EachDocumentsOpenMergesItsOwnLeftOverSavesItAndRemovesIt)
{
    const QString checking = makePackage("Checking"), savings = makePackage("Savings");
    const QString checkingRun = startRun(), savingsRun = startRun(), liveRun = startRun();
    commitUnsavedEntry(checking, 11.25, checkingRun);
    commitUnsavedEntry(savings, 22.5, savingsRun);
    // A run still going has the same document open: its copy is its own business.
    const QString live = commitUnsavedEntry(checking, 33.75, liveRun);
    endRun(checkingRun);
    endRun(savingsRun);

    TLMAccountsDocument first;
    ASSERT_TRUE(open(first, checking));
    EXPECT_EQ(countEntriesWithAmount(databaseOf(checking), 11.25), 1);
    EXPECT_EQ(countEntriesWithAmount(databaseOf(checking), 22.5), 0);
    EXPECT_EQ(countEntriesWithAmount(databaseOf(checking), 33.75), 0);
    EXPECT_EQ(promptTexts(),
              QStringList{QStringLiteral(
                  "Tallomir recovered the changes made to \"Checking\" before it quit unexpectedly.")});
    EXPECT_FALSE(QFileInfo::exists(checkingRun));
    EXPECT_TRUE(QFileInfo::exists(live));
    // The other document's left-over waits for its own open.
    EXPECT_TRUE(TLMRunFolderHoldsUnsavedChanges(savingsRun));

    prompter.asked.clear();
    TLMAccountsDocument second;
    ASSERT_TRUE(open(second, savings));
    EXPECT_EQ(countEntriesWithAmount(databaseOf(savings), 22.5), 1);
    EXPECT_EQ(promptTexts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(savingsRun));

    // Opened again, there is nothing left to recover and nothing to say.
    prompter.asked.clear();
    TLMAccountsDocument third;
    ASSERT_TRUE(open(third, checking));
    EXPECT_EQ(countEntriesWithAmount(databaseOf(checking), 11.25), 1);
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(TLMAccountsDocumentCrashRecovery, DamagedLeftOverIsKeptBesideThePackageAndTheDocumentOpensWithoutIt)
{
    const QString package = makePackage("Checking");
    const QString run = startRun();
    const QString working = commitUnsavedEntry(package, 11.25, run);
    endRun(run);
    // Pages past the header overwritten, as a power cut can leave an unsynced file.
    QByteArray bytes = readTestFile(working);
    ASSERT_GT(bytes.size(), 8192);
    bytes.replace(4096, 4096, QByteArray(4096, '\x5a'));
    ASSERT_TRUE(writeTestFile(working, bytes));

    TLMAccountsDocument document;
    ASSERT_TRUE(open(document, package));
    EXPECT_EQ(countEntriesWithAmount(databaseOf(package), 11.25), 0);
    const QStringList kept =
        QDir(folder.path()).entryList({QStringLiteral("Checking (unsaved changes of *).db")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readTestFile(folder.filePath(kept.first())), bytes);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().statement,
              QStringLiteral(
                  "Tallomir couldn't merge the changes made to \"Checking\" before it quit unexpectedly."));
    EXPECT_TRUE(prompter.asked.first().message.contains(kept.first()));
    EXPECT_FALSE(QFileInfo::exists(working));
}

// A run killed after SQLite made a commit's journal but before it wrote a byte of it leaves an empty
// journal beside a whole database: no damage, and the entries come back.
TEST_F(TLMAccountsDocumentCrashRecovery, EmptyJournalBesideALeftOverIsNoDamage)
{
    const QString package = makePackage("Checking");
    const QString run = startRun();
    const QString working = commitUnsavedEntry(package, 11.25, run);
    ASSERT_TRUE(writeTestFile(working + QStringLiteral("-journal"), QByteArray()));
    endRun(run);

    TLMAccountsDocument document;
    ASSERT_TRUE(open(document, package));
    EXPECT_EQ(countEntriesWithAmount(databaseOf(package), 11.25), 1);
    EXPECT_EQ(promptTexts(),
              QStringList{QStringLiteral(
                  "Tallomir recovered the changes made to \"Checking\" before it quit unexpectedly.")});
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*unsaved changes*")}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(run));
}

TEST_F(TLMAccountsDocumentCrashRecovery, RecordTellsUnsavedChangesFromWhatThePackageHolds)
{
    const QString package = makePackage("Checking");
    const QString run = startRun();
    TLMAccountsDocument document;
    ASSERT_TRUE(open(document, package, run));
    endRun(run);
    const QString working = document.workingDatabasePath();
    const std::optional<TLMWorkingCopyRecord> record = TLMReadWorkingCopyRecord(working);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->packagePath, QFileInfo(package).absoluteFilePath());
    EXPECT_EQ(record->documentID, document.documentID());
    EXPECT_TRUE(record->opened);
    // Just opened: the package holds everything, and the sweep may take the folder.
    EXPECT_FALSE(TLMRunFolderHoldsUnsavedChanges(run));

    // What changes a copy before its open has finished is the open's own, made again by the next.
    ASSERT_TRUE(TLMRecordWorkingCopyMatchesPackage(working, package, document.documentID(), false));
    ASSERT_EQ(sqlite3_exec(document.database(),
                           "INSERT INTO checkaddresses (creator, number, address) VALUES (4, 4, 'x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(TLMRunFolderHoldsUnsavedChanges(run));
    ASSERT_TRUE(TLMRecordWorkingCopyMatchesPackage(working, package, document.documentID(), true));

    ASSERT_EQ(sqlite3_exec(document.database(),
                           "INSERT INTO checkaddresses (creator, number, address) VALUES (5, 5, 'x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(TLMRunFolderHoldsUnsavedChanges(run));
    EXPECT_FALSE(
        QVTemporaryDirectoryManager::removeStaleTemporaryDirectory(run, TLMRunFolderHoldsUnsavedChanges));
    EXPECT_TRUE(QFileInfo::exists(working));

    // Saved: the package holds it again.
    ASSERT_TRUE(document._copyWorkingDatabaseToActualDatabase());
    EXPECT_FALSE(TLMRunFolderHoldsUnsavedChanges(run));

    // A change under way, its journal beside the file, counts as unsaved too.
    ASSERT_TRUE(writeTestFile(working + QStringLiteral("-journal"), QByteArray(512, '\0')));
    EXPECT_TRUE(TLMRunFolderHoldsUnsavedChanges(run));
    ASSERT_TRUE(QFile::remove(working + QStringLiteral("-journal")));
    EXPECT_TRUE(
        QVTemporaryDirectoryManager::removeStaleTemporaryDirectory(run, TLMRunFolderHoldsUnsavedChanges));
}

} // namespace
