// A save killed at any moment leaves the package's database whole: a child process saves a
// document that grows by one marked row before every save, and is killed with SIGKILL at random
// moments. After each kill the package's "Accounts.db" passes the integrity check, holds the
// marked rows 1 to n with none missing (the old or the new contents, never a mixture), and the
// next open of the package works. TALLOMIR_SAVE_CRASH_KILLS asks for more kills than the 200 of
// an ordinary run.

#include "sqlite/QVsqlite3.h"
#include "store/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"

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

// Saves for ever, one more marked row each time; tells `started` once its working database is made.
[[noreturn]] void saveUntilKilled(const QString &packagePath, const QString &workingPath, qint64 firstMark,
                                  int started)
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
        if (stepped != SQLITE_DONE || !document._copyWorkingDatabaseToActualDatabase())
            ::_exit(3);
    }
}

// The package database's marked rows when they run 1 to n without a gap; -1 when the file is
// damaged or the rows are not such a run.
qint64 wholeMarkedRows(const QString &path)
{
    sqlite3 *database = nullptr;
    qint64 answer = -1;
    if (QVsqlite3_open_v2(path, &database, SQLITE_OPEN_READONLY) == SQLITE_OK) {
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

int killsAsked()
{
    const int asked = qEnvironmentVariableIntValue("TALLOMIR_SAVE_CRASH_KILLS");
    return asked > 0 ? asked : 200;
}

using TLMAccountsDocumentSaveCrash = TestErrorScopes;

TEST_F(TLMAccountsDocumentSaveCrash, KilledSavesLeaveThePackageWhole)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    const QString database = QDir(package).filePath(QStringLiteral("Accounts.db"));
    // Each child makes its working database anew from the package, in a place the test clears.
    const QString working = folder.filePath(QStringLiteral("working.db"));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));

    QRandomGenerator random(20261214);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    qint64 rows = 0;
    qint64 grew = 0;
    for (int kill = 0, kills = killsAsked(); kill < kills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveUntilKilled(package, working, rows + 1, ready[1]);
        char started = 0;
        ASSERT_EQ(::read(ready[0], &started, 1), 1);
        ::usleep(random.bounded(0, 100000));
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

        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
            QFile::remove(working + suffix);

        const qint64 now = wholeMarkedRows(database);
        ASSERT_GE(now, rows) << "after kill " << kill;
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
    EXPECT_TRUE(actual().isEmpty());
}

} // namespace
