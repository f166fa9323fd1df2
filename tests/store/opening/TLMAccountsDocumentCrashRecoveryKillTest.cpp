// Runs killed with entries that the package lacks: a child process opens a document as the program
// does, in a run folder of its own, adds entries one at a time, saves into the package after a few
// of them, and is killed with SIGKILL at a random moment (in its open, between saves or in one).
// Then the next run starts here as the program starts: the launch's sweep of ended runs' folders,
// then the open of the package. After each kill every entry the child had committed is in the
// opened document and in the package's database, which passes the integrity check; a run folder
// holding entries the package lacked outlives the sweep and is gone once the open has merged it;
// the recovery alert is shown whenever entries came back that way, and no left-over is reported
// unmerged or kept beside the package. Each child opens the package the open before it merged.
// TALLOMIR_RECOVERY_KILLS asks for more kills than an ordinary run makes.

#include "StoreChildPrograms.h"
#include "store/TestAccountsDocumentWindow.h"

#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMLeftOverWorkingCopies.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestPreferences.h"
#include "support/TestPrompter.h"
#include "support/TestShownErrors.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString recoveryIdentity = QStringLiteral("5E0B7C21-9A4D-4F63-8B1E-2D7C6A9F0E34");
const QString recoveredAlert =
    QStringLiteral("Tallomir recovered the changes made to \"Accounts\" before it quit unexpectedly.");

int recoveryKillsAsked(int ordinary)
{
    const int asked = qEnvironmentVariableIntValue("TALLOMIR_RECOVERY_KILLS");
    return asked > 0 ? asked : ordinary;
}

// What one killed run said before the kill: its temporary folder, and the descriptions of the
// entries whose commits had returned.
struct KilledRun
{
    QString folder;
    QStringList committed;
};

// Starts the child on the package, lets it run a random while and kills it.
void runRecoveryAndKill(const QString &package, int number, QRandomGenerator &random,
                        int longestWaitMilliseconds, KilledRun *run)
{
    QProcess child;
    child.start(QStringLiteral(TALLOMIR_COMMITS_CHILD),
                {package, QString::number(number), QString::number(random.generate())});
    // Its first line comes before it opens the document, so that kills fall in the open too.
    while (!child.canReadLine())
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the child did not start";
    const QString first = QString::fromUtf8(child.readLine()).trimmed();
    ASSERT_TRUE(first.startsWith(QLatin1String("folder "))) << qPrintable(first);
    run->folder = first.mid(7);
    QThread::msleep(random.bounded(longestWaitMilliseconds));
    ASSERT_EQ(::kill(child.processId(), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child stopped by itself: " << child.exitCode();
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // Each line is written whole.
    ASSERT_TRUE(output.isEmpty() || output.endsWith(QLatin1Char('\n'))) << qPrintable(output);
    run->committed = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The entries missing from `present`, joined for a readable failure.
std::string missingFrom(const QSet<QString> &present, const QStringList &entries)
{
    QStringList missing;
    for (const QString &entry : entries) {
        if (!present.contains(entry))
            missing << entry;
    }
    return missing.join(QLatin1String(", ")).toStdString();
}

QSet<QString> descriptionsOf(TLMAccount &account)
{
    QSet<QString> descriptions;
    for (const auto &entry : account.entries())
        descriptions.insert(entry->description());
    return descriptions;
}

class TLMAccountsDocumentCrashRecoveryKill : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        TestCountShownErrors(shownErrors);
        TLMInstallDatabaseMerger();
        // A new document as the program makes one (its creator recorded), with one account.
        TLMAccountsDocument made;
        made.newAccountsFileSetup();
        QVDocumentStatus status;
        ASSERT_TRUE(made.writeToURL(QUrl::fromLocalFile(packagePath()), &status));
        execOnFile(
            packageDatabase(),
            qPrintable(QStringLiteral("UPDATE general SET documentID='%1';"
                                      "INSERT INTO accounts (name,creator,number,version,currency,hidden) "
                                      "VALUES ('Checking',0,1,28,'USD',0);")
                           .arg(recoveryIdentity)));
    }
    void TearDown() override
    {
        TLMAccountsDocument::setDatabaseMerger({});
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabase() const { return QDir(packagePath()).filePath(QStringLiteral("Accounts.db")); }
    QSet<QString> entriesInPackage() const
    {
        const QStringList rows = rowsOnFile(packageDatabase(), "SELECT description FROM entries");
        return QSet<QString>(rows.begin(), rows.end());
    }

    QTemporaryDir folder;
    TestPreferences preferences;
    TestApplication application;
    int shownErrors = 0;
};

TEST_F(TLMAccountsDocumentCrashRecoveryKill, EveryCommittedEntryIsInTheNextOpenAndInThePackage)
{
    QRandomGenerator random(20261218);
    QStringList committed;
    int recovered = 0;
    const int kills = recoveryKillsAsked(20);
    for (int kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE(kill);
        KilledRun run;
        runRecoveryAndKill(packagePath(), kill, random, 400, &run);
        if (HasFatalFailure())
            return;
        committed << run.committed;
        const bool unsaved = !missingFrom(entriesInPackage(), run.committed).empty();
        recovered += unsaved;

        // The next launch sweeps the ended runs' folders, then the document opens.
        QVTemporaryDirectoryManager::removeStaleTemporaryDirectories(TLMRunFolderHoldsUnsavedChanges);
        if (unsaved)
            ASSERT_TRUE(QFileInfo::exists(run.folder)) << "the sweep removed a folder of unsaved entries";
        TestPrompter prompter;
        TLMAccountsDocument document;
        QVDocumentStatus status;
        ASSERT_TRUE(
            document.readFromURL(QUrl::fromLocalFile(packagePath()), QStringLiteral("Accounts"), &status));
        const std::shared_ptr<TLMAccount> account = document.accountWithName(QStringLiteral("Checking"));
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(missingFrom(descriptionsOf(*account), committed), "") << "committed but not opened";
        QStringList alerts;
        for (const QVPrompt &prompt : std::as_const(prompter.asked))
            alerts << prompt.statement;
        // Never the alert of changes that could not be merged.
        EXPECT_TRUE(alerts.isEmpty() || alerts == QStringList{recoveredAlert})
            << qPrintable(alerts.join(QLatin1Char('\n')));
        if (unsaved)
            EXPECT_EQ(alerts.join(QLatin1Char('\n')).toStdString(), recoveredAlert.toStdString());
        EXPECT_FALSE(QFileInfo::exists(run.folder)) << "the left-over stayed after the open";
        EXPECT_TRUE(TLMLeftOverWorkingCopiesOfPackage(packagePath(), recoveryIdentity).isEmpty());
        ASSERT_TRUE(document.closeDatabase());
        EXPECT_TRUE(TLMRemoveWorkingCopy(document.workingDatabasePath()));

        EXPECT_EQ(textOnFile(packageDatabase(), "PRAGMA integrity_check").toStdString(), "ok");
        EXPECT_EQ(missingFrom(entriesInPackage(), committed), "") << "committed but not in the package";
        // Nothing kept beside the package for the user to merge by hand.
        EXPECT_EQ(QDir(folder.path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                      .join(QLatin1String(", "))
                      .toStdString(),
                  "Accounts.tlaccounts");
    }
    EXPECT_EQ(shownErrors, 0);
    EXPECT_GT(recovered, 0) << "no kill came with entries that the package lacked";
}

} // namespace
