// Writing the model into a database file: a round trip of a small model through a new file made
// from the template, a folder in the way, and a failing write that leaves an existing file as it
// was.

#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/upgrade/TLMDataVersion.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Builds a small model with SQL in a template database, opens it as a document's working database,
// and writes it to other paths with saveDatabaseToPath. The fixture has to finish opening the
// document before a test saves, since a save writes what the document holds. The round trip is
// then read back twice, through plain SQLite and through a second document. The failure tests look
// at the target and at the error names collected in the meantime. Entries name their account by
// creator and number, so 20001 and 20002 belong to Checking and 20003 to Old Card.
constexpr const char *kModel =
    "INSERT INTO currencies (code,description,rate) VALUES ('EUR','Euro',1),('USD','US Dollar',0.9);"
    "UPDATE general SET currency='EUR';"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'EUR',0),('Old Card',0,10002,28,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator) VALUES "
    "(0,10001,0,20001,20260101,-12.5,2147483647),(0,10001,0,20002,20260102,40,2147483647),"
    "(0,10002,0,20003,20260103,-3.25,2147483647);"
    "INSERT INTO checkaddresses VALUES (0,30001,'9 Oak','Landlord',1);"
    "INSERT INTO checktos VALUES ('Landlord',0,30001,1);";

QStringList savedNamesOf(const QList<std::shared_ptr<TLMAccount>> &accounts)
{
    QStringList names;
    for (const auto &account : accounts)
        names.append(account->name());
    return names;
}

// Sorting makes the result independent of the order in which the account returns its entries, so
// Checking gives -12.5 then 40 either way.
QList<double> amountsOf(TLMAccount &account)
{
    QList<double> amounts;
    for (const auto &entry : account.allEntries())
        amounts.append(entry->amount());
    std::sort(amounts.begin(), amounts.end());
    return amounts;
}

class TLMAccountsDocumentSaveToPath : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        source = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, kModel);
        // The test's own connection is closed before the document is pointed at the same file.
        source->close();
        document.setWorkingDatabasePath(source->path());
        const QString package = folder.filePath(QStringLiteral("Model.tlaccounts"));
        // The package folder starts out empty, so the accounts the tests expect come from the
        // working database set above and not from the package.
        ASSERT_TRUE(QDir().mkdir(package));
        ASSERT_EQ(document.openAccountsFileAtPath(package), 1);
    }
    // Runs even when an assertion in SetUp stopped it early, so the close must cope with a
    // document that never opened; its result is not under test.
    void TearDown() override
    {
        std::ignore = document.closeDatabase();
        TestErrorScopes::TearDown();
    }

    // Lists only the entries at the top level of the collected errors, without descending into
    // nested scopes.
    QStringList errorNames() const
    {
        QStringList names;
        for (const auto &error : actual())
            names.append(error->name());
        return names;
    }

    // Members are destroyed in reverse order, so the document goes first and the temporary folder
    // is removed last.
    QTemporaryDir folder;
    std::unique_ptr<TestDatabase> source;
    TLMAccountsDocument document;
};

TEST_F(TLMAccountsDocumentSaveToPath, NewFileFromTheTemplateHoldsTheWholeModel)
{
    const QString path = folder.filePath(QStringLiteral("Written.db"));
    ASSERT_TRUE(document.saveDatabaseToPath(path));
    EXPECT_TRUE(errorNames().isEmpty()) << errorNames().join(u',').toStdString();

    sqlite3 *written = nullptr;
    // Opening alone proves little, as SQLite creates a missing file; the query on general below
    // fails if nothing was written.
    ASSERT_EQ(sqlite3_open(qPrintable(path), &written), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(written, "SELECT dataVersion FROM general", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), TLMCurrentDataVersion) << "made from the template";
    sqlite3_finalize(statement);
    ASSERT_EQ(sqlite3_prepare_v2(written, "SELECT count() FROM creators", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The expected count is taken from the live document because kModel inserts no creators
    // itself.
    EXPECT_EQ(sqlite3_column_int64(statement, 0), qint64(document.creatorsController().creators().size()));
    sqlite3_finalize(statement);
    sqlite3_close(written);

    // A second document over the written file shares nothing in memory with the first, so what it
    // lists was really saved.
    TLMAccountsDocument reread;
    reread.setWorkingDatabasePath(path);
    ASSERT_EQ(reread.openAccountsFileAtPath(folder.filePath(QStringLiteral("Model.tlaccounts"))), 1);
    // The hidden column decides the list: Checking has 0 and Old Card has 1.
    EXPECT_EQ(savedNamesOf(reread.accounts_Visible()), QStringList{QStringLiteral("Checking")});
    EXPECT_EQ(savedNamesOf(reread.accounts_Hidden()), QStringList{QStringLiteral("Old Card")});
    EXPECT_EQ(amountsOf(*reread.accountWithIdee(QVUIIDMake(0, 10001))), QList<double>({-12.5, 40}));
    EXPECT_EQ(amountsOf(*reread.accountWithIdee(QVUIIDMake(0, 10002))), QList<double>({-3.25}));
    ASSERT_NE(reread.currency(), nullptr);
    EXPECT_EQ(reread.currency()->code(), QStringLiteral("EUR"));
    EXPECT_EQ(reread.currencies().size(), 2);
    // Addresses and payees are loaded by calls of their own, which must come before their lists
    // are counted.
    ASSERT_TRUE(reread.checkAddresses_Load());
    EXPECT_EQ(reread.checkAddresses().size(), 1);
    ASSERT_TRUE(reread.checkTos_Load());
    EXPECT_EQ(reread.checkTos().size(), 1);
    std::ignore = reread.closeDatabase();
}

TEST_F(TLMAccountsDocumentSaveToPath, FolderInTheWayIsLeftAlone)
{
    const QString path = folder.filePath(QStringLiteral("Folder.db"));
    ASSERT_TRUE(QDir().mkdir(path));

    EXPECT_FALSE(document.saveDatabaseToPath(path));
    EXPECT_EQ(errorNames(), QStringList{QStringLiteral("fileIsAFolder")});
    EXPECT_TRUE(QDir(path).isEmpty());
}

struct FailingWriteCase
{
    const char *name;
    // SQL run on the target after the template layout, removing one table the save needs.
    const char *breakTable;
};

class TLMAccountsDocumentSaveToPathFailing : public TLMAccountsDocumentSaveToPath,
                                             public ::testing::WithParamInterface<FailingWriteCase>
{
};

TEST_P(TLMAccountsDocumentSaveToPathFailing, RollsBackEverythingWritten)
{
    // An existing file whose later table cannot take the model's rows.
    TestDatabase target(TestDatabase::TemplateLayout{}, GetParam().breakTable);
    // Taken after the table is dropped, so any difference found later comes from the save alone.
    const QString before = TestTableDump(target.handle(), "accounts") +
                           TestTableDump(target.handle(), "entries") +
                           TestTableDump(target.handle(), "general");
    target.close();

    EXPECT_FALSE(document.saveDatabaseToPath(target.path()));
    EXPECT_FALSE(errorNames().isEmpty());

    target.reopen();
    // Rows such as Checking left behind in accounts, or EUR left in general, would make the dumps
    // differ.
    EXPECT_EQ(TestTableDump(target.handle(), "accounts") + TestTableDump(target.handle(), "entries") +
                  TestTableDump(target.handle(), "general"),
              before);
    EXPECT_FALSE(target.inTransaction());
}

const FailingWriteCase failingWriteCases[] = {
    {"CheckPayeesTableMissing", "DROP TABLE checktos"},
    {"CreatorsTableMissing", "DROP TABLE creators"},
};

// The case name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentSaveToPathFailing, ::testing::ValuesIn(failingWriteCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
