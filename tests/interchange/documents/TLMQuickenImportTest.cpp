// The reader of the other program's full edition: the version of its last writer choosing the
// transaction query, its payees from check-pay checks and quick-pay payments, its user-assignable
// categories; and both readers against hostile stores, which give rows or an error, never a hang
// or a crash, and are never changed.

#include "interchange/documents/TLMQuickenImport.h"

#include "TestForeignStores.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills stores with the tables that check and bill payments need and reads them through
// TLMQuickenImport, then turns both readers loose on stores with odd schemas, cycles, wrong types
// and missing pages. This fixture serves the first group and looks at the first account's entries.
// The second group has its own fixture, whose expectReadSafely() compares the file's bytes and the
// folder's listing before and after reading. In both groups a store is written in an inner block
// and read after it, except where an open writer is the very thing tested.
class QuickenImport : public TestErrorScopes
{
protected:
    QString storePath() const { return m_folder.filePath(QStringLiteral("store.sqlite")); }
    // A result without accounts gives an empty list, which the missing-table test relies on.
    static QVariantList entriesOf(const QVariantMap &result)
    {
        return result.value(TLMImportAccountsKey)
            .toList()
            .value(0)
            .toMap()
            .value(TLMImportEntriesKey)
            .toList();
    }

    QTemporaryDir m_folder;
};

// One transaction has a bank payee and a check, and the payee it shows tells which query ran. Up
// to 5.11.9 it is the bank's name, at 5.12 and 5.13.4 there is none, and from 5.14 on it is the
// check's payee. A store without metadata reads as version 0.0.0 and behaves like the oldest.
TEST_F(QuickenImport, TheLastWritersVersionChoosesTheTransactionQuery)
{
    struct Row
    {
        const char *name;
        const char *version; // null: no metadata row
        int major, minor, patch;
        const char *toFrom; // what a transaction with only a bank payee and a check-pay check shows
    };
    const Row rows[] = {
        {"NoMetadata", nullptr, 0, 0, 0, "BANK NAME"},    {"Version5_11_9", "5.11.9", 5, 11, 9, "BANK NAME"},
        {"Version5_12", "5.12", 5, 12, 0, nullptr},       {"Version5_13_4", "5.13.4", 5, 13, 4, nullptr},
        {"Version5_14", "5.14", 5, 14, 0, "Check payee"}, {"Version6_5_2", "6.5.2", 6, 5, 2, "Check payee"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one path, so the previous store has to go before its tables and rows get
        // in the way of the next.
        QFile::remove(storePath());
        {
            TestForeignStore store(storePath());
            if (row.version)
                store.setLastAppVersion(QString::fromUtf8(row.version));
            store.addAccount(1, QStringLiteral("Checking"));
            store.addBankPayee(1, 0, QStringLiteral("BANK NAME"));
            store.run("INSERT INTO ZCHECKPAYPAYEE VALUES (1, 'Check payee')", {});
            // The transaction points to check 4 and the check to payee 1, so "Check payee" is
            // reached in two steps.
            store.run("INSERT INTO ZCHECKPAYCHECK VALUES (4, 1)", {});
            store.addTransaction(
                {.number = 1, .account = 1, .amount = -9.0, .bankPayee = 1, .checkPayCheck = 4});
        }
        std::unique_ptr<TLMQuickenImport> reader = TLMQuickenImport::initWithFile(storePath());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lastAppVersion(), QVMakeOperatingSystemVersion(row.major, row.minor, row.patch));
        // The version can also be asked for by path, without a reader, and both ways must agree.
        EXPECT_EQ(TLMQuickenImport::lastAppVersionForFileAtPath(storePath()), reader->lastAppVersion());
        const QVariantList entries = entriesOf(reader->parse());
        ASSERT_EQ(entries.size(), 1);
        const QVariantMap entry = entries.first().toMap();
        EXPECT_EQ(entry.value(TLMImportToFromKey).toString(), QString::fromUtf8(row.toFrom));
        // A null expected text and a missing key both turn into an empty string in the line above,
        // so this is what tells an absent payee from an empty one.
        EXPECT_EQ(entry.contains(TLMImportToFromKey), row.toFrom != nullptr);
        EXPECT_EQ(entry.value(TLMImportIdentificationDataVersionKey).toInt(), 5001);
    }
    // 6.5.1 still counts as tested and 6.5.2 does not, yet the last row above shows that a 6.5.2
    // store is read all the same.
    EXPECT_TRUE(TLMQuickenImport::testedAgainstLastAppVersion(QVMakeOperatingSystemVersion(6, 5, 1)));
    EXPECT_FALSE(TLMQuickenImport::testedAgainstLastAppVersion(QVMakeOperatingSystemVersion(6, 5, 2)));
}

// The user payee comes first, then the check's payee, then the biller of a quick payment.
// Transactions 1 and 2 carry two sources at once to prove that order.
TEST_F(QuickenImport, CheckPayAndQuickPayNameThePayeeAfterTheUserPayee)
{
    {
        TestForeignStore store(storePath());
        // The version is set above 5.14, from where the test before this one shows payees of
        // checks being read.
        store.setLastAppVersion(QStringLiteral("6.0"));
        store.addAccount(1, QStringLiteral("Checking"));
        store.addPayee(1, QStringLiteral("Landlord"));
        store.run("INSERT INTO ZCHECKPAYPAYEE VALUES (1, 'Plumber')", {});
        store.run("INSERT INTO ZCHECKPAYCHECK VALUES (1, 1)", {});
        store.run("INSERT INTO ZBILLPRESENTMENTBILLERLOGIN VALUES (3, 'Gas Co')", {});
        store.run("INSERT INTO ZBILLPRESENTMENTBILLERACCOUNT VALUES (2, 3, 'Home')", {});
        store.run("INSERT INTO ZBILLPRESENTMENTBILLERACCOUNT VALUES (5, 3, NULL)", {});
        // Payment 8 leads to biller account 2, "Home", and that to login 3, "Gas Co", which
        // together give "Gas Co{Home}". Payment 9 leads to account 5, whose name is NULL, and must
        // give no payee, not "Gas Co" alone.
        store.run("INSERT INTO ZQUICKPAYPAYMENT VALUES (8, 2)", {});
        store.run("INSERT INTO ZQUICKPAYPAYMENT VALUES (9, 5)", {});
        store.addTransaction({.number = 1, .account = 1, .amount = -1.0, .userPayee = 1, .checkPayCheck = 1});
        store.addTransaction({.number = 2,
                              .account = 1,
                              .amount = -2.0,
                              .created = 600000001.0,
                              .checkPayCheck = 1,
                              .quickPayPayment = 8});
        store.addTransaction(
            {.number = 3, .account = 1, .amount = -3.0, .created = 600000002.0, .quickPayPayment = 8});
        store.addTransaction(
            {.number = 4, .account = 1, .amount = -4.0, .created = 600000003.0, .quickPayPayment = 9});
    }
    std::unique_ptr<TLMQuickenImport> reader = TLMQuickenImport::initWithFile(storePath());
    ASSERT_NE(reader, nullptr);
    const QVariantList entries = entriesOf(reader->parse());
    ASSERT_EQ(entries.size(), 4);
    const char *expected[] = {"Landlord", "Plumber", "Gas Co{Home}", nullptr};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        EXPECT_EQ(entry.contains(TLMImportToFromKey), expected[i] != nullptr) << i;
        if (expected[i])
            EXPECT_EQ(entry.value(TLMImportToFromKey).toString(), QString::fromUtf8(expected[i])) << i;
    }
    EXPECT_TRUE(actual().isEmpty());
}

// The fourth argument of addCategory is the user-assignable flag. Rows 3 and 4 have it at 0, one
// at top level and one under "Food", so both places are covered.
TEST_F(QuickenImport, ACategoryThatIsNotUserAssignableIsNeitherListedNorUsed)
{
    {
        TestForeignStore store(storePath());
        store.addAccount(1, QStringLiteral("Checking"));
        store.addCategory(1, QStringLiteral("Food"), 0, 1, 12);
        store.addCategory(2, QStringLiteral("Dining"), 1, 1, 12);
        store.addCategory(3, QStringLiteral("Transfer"), 0, 0, 12);
        store.addCategory(4, QStringLiteral("Hidden child"), 1, 0, 12);
        store.addTransaction({.number = 1, .account = 1, .amount = -1.0});
        // The transaction uses category 3, which is not listed. The entry is still imported but
        // without a category key, and the miss goes to the log with the number.
        store.addCashFlow(1, 1, 3, QVariant(), -1.0, 0);
        store.addTransaction({.number = 2, .account = 1, .amount = -2.0, .created = 600000001.0});
        store.addCashFlow(2, 2, 2, QVariant(), -2.0, 0);
    }
    // The capture has to exist before the parse, or the line about the miss would be lost.
    TestLogCapture log;
    std::unique_ptr<TLMQuickenImport> reader = TLMQuickenImport::initWithFile(storePath());
    ASSERT_NE(reader, nullptr);
    const QVariantMap result = reader->parse();
    EXPECT_EQ(result.value(TLMImportCategoriesKey).toStringList(), (QStringList{"Food", "Food:Dining"}));
    const QVariantList entries = entriesOf(result);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries.at(0).toMap().contains(TLMImportCategoryKey));
    EXPECT_EQ(entries.at(1).toMap().value(TLMImportCategoryKey).toString(), "Food:Dining");
    EXPECT_TRUE(log.contains(QStringLiteral("category miss:  3"))) << log.lines().join('\n').toStdString();
}

TEST_F(QuickenImport, AStoreMissingATableSaysWhichUnderTheErrorsName)
{
    {
        TestForeignStore store(storePath());
        store.addAccount(1, QStringLiteral("Checking"));
        store.exec("DROP TABLE ZTRANSACTION");
    }
    std::unique_ptr<TLMQuickenImport> reader = TLMQuickenImport::initWithFile(storePath());
    // Opening must still succeed, since the missing table is to show when its query is prepared
    // during parse().
    ASSERT_NE(reader, nullptr);
    errors().removeAllErrors();
    EXPECT_TRUE(entriesOf(reader->parse()).isEmpty());
    bool named = false;
    // Other errors may be reported alongside, so one that has both the name and SQLite's message
    // is enough.
    for (const QVErrorEntryRef &error : actual())
        named = named || (error->name() == "unableToPrepareDatabaseStatement" &&
                          error->details().contains(QStringLiteral("no such table: ZTRANSACTION")));
    EXPECT_TRUE(named);
}

// Each hostile store is read by both readers; the file and the folder it lies in stay as they were.
class HostileStores : public TestErrorScopes
{
protected:
    QString storePath() const { return m_folder.filePath(QStringLiteral("store.sqlite")); }
    // Reads the current store with both readers in turn and accepts rows as well as a refusal with
    // an error. What may not change is the store's content and the set of file names beside it, so
    // a journal left behind fails the check too.
    void expectReadSafely(const char *name) const
    {
        SCOPED_TRACE(name);
        const QByteArray before = readTestFile(storePath());
        const QStringList filesBefore = QDir(m_folder.path()).entryList(QDir::Files);
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<TLMQEMImport> reader = kind == 0 ? TLMQEMImport::initWithFile(storePath())
                                                             : TLMQuickenImport::initWithFile(storePath());
            // The rows themselves do not matter here; parsing has to come to an end and return.
            if (reader)
                std::ignore = reader->parse();
            else
                EXPECT_FALSE(actual().isEmpty()) << "a refused store says why";
        }
        EXPECT_EQ(readTestFile(storePath()), before);
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), filesBefore);
    }

    QTemporaryDir m_folder;
};

// Each row damages a fresh store that already has an account, so there is something for the
// transactions to hang on.
TEST_F(HostileStores, GiveRowsOrAnErrorAndStayUnchanged)
{
    struct Row
    {
        const char *name;
        std::function<void(TestForeignStore &)> make;
    };
    const Row rows[] = {
        {"ViewCallingAFunction",
         [](TestForeignStore &store) {
             // The view takes the table's name and offers its columns, so a plain SELECT of the
             // amount would call load_extension.
             store.exec(
                 "DROP TABLE ZTRANSACTION;"
                 "CREATE VIEW ZTRANSACTION AS SELECT 1 AS Z_PK, 1 AS ZACCOUNT, 0 AS ZENTEREDDATE, "
                 "load_extension('/nonexistent/library') AS ZAMOUNT, 0 AS ZUSERPAYEE, 0 AS ZFIPAYEE, "
                 "0 AS ZACTION, NULL AS ZNOTE, 0 AS ZRECONCILESTATUS, 0 AS ZCHECKNUMBER, "
                 "0 AS ZCREATIONDATE, 0 AS ZCREATIONTIMESTAMP, 0 AS ZCHECKPAYCHECK, 0 AS ZQUICKPAYPAYMENT");
         }},
        {"Trigger",
         [](TestForeignStore &store) {
             // The transaction goes in before the trigger exists, as its own insert would
             // otherwise empty the account table. A reader that merely selects does not fire the
             // trigger.
             store.addTransaction({.number = 1, .account = 1, .amount = -1.0});
             store.exec("CREATE TABLE ZLOG (x); CREATE TRIGGER ZMARK AFTER INSERT ON ZTRANSACTION "
                        "BEGIN INSERT INTO ZLOG VALUES (1); DELETE FROM ZACCOUNT; END;");
         }},
        {"CategoryCycle",
         [](TestForeignStore &store) {
             // Z_PK unique in name only: row 2 hangs under 1 and, once more, under itself.
             store.exec("DROP TABLE ZTAG; CREATE TABLE ZTAG (Z_PK INTEGER, Z_ENT INTEGER, ZNAME VARCHAR, "
                        "ZPARENTCATEGORY INTEGER, ZTAXRELATED INTEGER, ZUSERASSIGNABLE INTEGER);"
                        "INSERT INTO ZTAG VALUES (1, 37, 'Top', NULL, 0, 1), (2, 37, 'Child', 1, 0, 1), "
                        "(2, 37, 'Again', 2, 0, 1), (3, 37, 'Loop', 3, 0, 1), (1, 37, 'Back', 2, 0, 1);");
         }},
        {"DeepChain",
         [](TestForeignStore &store) {
             // Row n has n - 1 as its parent, and NULLIF turns the 0 of the first row into NULL,
             // so 10000 categories form one chain under a single top-level row.
             store.exec(
                 "WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < 10000) "
                 "INSERT INTO ZTAG SELECT n, 37, 'Level', NULLIF(n - 1, 0), 0, 1 FROM chain;");
         }},
        {"DeeplyNestedMetadata",
         [](TestForeignStore &store) {
             // A parser that calls itself for each nested element would need 100000 levels of
             // stack for this value.
             const QByteArray nested =
                 QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000);
             store.setMetadata("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + nested +
                               "</plist>");
         }},
        {"TextWhereNumbersBelong",
         [](TestForeignStore &store) {
             // Row 2 has text or a blob in number columns. In row 3 the product 1e308 * 10
             // overflows to infinity, and 1e300 fits neither a date nor a check number.
             store.exec(
                 "INSERT INTO ZTRANSACTION (Z_PK, ZACCOUNT, ZENTEREDDATE, ZAMOUNT, ZUSERPAYEE, ZCHECKNUMBER) "
                 "VALUES (2, '1', x'00', 'y', 'z', 'w'), (3, 1, 1e300, 1e308 * 10, -1, 1e300);");
             store.setMetadata(QByteArray("not a property list"));
         }},
    };
    for (const Row &row : rows) {
        QFile::remove(storePath());
        {
            TestForeignStore store(storePath());
            store.addAccount(1, QStringLiteral("Checking"));
            row.make(store);
        }
        // Errors of the previous row would otherwise satisfy the check that a refused store says
        // why.
        errors().removeAllErrors();
        expectReadSafely(row.name);
    }
}

// The chain has 10000 levels, but the walk stops at MaximumCategoryLevels. As there is one
// category per level, the list has exactly that many names.
TEST_F(HostileStores, ACategoryChainIsReadAHundredLevelsDeepWithOneLogLine)
{
    {
        TestForeignStore store(storePath());
        store.exec("WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < 10000) "
                   "INSERT INTO ZTAG SELECT n, 37, 'L', NULLIF(n - 1, 0), 0, 1 FROM chain;");
    }
    TestLogCapture log;
    std::unique_ptr<TLMQEMImport> reader = TLMQEMImport::initWithFile(storePath());
    ASSERT_NE(reader, nullptr);
    const QStringList categories = reader->parse().value(TLMImportCategoriesKey).toStringList();
    ASSERT_EQ(categories.size(), TLMQEMImport::MaximumCategoryLevels);
    // A name of n levels has n - 1 colons: "L:L:L" is three levels with two. The last name is
    // therefore the deepest one permitted.
    EXPECT_EQ(categories.last().count(QLatin1Char(':')), TLMQEMImport::MaximumCategoryLevels - 1);
    // Thousands of rows lie below the limit, so one line per row would flood the log.
    EXPECT_EQ(log.lines().filter(QStringLiteral("deeper than")).size(), 1);
}

// The table is made again without a unique Z_PK, so number 2 can occur twice. The walk goes from
// Top (1) to Child (2) and there meets Self, again number 2 and its own parent; it must be left
// out, or the walk would go round forever.
TEST_F(HostileStores, ACycleIsWalkedOnce)
{
    {
        TestForeignStore store(storePath());
        store.exec("DROP TABLE ZTAG; CREATE TABLE ZTAG (Z_PK INTEGER, Z_ENT INTEGER, ZNAME VARCHAR, "
                   "ZPARENTCATEGORY INTEGER, ZTAXRELATED INTEGER, ZUSERASSIGNABLE INTEGER);"
                   "INSERT INTO ZTAG VALUES (1, 37, 'Top', NULL, 0, 1), (2, 37, 'Child', 1, 0, 1), "
                   "(2, 37, 'Self', 2, 0, 1);");
    }
    std::unique_ptr<TLMQEMImport> reader = TLMQEMImport::initWithFile(storePath());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->parse().value(TLMImportCategoriesKey).toStringList(),
              (QStringList{"Top", "Top:Child"}));
}

TEST_F(HostileStores, ATruncatedStoreOrAJournalBesideItIsNeverTouched)
{
    {
        TestForeignStore store(storePath());
        // In this mode new writes go to a "-wal" file first, so a store can have content that its
        // main file lacks.
        store.exec("PRAGMA journal_mode=WAL;");
        store.addAccount(1, QStringLiteral("Checking"));
        // 200 notes of 300 characters make at least 60000 bytes, which spreads the store over many
        // pages, so that cutting it in half below really loses some.
        for (int i = 1; i <= 200; ++i)
            store.addTransaction({.number = i,
                                  .account = 1,
                                  .amount = -double(i),
                                  .note = QString(300, 'n'),
                                  .created = 600000000.0 + i});
        // This moves what was written so far into the main file and empties the journal. Account
        // 2, added next, then lies in the journal alone.
        store.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        store.addAccount(2, QStringLiteral("Only in the journal"));
        // The writer stays open: its journal files lie beside the store while it is read.
        const QByteArray wal = readTestFile(storePath() + "-wal");
        ASSERT_FALSE(wal.isEmpty());
        std::unique_ptr<TLMQEMImport> reader = TLMQEMImport::initWithFile(storePath());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->accounts().size(), 2) << "the journal's writes are read too";
        // Reading the journal must not change it: a checkpoint by the reader could alter files
        // that the other program still has open.
        EXPECT_EQ(readTestFile(storePath() + "-wal"), wal);
    }
    const QByteArray whole = readTestFile(storePath());
    // The writer is closed by now. The first half keeps the header, so the file still looks like a
    // database while pages it refers to are gone.
    ASSERT_TRUE(writeTestFile(storePath(), whole.left(whole.size() / 2)));
    expectReadSafely("Truncated");
}

} // namespace
