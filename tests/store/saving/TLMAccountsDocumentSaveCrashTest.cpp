// A save killed at any moment leaves the package's database whole: a child process saves a
// document that grows by one marked row before every save, and is killed with SIGKILL at random
// moments. After each kill the package's "Accounts.db" passes the integrity check, holds the
// marked rows 1 to n with none missing (the old or the new contents, never a mixture), and the
// next open of the package works. The save either copies the working database over the package's,
// or merges the two and places the result in both; a killed merge also leaves the working
// database whole. TALLOMIR_SAVE_CRASH_KILLS asks for more kills than an ordinary run makes.

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"
#include "support/TestPreferences.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int markedCreator = 77;

// One save of the child: a copy, or a merge with the package whose result is placed in both.
using Save = bool (*)(TLMAccountsDocument &document);

bool copySave(TLMAccountsDocument &document)
{
    return document._copyWorkingDatabaseToActualDatabase();
}

bool mergeSave(TLMAccountsDocument &document)
{
    // This machine's record, newer than the package's, makes the merge necessary.
    document.updateLastModifiedDate();
    const std::optional<QVariantMap> description = document._preSyncActualDatabaseWithWorkingDatabase();
    if (!description)
        return false;
    document.setSaveOrSyncID(description->value(QStringLiteral("saveOrSyncID")).toInt());
    return document._syncActualDatabaseWithWorkingDatabaseCompleted(
        document._syncActualDatabaseWithWorkingDatabase(*description));
}

// Saves for ever, one more marked row each time; tells `started` once its working database is made.
[[noreturn]] void saveUntilKilled(const QString &packagePath, const QString &workingPath, qint64 firstMark,
                                  int started, Save save)
{
    TLMAccountsDocument document;
    document.setFileURL(QUrl::fromLocalFile(packagePath));
    document.setWorkingDatabasePath(workingPath);
    const QByteArray address(500, 'a');
    if (!document.database() || ::write(started, "s", 1) != 1)
        ::_exit(2);
    for (qint64 mark = firstMark;; ++mark) {
        sqlite3 *database = document.database();
        sqlite3_stmt *insert = nullptr;
        if (!database || QVsqlite3_prepare_v2(database,
                                              "INSERT INTO checkaddresses (creator, number, address) "
                                              "VALUES (?, ?, ?)",
                                              -1, &insert) != SQLITE_OK)
            ::_exit(2);
        sqlite3_bind_int(insert, 1, markedCreator);
        sqlite3_bind_int64(insert, 2, mark);
        sqlite3_bind_text(insert, 3, address.constData(), int(address.size()), SQLITE_STATIC);
        const int stepped = sqlite3_step(insert);
        sqlite3_finalize(insert);
        if (stepped != SQLITE_DONE || !save(document))
            ::_exit(3);
    }
}

// The database's marked rows when they run 1 to n without a gap; -1 when the file is damaged or
// the rows are not such a run. A database that SQLite itself was writing is opened for writing, so
// that its journal is rolled back as the next open would.
qint64 wholeMarkedRows(const QString &path, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3 *database = nullptr;
    qint64 answer = -1;
    if (QVsqlite3_open_v2(path, &database, flags) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const bool whole =
            QVsqlite3_prepare_v2(database, "pragma integrity_check", -1, &statement) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW &&
            QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == "ok";
        sqlite3_finalize(statement);
        statement = nullptr;
        if (whole &&
            QVsqlite3_prepare_v2(database,
                                 "SELECT count(*), coalesce(min(number), 1), coalesce(max(number), 0) "
                                 "FROM checkaddresses WHERE creator = 77",
                                 -1, &statement) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const qint64 count = sqlite3_column_int64(statement, 0);
            if (sqlite3_column_int64(statement, 1) == 1 && sqlite3_column_int64(statement, 2) == count)
                answer = count;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return answer;
}

int saveKillsAsked(int ordinary)
{
    const int asked = qEnvironmentVariableIntValue("TALLOMIR_SAVE_CRASH_KILLS");
    return asked > 0 ? asked : ordinary;
}

struct KilledSaves
{
    Save save;
    int kills;
    // Kills come at random up to this long after the child has started.
    int longestWaitMicroseconds;
    // Whether the working database is checked too: a merge replaces it.
    bool workingDatabaseReplaced;
};

void killSavesAndCheck(const KilledSaves &run)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    const QString database = QDir(package).filePath(QStringLiteral("Accounts.db"));
    // Each child makes its working database anew from the package, in a place the test clears.
    const QString working = folder.filePath(QStringLiteral("working.db"));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
    // A killed merge leaves its temporary copies in the run's folder; they go after each kill.
    const QDir temporary(QVTemporaryDirectory());
    const QStringList temporaryBefore = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QRandomGenerator random(20261214);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    qint64 rows = 0;
    qint64 grew = 0;
    for (int kill = 0; kill < run.kills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveUntilKilled(package, working, rows + 1, ready[1], run.save);
        char started = 0;
        ASSERT_EQ(::read(ready[0], &started, 1), 1);
        ::usleep(random.bounded(0, run.longestWaitMicroseconds));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << WEXITSTATUS(status);

        // A killed copy leaves its hidden sibling behind, never an item that the next open
        // would take for a stray copy of the database.
        const QDir packageFolder(package);
        EXPECT_EQ(packageFolder.entryList({QStringLiteral("Accounts*")}, QDir::Files),
                  QStringList{QStringLiteral("Accounts.db")});
        for (const QString &leftover :
             packageFolder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
            QFile::remove(packageFolder.filePath(leftover));

        const qint64 now = wholeMarkedRows(database);
        ASSERT_GE(now, rows) << "after kill " << kill;
        if (run.workingDatabaseReplaced) {
            ASSERT_GE(wholeMarkedRows(working, SQLITE_OPEN_READWRITE), now) << "after kill " << kill;
        }
        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
            QFile::remove(working + suffix);
        for (const QString &item : temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (!temporaryBefore.contains(item))
                std::ignore = QVFileManagerPrivate::removeItem(temporary.filePath(item));
        }

        grew += now > rows;
        rows = now;
    }
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_GT(grew, 0) << "no save finished between kills";

    TLMAccountsDocument reopened;
    reopened.setFileURL(QUrl::fromLocalFile(package));
    EXPECT_NE(reopened.database(), nullptr);
    EXPECT_TRUE(reopened.closeDatabase());
}

using TLMAccountsDocumentSaveCrash = TestErrorScopes;

TEST_F(TLMAccountsDocumentSaveCrash, KilledSavesLeaveThePackageWhole)
{
    killSavesAndCheck({copySave, saveKillsAsked(200), 100000, false});
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentSaveCrash, KilledMergesLeaveThePackageAndTheWorkingDatabaseWhole)
{
    const TestPreferences preferences;
    TLMInstallDatabaseMerger();
    killSavesAndCheck({mergeSave, saveKillsAsked(40), 400000, true});
    TLMAccountsDocument::setDatabaseMerger({});
    EXPECT_TRUE(actual().isEmpty());
}

} // namespace
