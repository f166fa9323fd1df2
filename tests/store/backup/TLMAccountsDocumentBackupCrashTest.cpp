// Backups and restores killed at any moment: a child process backs up or restores a document and is
// killed with SIGKILL at random moments. After a killed backup, every backup under a backup's name
// is an archive that passes the zip tool's test (only hidden work folders are left beside them);
// after a killed restore, the working and the package's database each pass the integrity check and
// hold either the old contents or the backup's.

#include "StoreChildPrograms.h"
#include "store/TestAccountsDocumentWindow.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString backupCrashIdentity = QStringLiteral("3C9D2E7A-6B1F-4A8E-B5C0-D4E3F2A1B0C9");

// A database of some megabytes, so that copying and compressing it take long enough for kills to
// fall inside: `account` and entries with notes of random text.
void makeCrashDatabase(const QString &path, const char *account)
{
    ASSERT_TRUE(TLMCopyTemplateDatabaseToPath(path));
    execOnFile(path,
               qPrintable(QStringLiteral(
                              "BEGIN;"
                              "UPDATE general SET appVersion='" TALLOMIR_VERSION "', documentID='%1';"
                              "INSERT INTO accounts (name,creator,number,version,currency,hidden) "
                              "VALUES ('%2',0,10001,28,'USD',0);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<12000) "
                              "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,"
                              "amount,notes) SELECT 0,10001,0,100000+i,20260101,-1.5,"
                              "hex(randomblob(120)) FROM n;"
                              "COMMIT;")
                              .arg(backupCrashIdentity, QLatin1String(account))));
}

bool passesZipTest(const QString &unzip, const QString &archive)
{
    QProcess test;
    test.start(unzip, {QStringLiteral("-tqq"), archive});
    return test.waitForFinished(60000) && test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0;
}

// Starts the child, waits for its go, lets it run a random while and kills it.
void runBackupsAndKill(const QString &program, const QStringList &arguments, QRandomGenerator &random,
                       qint64 longestWaitMicroseconds)
{
    QProcess child;
    child.start(program, arguments);
    ASSERT_TRUE(child.waitForReadyRead(10000)) << "the child did not start";
    QThread::usleep(random.bounded(longestWaitMicroseconds));
    ASSERT_EQ(::kill(child.processId(), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
}

class TLMAccountsDocumentBackupCrash : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        ASSERT_TRUE(QDir().mkpath(packagePath()));
        unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    }
    void TearDown() override
    {
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabase() const { return QDir(packagePath()).filePath(QStringLiteral("Accounts.db")); }
    static QString documentFolder()
    {
        return QDir(TLMBackupsFolder()).filePath(QStringLiteral("Accounts (%1)").arg(backupCrashIdentity));
    }

    QTemporaryDir folder;
    QString unzip;
};

TEST_F(TLMAccountsDocumentBackupCrash, AKilledBackupLeavesOnlyWholeArchivesUnderBackupNames)
{
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is missing: run scripts/install-deps.sh";
    makeCrashDatabase(packageDatabase(), "Checking");

    // How long one backup takes: the kills fall anywhere within about two of them.
    QElapsedTimer timed;
    {
        TestApplication application;
        application.makesFolders = true;
        TLMAccountsDocument document;
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setDocumentID(backupCrashIdentity);
        timed.start();
        document.backup(QStringLiteral("0.9"));
    }
    const qint64 longestWaitMicroseconds = 2000 * std::max<qint64>(timed.elapsed(), 20);
    ASSERT_TRUE(QVFileManagerPrivate::removeItem(documentFolder()));

    QRandomGenerator random(20261216);
    QSet<QString> tested, leftovers;
    int midway = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        runBackupsAndKill(QStringLiteral(TALLOMIR_BACKUPS_CHILD), {packagePath(), backupCrashIdentity},
                          random, longestWaitMicroseconds);
        if (HasFatalFailure())
            return;
        const QDir backups(documentFolder());
        // A new hidden work folder: the kill came while a backup was being made.
        bool killedMidway = false;
        for (const QString &name :
             backups.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name.startsWith(QLatin1Char('.')) && !leftovers.contains(name)) {
                leftovers.insert(name);
                killedMidway = true;
            }
        }
        midway += killedMidway;
        for (const QString &name : backups.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (tested.contains(name))
                continue;
            EXPECT_TRUE(name.endsWith(QLatin1String(".tlaccounts.zip"))) << qPrintable(name);
            EXPECT_TRUE(passesZipTest(unzip, backups.filePath(name))) << qPrintable(name);
            tested.insert(name);
        }
    }
    EXPECT_GT(midway, 0) << "no kill came while a backup was being made";
    EXPECT_GT(tested.size(), 0) << "no backup was made before a kill";
}

TEST_F(TLMAccountsDocumentBackupCrash, AKilledRestoreLeavesEachDatabaseWholeOldOrRestored)
{
    const QString working = folder.filePath(QStringLiteral("working.db"));
    makeCrashDatabase(packageDatabase(), "Old");
    const QByteArray old = readTestFile(packageDatabase());
    const QString staged = folder.filePath(QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(staged));
    makeCrashDatabase(QDir(staged).filePath(QStringLiteral("Accounts.db")), "Backup");
    ASSERT_TRUE(QDir().mkpath(documentFolder()));
    QVError error;
    ASSERT_TRUE(QVNSFileManagerAdditions::createFileArchiveOfItemAtPath(
        staged, QDir(documentFolder()).filePath(QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts.zip")),
        &error));
    const auto reset = [&] {
        ASSERT_TRUE(writeTestFile(packageDatabase(), old));
        ASSERT_TRUE(writeTestFile(working, old));
    };

    // How long one restore takes: the kills fall anywhere within about two of them.
    reset();
    QElapsedTimer timed;
    {
        TestPrompter agreeing;
        TLMAccountsDocument document;
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setWorkingDatabasePath(working);
        timed.start();
        ASSERT_EQ(document.restoreRecentAutomaticBackup(), 1);
    }
    const qint64 longestWaitMicroseconds = 2000 * std::max<qint64>(timed.elapsed(), 20);

    QRandomGenerator random(20261217);
    QMap<QString, int> outcomes;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        reset();
        runBackupsAndKill(QStringLiteral(TALLOMIR_RESTORE_CHILD), {packagePath(), working}, random,
                          longestWaitMicroseconds);
        if (HasFatalFailure())
            return;
        for (const QString &database : {packageDatabase(), working}) {
            ASSERT_EQ(textOnFile(database, "PRAGMA integrity_check"), QStringLiteral("ok"))
                << qPrintable(database);
            const QString account = textOnFile(database, "SELECT name FROM accounts");
            EXPECT_TRUE(account == QLatin1String("Old") || account == QLatin1String("Backup"))
                << qPrintable(account);
            ++outcomes[(database == working ? QStringLiteral("working ") : QStringLiteral("package ")) +
                       account];
        }
    }
    EXPECT_GT(outcomes.value(QStringLiteral("package Old")), 0)
        << "no kill came before the package was restored";
    EXPECT_GT(outcomes.value(QStringLiteral("working Backup")), 0)
        << "no kill came after the working database was restored";
}

} // namespace
