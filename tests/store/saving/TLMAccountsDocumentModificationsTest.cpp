// This machine's modification record and the merge decision: the record replaces this machine's
// rows and only them, all or nothing; a document opened and saved without changes writes none; the
// comparison of two databases' records asks for a merge, and says which side holds news.

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestLogCapture.h"
#include "support/TestPreferences.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Checks how a document records that this machine changed its working database, and how the
// `modifications` rows of two databases decide whether a merge is needed. A row pairs a clientID
// with a modifiedDate; loading reduces them to the newest date for each machine, and the
// comparison answers with the bits `working` and `other`, which can be set together, or 0 for no
// merge. The first tests feed pairs of template databases to the comparison and the loading. The
// last fixture writes records through a document with a package and a working database.
constexpr int working = TLMSyncNecessaryForWorkingChanges;
constexpr int other = TLMSyncNecessaryForOtherChanges;

struct NecessityCase
{
    const char *name;
    // SQL run on a database with the template's layout; a null pointer leaves its tables as they
    // are.
    const char *workingRows;
    const char *otherRows;
    int expected;
};

class TLMAccountsDocumentModificationsNecessity : public TestErrorScopes,
                                                  public ::testing::WithParamInterface<NecessityCase>
{
};

TEST_P(TLMAccountsDocumentModificationsNecessity, BothFormsAnswerTheSameBits)
{
    const NecessityCase &c = GetParam();
    TestDatabase workingDatabase(TestDatabase::TemplateLayout{}, c.workingRows);
    TestDatabase otherDatabase(TestDatabase::TemplateLayout{}, c.otherRows);
    // Both connections are closed first, so the comparison opens the files by path as it would for
    // a package. The objects stay in scope because their paths are still used.
    workingDatabase.close();
    otherDatabase.close();

    TLMAccountsDocument document;
    document.setWorkingDatabasePath(workingDatabase.path());
    EXPECT_EQ(document._syncIsNecessaryWithDatabaseAtPath(otherDatabase.path()), c.expected);
    EXPECT_EQ(TLMAccountsDocument::_syncIsNecessaryBetweenDatabaseAtPath(workingDatabase.path(),
                                                                         otherDatabase.path()),
              c.expected);
}

// The two sides are not treated alike. A machine that the other database alone knows sets `other`,
// while one that the working database alone knows sets nothing, as with 'z' at 9. For a machine on
// both sides the newer date decides: with a at 6 against 5 and b at 5 against 6, both bits are
// set. Repeated rows count by their latest date, so 7 and 3 against 5 and 9 compares 7 with 9 and
// gives `other`.
INSTANTIATE_TEST_SUITE_P(
    Cases, TLMAccountsDocumentModificationsNecessity,
    ::testing::Values(
        NecessityCase{"RecordsAgree", "INSERT INTO modifications VALUES ('a',5),('b',7)",
                      "INSERT INTO modifications VALUES ('b',7),('a',5)", 0},
        NecessityCase{"NoRecordsOnEitherSide", nullptr, nullptr, 0},
        NecessityCase{"OtherHasANewerRecord", "INSERT INTO modifications VALUES ('a',5)",
                      "INSERT INTO modifications VALUES ('a',5.5)", other},
        NecessityCase{"OtherHasAMachineTheWorkingDatabaseLacks", "INSERT INTO modifications VALUES ('a',5)",
                      "INSERT INTO modifications VALUES ('a',5),('c',1)", other},
        NecessityCase{"ThisMachineIsNewerInTheWorkingDatabase", "INSERT INTO modifications VALUES ('a',6)",
                      "INSERT INTO modifications VALUES ('a',5)", working},
        NecessityCase{"AMachineOnlyTheWorkingDatabaseKnowsSetsNothing",
                      "INSERT INTO modifications VALUES ('a',5),('z',9)",
                      "INSERT INTO modifications VALUES ('a',5)", 0},
        NecessityCase{"NewsOnBothSides", "INSERT INTO modifications VALUES ('a',6),('b',5)",
                      "INSERT INTO modifications VALUES ('a',5),('b',6)", working | other},
        NecessityCase{"RepeatedRowsCountOnceWithTheLaterDate", "INSERT INTO modifications VALUES ('a',9)",
                      "INSERT INTO modifications VALUES ('a',9),('a',5),('a',9)", 0},
        NecessityCase{"ALaterRepeatedRowIsNews", "INSERT INTO modifications VALUES ('a',7),('a',3)",
                      "INSERT INTO modifications VALUES ('a',5),('a',9)", other},
        NecessityCase{"MachinesAreComparedLetterForLetter", "INSERT INTO modifications VALUES ('abc',5)",
                      "INSERT INTO modifications VALUES ('ABC',5)", other},
        NecessityCase{"ARowWithoutAMachineIsPassedOver", "INSERT INTO modifications VALUES ('a',5)",
                      "INSERT INTO modifications VALUES (NULL,9),('a',5)", 0},
        NecessityCase{"UnreadableOtherRecordsCountAsNone", "INSERT INTO modifications VALUES ('a',5)",
                      "DROP TABLE modifications", 0},
        NecessityCase{"UnreadableWorkingRecordsCountAsNone", "DROP TABLE modifications",
                      "INSERT INTO modifications VALUES ('a',5)", other}),
    [](const ::testing::TestParamInfo<NecessityCase> &info) { return std::string(info.param.name); });

class TLMAccountsDocumentModificationData : public TestErrorScopes
{
};

TEST_F(TLMAccountsDocumentModificationData, EachReasonIsLoggedOnceWithoutDetailLogging)
{
    // Here a and b are newer in the working database, c is newer in the other one, and new1 and
    // new2 are unknown to the working database. Each bit is logged with the row that first sets
    // it, a and new1; the other three leave no line.
    TestDatabase workingDatabase(TestDatabase::TemplateLayout{},
                                 "INSERT INTO modifications VALUES ('a',6),('b',6),('c',2)");
    TestDatabase otherDatabase(
        TestDatabase::TemplateLayout{},
        "INSERT INTO modifications VALUES ('a',5),('b',5),('new1',1),('new2',2),('c',3)");
    // The level is global, so the old value is kept and put back at the end. The checks in between
    // are EXPECTs, which do not leave the test early and so cannot skip that.
    const int level = TLMLoggingLevel.exchange(0);
    TestLogCapture log;
    EXPECT_EQ(TLMAccountsDocument::_syncIsNecessaryBetweenDatabaseAtPath(workingDatabase.path(),
                                                                         otherDatabase.path()),
              working | other);
    EXPECT_EQ(
        log.lines().filter(QStringLiteral("Sync is necessary")),
        QStringList({QStringLiteral("Sync is necessary because the working database has been modified:  "
                                    "a, 6.00000000000000000 > 5.00000000000000000"),
                     QStringLiteral("Sync is necessary because a new device has modified the sync "
                                    "database:  new1, 1.00")}));
    TLMLoggingLevel = level;
}

TEST_F(TLMAccountsDocumentModificationData, LoadingKeepsEachMachineOnceWithItsNewestDate)
{
    TestDatabase database(TestDatabase::TemplateLayout{},
                          "INSERT INTO modifications VALUES ('b',2),('a',7),('b',4),('a',1),(NULL,8)");
    // b keeps 4 over 2, a keeps 7 over 1 although the older date comes later, and the row without
    // a machine is left out.
    const TLMModificationData expected{{QStringLiteral("b"), 4}, {QStringLiteral("a"), 7}};
    EXPECT_EQ(TLMAccountsDocument::loadModificationDataFromDatabase(database.handle()), expected);
    EXPECT_EQ(TLMAccountsDocument::loadModificationDataFromDatabaseAtPath(database.path()), expected);

    // A file that does not exist gives no value at all, which callers can tell from a database
    // that was read and holds no records.
    QTemporaryDir folder;
    EXPECT_EQ(
        TLMAccountsDocument::loadModificationDataFromDatabaseAtPath(folder.filePath(QStringLiteral("none"))),
        std::nullopt);
    EXPECT_EQ(TLMAccountsDocument::loadModificationDataFromDatabaseAtPath(QString()), std::nullopt);
}

TEST_F(TLMAccountsDocumentModificationData, AnUnreadableTableReadsAsNothingWithItsError)
{
    // This database has no modifications table, so preparing the query fails. The loader returns
    // no value and leaves the error in the scope; the comparison then counts that side as having
    // no records.
    TestDatabase database("CREATE TABLE general (x)");
    EXPECT_EQ(TLMAccountsDocument::loadModificationDataFromDatabase(database.handle()), std::nullopt);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
}

// A document on a package made from the template, in an installation of its own identifier.
class TLMAccountsDocumentModificationRecord : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The package and both paths come before the first call of database(), which opens the
        // working database from them.
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working.db")));
        ASSERT_NE(document.database(), nullptr);
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }
    void exec(const char *sql)
    {
        // Runs on the document's own connection, so the statements see, and would join, any
        // transaction the document left open.
        ASSERT_EQ(sqlite3_exec(document.database(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    QString workingRows()
    {
        sqlite3_stmt *statement = nullptr;
        // Gives the rows in rowid order as "machine=date;machine=date", so a record that was
        // deleted and written anew shows up at the end.
        EXPECT_EQ(sqlite3_prepare_v2(document.database(),
                                     "SELECT group_concat(clientID || '=' || modifiedDate, ';') FROM "
                                     "(SELECT clientID,modifiedDate FROM modifications ORDER BY rowid)",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        QString rows;
        // Over an empty table group_concat still returns one row, but its value is NULL; the
        // string then stays empty.
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            rows = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows;
    }
    // SQLite switches autocommit off between BEGIN and the end of the transaction, so 0 means that
    // one is still open.
    bool inTransaction() { return !sqlite3_get_autocommit(document.database()); }

    QTemporaryDir folder;
    TestPreferences preferences;
    TLMAccountsDocument document;
};

TEST_F(TLMAccountsDocumentModificationRecord, OpenAndSaveWithoutChangesWriteNoRecordAndCopy)
{
    // What an open asks of the package's database, and what a save's preparation and decision do.
    EXPECT_EQ(document._syncIsNecessaryWithDatabaseAtPath(packageDatabasePath()), 0);
    // With a last modified date of 0 there is nothing to record: the call succeeds and adds no
    // row. A row here would make every open and save look like a change.
    EXPECT_TRUE(document._writeModificationData());
    EXPECT_EQ(document._syncIsNecessaryWithDatabaseAtPath(packageDatabasePath()), 0);
    EXPECT_EQ(workingRows(), QString());
    EXPECT_EQ(document.lastModifiedDate(), 0);
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentModificationRecord, AChangeReplacesOnlyThisMachinesRowsAndAsksForAMerge)
{
    // Identifiers that a pattern match would take for this machine's: "%" matches anything, and
    // letter case would be ignored.
    preferences.uniqueIDValue = QStringLiteral("%");
    exec("INSERT INTO modifications VALUES ('%',3),('other',4),('%',2),('OTHER',5)");
    // The clock is fixed, so `now` equals the date the document takes. It falls on a whole second,
    // so the row's text ends in ".0" and the cast to qint64 loses nothing.
    const TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()));
    const double now = QVTimeIntervalSinceReferenceDate();

    document.updateLastModifiedDate();
    EXPECT_EQ(document.lastModifiedDate(), now);
    // The two rows of '%' give way to a single one at the end, and the other machines keep their
    // dates and order. arg() replaces a percent sign followed by a digit, so the "%=" before it
    // stays as text.
    EXPECT_EQ(workingRows(), QStringLiteral("other=4.0;OTHER=5.0;%=%1.0").arg(qint64(now)));
    EXPECT_FALSE(inTransaction());
    EXPECT_TRUE(actual().isEmpty());
    // A package without records has nothing the working database lacks: a copy loses nothing.
    EXPECT_EQ(document._syncIsNecessaryWithDatabaseAtPath(packageDatabasePath()), 0);

    // Once the package holds an older record of this machine, the change asks for a merge.
    sqlite3 *package = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(packageDatabasePath()), &package), SQLITE_OK);
    // The other two machines agree with the working database and '%' is older here, 1 against
    // `now`, so `working` is the one bit that can be set.
    ASSERT_EQ(sqlite3_exec(package, "INSERT INTO modifications VALUES ('other',4),('OTHER',5),('%',1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(package);
    EXPECT_EQ(document._syncIsNecessaryWithDatabaseAtPath(packageDatabasePath()), working);
}

TEST_F(TLMAccountsDocumentModificationRecord, AFailedWriteLeavesTheRowsAndNoTransaction)
{
    // The identifier this installation has in the test preferences, so this is the row a
    // successful write would replace.
    exec("INSERT INTO modifications VALUES ('TEST-INSTALLATION',3)");
    // ABORT undoes the failing INSERT but leaves the transaction open. The document has to roll
    // back itself, both to bring back a row it has already deleted and to leave the connection
    // usable.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON modifications BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30), QTimeZone::utc()));
    TestLogCapture log;
    // The repair that a failed write asks for cannot finish either.
    const FileStepRecorder steps(refuseRenamesOnto(document.workingDatabasePath()));

    document.updateLastModifiedDate();
    // The date is kept although the write failed, so the change is not forgotten and the next
    // _writeModificationData() tries to record it again.
    EXPECT_NE(document.lastModifiedDate(), 0);
    EXPECT_FALSE(document._writeModificationData());
    EXPECT_EQ(workingRows(), QStringLiteral("TEST-INSTALLATION=3.0"));
    EXPECT_FALSE(inTransaction());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "The modification record could not be written: the working database cannot be repaired")));

    // A table that is gone fails the same way, and a later write on the connection still commits.
    errors().removeAllErrors();
    // Dropping the table drops its trigger too, so the table created below accepts inserts. Until
    // then the write fails when its statement is prepared, not when it is stepped.
    exec("DROP TABLE modifications");
    EXPECT_FALSE(document._writeModificationData());
    // A transaction left open here would take in the statements that follow, and the later write
    // could not begin its own.
    EXPECT_FALSE(inTransaction());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    exec("CREATE TABLE modifications (clientID TEXT, modifiedDate double)");
    EXPECT_TRUE(document._writeModificationData());
    // The old row with date 3 went with the dropped table. The single row carries the date set
    // before the failures, so the record was late but not lost.
    EXPECT_EQ(workingRows(),
              QStringLiteral("TEST-INSTALLATION=%1.0").arg(qint64(document.lastModifiedDate())));
}

} // namespace
