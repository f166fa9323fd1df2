// The document's account preferences: found or made from the templates, loaded with this
// installation's rows first and the shared copy behind them, and saved as two rows per object
// without touching the rows of other installations, all or nothing.

#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "platform/QVKeyedArchive.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestLogCapture.h"
#include "support/TestPreferences.h"
#include "support/TestTableDump.h"

#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace {

namespace Keys = TLMAccountPreferencesKeys;

// The values the uniqueID column takes in these tests: the copy common to all installations, the
// installation the tests run as, and a foreign one whose rows a save must leave alone. The shared
// value is spelled out again in the trigger SQL of failureCases, so the two have to change
// together.
const QString shared = QStringLiteral("Shared OS X Mac");
const QString here = QStringLiteral("TEST-INSTALLATION");
const QString elsewhere = QStringLiteral("OTHER-INSTALLATION");

// One row of accountPreferences. The tests fill it by position with braces, so the order of the
// fields matters; the account stands for two columns, accountCreator and accountNumber.
struct StoredRow
{
    QVUIID account;
    QString uniqueID;
    QByteArray preferences;
    double modifiedDate;
};

// Preferences of one account with a few values set, as the stored form holds them.
QByteArray archiveFor(const QVUIID &account, const QVariantMap &values)
{
    TLMAccountPreferences preferences;
    preferences.setAccount(account);
    // The values go in by key and not through typed setters, so a test can store numbers that are
    // out of range, such as 1e300 or a NaN.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        preferences.setObject(value.value(), value.key());
    return preferences.archivedData();
}

// A document whose working database is open, in an installation with its own identifier.
class TLMAccountsDocumentAccountPreferences : public TestErrorScopes
{
protected:
    // The package has to exist before the document is pointed at it, and asking for the database
    // is what shows that it opens. A fatal failure here makes GoogleTest skip the test body, so
    // the tests can use db() without checking it.
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        const QString package = folder.filePath(QStringLiteral("Preferences.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        document.setFileURL(QUrl::fromLocalFile(package));
        ASSERT_NE(db(), nullptr);
    }
    // The templates are static and outlive the fixture. Left in place, a starting check number of
    // 500 from one test would turn up in the objects another test makes.
    void TearDown() override
    {
        TLMAccountPreferences::setDefaultAccountPreferences(nullptr);
        TLMAccountPreferences::setDefaultAllAccountsPreferences(nullptr);
        TestErrorScopes::TearDown();
    }

    // Asks the document each time instead of keeping the handle, because a test may close the
    // database and have a save open it again.
    sqlite3 *db() { return document.database(); }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(db(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Puts the account in the document's list, where a load looks for the accounts that shared
    // rows belong to. The returned pointer is the same object, so a test can read from it what the
    // load has set.
    std::shared_ptr<TLMAccount> addAccount(const QVUIID &idee)
    {
        auto account = std::make_shared<TLMAccount>();
        account->setIdee(idee);
        document.accounts().append(account);
        return account;
    }

    // Writes straight to the table, past the document's own save, so that a row can belong to
    // another installation, carry any date or hold a blob that is no archive.
    void insertRow(const StoredRow &row)
    {
        TLMSQLiteStatement insert;
        ASSERT_TRUE(insert.prepare(db(),
                                   "INSERT INTO accountPreferences (accountCreator,accountNumber,uniqueID,"
                                   "preferences,modifiedDate) VALUES (?,?,?,?,?)"));
        // bindUIID fills the first two of the five placeholders, so the text that follows lands on
        // the third.
        insert.bindUIID(row.account)
            .bindText(row.uniqueID)
            .bindBlob(row.preferences)
            .bindDouble(row.modifiedDate);
        EXPECT_TRUE(insert.stepDone());
    }

    // The rows of the installations given, in rowid order.
    QList<StoredRow> rowsOf(std::initializer_list<QString> installations)
    {
        // The filter is applied here and not in the SQL, so an installation name holding quotes
        // needs no escaping. Rowid order shows the order in which a save inserted its rows.
        TLMSQLiteStatement select;
        EXPECT_TRUE(select.prepare(db(),
                                   "SELECT accountCreator,accountNumber,uniqueID,preferences,modifiedDate "
                                   "FROM accountPreferences ORDER BY rowid"));
        QList<StoredRow> rows;
        while (select.step() == SQLITE_ROW) {
            // The account is read from columns 0 and 1, which is why the uniqueID is column 2.
            StoredRow row{QVsqlite3_column_UIID(select, 0),
                          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 2))),
                          QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 3)),
                                     sqlite3_column_bytes(select, 3)),
                          sqlite3_column_double(select, 4)};
            if (std::find(installations.begin(), installations.end(), row.uniqueID) != installations.end())
                rows.append(row);
        }
        return rows;
    }

    // Every table of the working database, byte for byte.
    QString allTables()
    {
        // Reads through the document's own connection, so changes left in an open transaction
        // would show as well. The sorted names keep two dumps comparable as plain strings.
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        QString dump;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QByteArray table(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            dump += QString::fromLatin1(table) + QLatin1Char('\n') + TestTableDump(db(), table.constData());
        }
        sqlite3_finalize(statement);
        return dump;
    }

    // Members are destroyed in reverse order: the document goes first, then the folder that holds
    // its package, then the installation's preferences. Moving the document above the folder would
    // delete the files while its database may still be open.
    TestPreferences installation;
    QTemporaryDir folder;
    TLMAccountsDocument document;
};

// Follows one list through making, finding and removing objects. The first object has to be
// requested before any template is set, as a template would otherwise supply its values.
TEST_F(TLMAccountsDocumentAccountPreferences, UnknownAccountsGetACopyOfTheirTemplateOnce)
{
    // Before the window sets its templates up, the plain defaults stand in.
    const auto plain = document.accountPreferencesForAccountWithIdee({10000, 10005});
    EXPECT_EQ(plain->checkPrintingStartingCheckNumber(), 100);

    // Each template changes a different value, so a copy shows where it came from: 500 and not
    // expanded is the account template, 100 and expanded the one for all accounts.
    auto accountTemplate = std::make_shared<TLMAccountPreferences>();
    accountTemplate->setCheckPrintingStartingCheckNumber(500);
    auto allAccountsTemplate = std::make_shared<TLMAccountPreferences>();
    allAccountsTemplate->setDisplayExpanded(true);
    TLMAccountPreferences::setDefaultAccountPreferences(accountTemplate);
    TLMAccountPreferences::setDefaultAllAccountsPreferences(allAccountsTemplate);

    const auto account = document.accountPreferencesForAccountWithIdee({10000, 10001});
    EXPECT_EQ(account->checkPrintingStartingCheckNumber(), 500);
    EXPECT_FALSE(account->displayExpanded());
    EXPECT_EQ(account->account(), (QVUIID{10000, 10001}));
    // Compares pointers: the second request has to return the very same object and not an equal
    // one.
    EXPECT_EQ(document.accountPreferencesForAccountWithIdee({10000, 10001}), account);
    // A copy: changing it leaves the template as it was.
    account->setCheckPrintingStartingCheckNumber(700);
    EXPECT_EQ(accountTemplate->checkPrintingStartingCheckNumber(), 500);
    EXPECT_EQ(accountTemplate->account().creator, QVUIIDNullCreator);

    // The identity {0, 0} selects the template for all accounts.
    const auto allAccounts = document.accountPreferencesForAccountWithIdee({0, 0});
    EXPECT_TRUE(allAccounts->displayExpanded());
    EXPECT_EQ(allAccounts->checkPrintingStartingCheckNumber(), 100);
    // The list keeps the order of the requests, and the object made before the templates were set
    // stays in it unchanged.
    EXPECT_EQ(document.accountPreferences(), (QList{plain, account, allAccounts}));

    // Lookups make nothing; removing lets the next request make a fresh copy.
    EXPECT_EQ(document._accountPreferencesForAccountWithIdee({10000, 10009}), nullptr);
    document.removeAccountPreferencesForAccountWithIdee({10000, 10001});
    // Removing an identity that has no object changes nothing.
    document.removeAccountPreferencesForAccountWithIdee({10000, 10009});
    EXPECT_EQ(document.accountPreferences(), (QList{plain, allAccounts}));
    // The removed object held 700; getting 500 proves that the new one is copied from the template
    // and not brought back.
    EXPECT_EQ(
        document.accountPreferencesForAccountWithIdee({10000, 10001})->checkPrintingStartingCheckNumber(),
        500);
}

TEST_F(TLMAccountsDocumentAccountPreferences, SaveWritesTwoRowsPerObjectAndLeavesOtherInstallations)
{
    // The dates of the saved rows are compared with this time exactly, so the clock has to be set
    // before now is read.
    TestClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 30), QTimeZone::utc()));
    const double now = QVTimeIntervalSinceReferenceDate();
    // This row has the same account as an object saved below, so a delete that went by account
    // alone would remove it. The date 5 would show a rewrite.
    insertRow({{10000, 10001}, elsewhere, archiveFor({10000, 10001}, {{Keys::lastCheckNumber, 42}}), 5});
    // Rows of an account whose preferences this installation has let go of.
    insertRow({{10000, 10009}, here, archiveFor({10000, 10009}, {}), 6});
    insertRow({{10000, 10009}, shared, archiveFor({10000, 10009}, {}), 6});
    const QList<StoredRow> others = rowsOf({elsewhere});

    document.accountPreferencesForAccountWithIdee({10000, 10001})->setDisplayExpanded(true);
    document.accountPreferencesForAccountWithIdee({0, 0})->setCheckPrintingStartingCheckNumber(3001);
    // Twice: the second save replaces what the first wrote.
    ASSERT_TRUE(document.accountPreferences_Save());
    // Were the old rows not deleted first, the second save would leave eight rows of the two
    // objects instead of four.
    ASSERT_TRUE(document.accountPreferences_Save());
    EXPECT_TRUE(actual().isEmpty());
    // SQLite is in autocommit mode only while no transaction is open, so this shows that the save
    // closed its own.
    EXPECT_TRUE(sqlite3_get_autocommit(db()));

    const QList<StoredRow> rows = rowsOf({here, shared});
    // Two objects give two rows each. The rows of account 10009 have no object in the list and
    // must be gone, or there would be six.
    ASSERT_EQ(rows.size(), 4);
    const QList<std::shared_ptr<TLMAccountPreferences>> list = document.accountPreferences();
    // Object i has its own row at 2 * i and the shared copy right after it: the second object, i =
    // 1, is found in rows 2 and 3.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const StoredRow &own = rows.at(2 * i);
        const StoredRow &copy = rows.at(2 * i + 1);
        EXPECT_EQ(own.account, list.at(i)->account());
        EXPECT_EQ(own.uniqueID, here);
        EXPECT_EQ(copy.account, list.at(i)->account());
        EXPECT_EQ(copy.uniqueID, shared);
        EXPECT_EQ(copy.preferences, own.preferences);
        EXPECT_EQ(own.modifiedDate, now);
        EXPECT_EQ(copy.modifiedDate, now);
        EXPECT_EQ(TLMAccountPreferences::dictionaryWithArchivedData(own.preferences),
                  list.at(i)->asDictionary());
    }
    const QList<StoredRow> othersAfter = rowsOf({elsewhere});
    ASSERT_EQ(othersAfter.size(), 1);
    EXPECT_EQ(othersAfter.at(0).preferences, others.at(0).preferences);
    EXPECT_EQ(othersAfter.at(0).modifiedDate, 5);
}

// Each row carries values of its own, so every expectation tells which row was used: for the first
// account 5 comes from its own row and 120 from the shared one, for the second 999 would betray
// the foreign row.
TEST_F(TLMAccountsDocumentAccountPreferences, OwnRowsWinAndTheSharedRowGivesCheckNumberAndEntryDate)
{
    const auto first = addAccount({10000, 10001});
    const auto second = addAccount({10000, 10002});
    // The shared row is inserted before the installation's own, so the own row cannot win merely
    // by coming first in the table.
    insertRow({{10000, 10001},
               shared,
               archiveFor({10000, 10001}, {{Keys::lastCheckNumber, 120}, {Keys::lastEntryDate, 20250301}}),
               1});
    insertRow({{10000, 10001},
               here,
               archiveFor({10000, 10001}, {{Keys::lastCheckNumber, 5},
                                           {Keys::lastEntryDate, 20200101},
                                           {Keys::displayExpanded, true}}),
               1});
    insertRow({{10000, 10002},
               elsewhere,
               archiveFor({10000, 10002}, {{Keys::lastCheckNumber, 999}, {Keys::displayExpanded, true}}),
               1});
    insertRow({{10000, 10002},
               shared,
               archiveFor({10000, 10002}, {{Keys::lastCheckNumber, 7}, {Keys::lastEntryDate, 20240101}}),
               1});
    // The shared row of an account this document does not have is dropped.
    insertRow({{10000, 10003}, shared, archiveFor({10000, 10003}, {}), 1});
    // The list is refilled: what was in it before goes.
    std::ignore = document.accountPreferencesForAccountWithIdee({10000, 10099});

    ASSERT_TRUE(document.accountPreferences_Load());
    const QList<std::shared_ptr<TLMAccountPreferences>> list = document.accountPreferences();
    // Only the two accounts added above remain: 10003 has a shared row but no account, and 10099
    // was only in the old list.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0)->account(), first->idee());
    EXPECT_TRUE(list.at(0)->displayExpanded());
    // The preferences object keeps the 5 of its own row, while the account itself is given the 120
    // of the shared row, checked below.
    EXPECT_EQ(list.at(0)->objectForKey(Keys::lastCheckNumber).toLongLong(), 5);
    // Never shown here: the settings last saved by any installation, not another one's own.
    EXPECT_EQ(list.at(1)->account(), second->idee());
    EXPECT_FALSE(list.at(1)->displayExpanded());

    EXPECT_EQ(first->lastCheckNumber(), 120);
    EXPECT_EQ(first->lastEntryDate(), 20250301);
    EXPECT_EQ(second->lastCheckNumber(), 7);
    EXPECT_EQ(second->lastEntryDate(), 20240101);
    EXPECT_TRUE(actual().isEmpty());
}

// The shared row's last check number and entry date reach every account on every open: numbers
// that no 32-bit integer holds give the defaults (0 and today), never a cast of a NaN or 1e300.
TEST_F(TLMAccountsDocumentAccountPreferences, SharedNumbersOutOfRangeGiveTheDefaults)
{
    // Fixes today, the default entry date. Dates are stored as year * 10000 + month * 100 + day,
    // so this day is 20261214.
    const TestClock clock(QDateTime(QDate(2026, 12, 14), QTime(17, 0), Qt::UTC));
    const auto huge = addAccount({10000, 10001});
    const auto wide = addAccount({10000, 10002});
    insertRow({{10000, 10001},
               shared,
               archiveFor({10000, 10001}, {{Keys::lastCheckNumber, 1e300},
                                           {Keys::lastEntryDate, std::numeric_limits<double>::quiet_NaN()}}),
               1});
    // The shift binds before the |, which gives 1099511627781. Cut to its low 32 bits that would
    // be 5, a believable check number, so only a range check leads to the expected 0.
    insertRow({{10000, 10002},
               shared,
               archiveFor({10000, 10002}, {{Keys::lastCheckNumber, qint64(1) << 40 | 5},
                                           {Keys::lastEntryDate, -std::numeric_limits<double>::infinity()}}),
               1});

    TestLogCapture log;
    ASSERT_TRUE(document.accountPreferences_Load());
    EXPECT_EQ(huge->lastCheckNumber(), 0);
    EXPECT_EQ(huge->lastEntryDate(), 20261214);
    EXPECT_EQ(wide->lastCheckNumber(), 0);
    EXPECT_EQ(wide->lastEntryDate(), 20261214);
    const qsizetype refused =
        std::count_if(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
            return line.contains(QStringLiteral("its default is used"));
        });
    // Two accounts with two refused numbers each, and one log line for each number.
    EXPECT_EQ(refused, 4);
}

TEST_F(TLMAccountsDocumentAccountPreferences, AUniqueIDHoldingQuotesLoadsAndSaves)
{
    // Pasted into SQL text, this identifier would end the string early and its OR clause could
    // match the rows of other installations. The counts below hold only if it is treated as a
    // plain value.
    installation.uniqueIDValue = QStringLiteral("O'Brien's \"Mac\"' OR uniqueID<>'");
    insertRow({{10000, 10001}, elsewhere, archiveFor({10000, 10001}, {}), 1});
    document.accountPreferencesForAccountWithIdee({10000, 10001})->setDisplayExpanded(true);

    ASSERT_TRUE(document.accountPreferences_Save());
    EXPECT_EQ(rowsOf({installation.uniqueIDValue}).size(), 1);
    EXPECT_EQ(rowsOf({elsewhere}).size(), 1);

    ASSERT_TRUE(document.accountPreferences_Load());
    // The own row and the shared row of one account give one object. The account was never added
    // to the document, so an own row loads without it, unlike a row that is only shared.
    ASSERT_EQ(document.accountPreferences().size(), 1);
    EXPECT_TRUE(document.accountPreferences().at(0)->displayExpanded());
}

// Four forms of bad data: bytes that are no archive, an empty array, a null array, and a valid
// archive whose root is a list and not a dictionary. The readable row comes last, so it is reached
// only if the load carries on after each of them, and the load still counts as a success.
TEST_F(TLMAccountsDocumentAccountPreferences, UnreadableBlobsGiveNoObjectAndALogLine)
{
    insertRow({{10000, 10001}, here, QByteArray("not an archive"), 1});
    insertRow({{10000, 10002}, here, QByteArray(""), 1});
    insertRow({{10000, 10003}, here, QByteArray(), 1});
    insertRow({{10000, 10004}, here, QVKeyedArchiveDataWithRootObject(QVariantList{1, 2}), 1});
    insertRow({{10000, 10005}, here, archiveFor({10000, 10005}, {}), 1});

    TestLogCapture log;
    ASSERT_TRUE(document.accountPreferences_Load());
    ASSERT_EQ(document.accountPreferences().size(), 1);
    EXPECT_EQ(document.accountPreferences().at(0)->account(), (QVUIID{10000, 10005}));
    const qsizetype unreadable =
        std::count_if(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Account preferences could not be read: "));
        });
    EXPECT_EQ(unreadable, 4);
}

TEST_F(TLMAccountsDocumentAccountPreferences, NoDatabaseOrNoTableIsAFailure)
{
    // Puts an object in the list, so that finding the list empty afterwards shows that a failed
    // load clears it.
    std::ignore = document.accountPreferencesForAccountWithIdee({10000, 10001});
    exec("DROP TABLE accountPreferences");
    EXPECT_FALSE(document.accountPreferences_Load());
    EXPECT_TRUE(document.accountPreferences().isEmpty());
    EXPECT_FALSE(actual().isEmpty());

    TLMAccountsDocument unopenable;
    // The directory of this path does not exist and SQLite creates no directories, so no
    // connection can be opened.
    unopenable.setWorkingDatabasePath(folder.filePath(QStringLiteral("missing/working")));
    std::ignore = unopenable.accountPreferencesForAccountWithIdee({10000, 10001});
    // The save comes before the load, because the failed load empties the list and would leave the
    // save nothing to write.
    EXPECT_FALSE(unopenable.accountPreferences_Save());
    EXPECT_FALSE(unopenable.accountPreferences_Load());
    EXPECT_TRUE(unopenable.accountPreferences().isEmpty());
}

TEST_F(TLMAccountsDocumentAccountPreferences, SavesIntoTheConnectionItIsGiven)
{
    TestDatabase other{TestDatabase::TemplateLayout()};
    std::ignore = document.accountPreferencesForAccountWithIdee({10000, 10001});

    ASSERT_TRUE(document.accountPreferences_Save(other.handle()));
    // One object gives two rows, its own and the shared one; the document's own database must
    // receive neither.
    EXPECT_EQ(other.integer("SELECT count(*) FROM accountPreferences"), 2);
    EXPECT_TRUE(rowsOf({here, shared}).isEmpty());

    // A table that cannot be written in another file fails the save there and nothing else.
    other.exec("DROP TABLE accountPreferences");
    EXPECT_FALSE(document.accountPreferences_Save(other.handle()));
    EXPECT_FALSE(other.inTransaction());
}

TEST_F(TLMAccountsDocumentAccountPreferences, ADamagedTableIsRebuiltByTheRepairAndTheSaveGoesOn)
{
    // This row is expected to be lost with the damaged table, while the one in modifications has
    // to come through the repair.
    insertRow({{10000, 10002}, elsewhere, archiveFor({10000, 10002}, {}), 1});
    exec("INSERT INTO modifications VALUES ('kept', 5)");
    std::ignore = document.accountPreferencesForAccountWithIdee({10000, 10001});
    // The file is changed behind SQLite's back, so the connection and its cached pages have to go
    // first. The save below opens the database again by itself.
    ASSERT_TRUE(document.closeDatabase());
    ASSERT_TRUE(corruptTableOnFile(document.workingDatabasePath(), "accountPreferences"));

    EXPECT_TRUE(document.accountPreferences_Save());
    // The damaged table lost its rows; this installation's are written anew, the rest is whole.
    EXPECT_EQ(rowsOf({here, shared}).size(), 2);
    EXPECT_TRUE(rowsOf({elsewhere}).isEmpty());
    // Read from the file, so these two checks cover what is on disk.
    EXPECT_EQ(textOnFile(document.workingDatabasePath(), "SELECT group_concat(clientID) FROM modifications"),
              QStringLiteral("kept"));
    EXPECT_EQ(textOnFile(document.workingDatabasePath(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

struct FailureCase
{
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    // SQL run on the working database before the save; empty for none.
    const char *injection;
    // A value no archive can hold, set on the second object.
    bool unarchivable;
    // SQL that takes the injection away again; empty for none.
    const char *removal;
};

class TLMAccountsDocumentAccountPreferencesFailures : public TLMAccountsDocumentAccountPreferences,
                                                      public ::testing::WithParamInterface<FailureCase>
{
};

// Runs one save that must fail, compares the whole database before and after, then takes the fault
// away and saves again on the same connection.
TEST_P(TLMAccountsDocumentAccountPreferencesFailures, LeaveEveryTableAsItWasAndNoTransactionOpen)
{
    const FailureCase &c = GetParam();
    // These rows give the save something to delete. Without them the trigger of the delete case
    // would never fire, as SQLite runs it once for each deleted row, and a rollback would have no
    // old rows to bring back.
    insertRow({{10000, 10001}, here, archiveFor({10000, 10001}, {}), 1});
    insertRow({{10000, 10001}, shared, archiveFor({10000, 10001}, {}), 1});
    insertRow({{10000, 10002}, elsewhere, archiveFor({10000, 10002}, {}), 1});
    document.accountPreferencesForAccountWithIdee({10000, 10001})->setDisplayExpanded(true);
    const auto second = document.accountPreferencesForAccountWithIdee({10000, 10002});
    if (c.unarchivable)
        second->setObject(QPoint(1, 2), QStringLiteral("notAPropertyListValue"));
    if (*c.injection)
        exec(c.injection);
    // Taken after the injection, since that changes the database too: one case drops a column.
    const QString before = allTables();

    {
        // The repair that a failed delete asks for cannot finish either.
        const FileStepRecorder steps(refuseRenamesOnto(document.workingDatabasePath()));
        EXPECT_FALSE(document.accountPreferences_Save());
    }
    EXPECT_EQ(allTables(), before);
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
    EXPECT_FALSE(actual().isEmpty());

    // Nothing of the failed save lingers on the connection: once the fault is gone, a save works.
    if (*c.removal)
        exec(c.removal);
    if (c.unarchivable)
        second->setObject(QVariant(), QStringLiteral("notAPropertyListValue"));
    EXPECT_TRUE(document.accountPreferences_Save());
    // Two objects with two rows each; the two rows inserted for account 10001 at the start have
    // been replaced and not added to.
    EXPECT_EQ(rowsOf({here, shared}).size(), 4);
}

// The faults strike at different stages. The first hits the last of four inserts, when the delete
// and three inserts are already done and have to be undone. RAISE(ABORT) takes back only the
// failing statement and leaves the transaction open, so the save has to roll back the rest itself.
// Without modifiedDate the table can still be deleted from, but the insert does not compile.
const FailureCase failureCases[] = {
    {"InsertOfTheLastSharedRow",
     "CREATE TRIGGER fail BEFORE INSERT ON accountPreferences WHEN NEW.accountNumber=10002 AND "
     "NEW.uniqueID='Shared OS X Mac' BEGIN SELECT RAISE(ABORT,'injected'); END",
     false, "DROP TRIGGER fail"},
    {"DeleteOfTheOldRows",
     "CREATE TRIGGER fail BEFORE DELETE ON accountPreferences BEGIN SELECT RAISE(ABORT,'injected'); END",
     false, "DROP TRIGGER fail"},
    {"InsertThatCannotBePrepared", "ALTER TABLE accountPreferences DROP COLUMN modifiedDate", false,
     "ALTER TABLE accountPreferences ADD COLUMN modifiedDate double"},
    {"PreferencesThatCannotBeArchived", "", true, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentAccountPreferencesFailures,
                         ::testing::ValuesIn(failureCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
