// The diagnostic of identifiers that two record tables share: its report, a table that cannot be
// read, the statements of the connection's cache left as they were, and the open that runs it at
// logging level 2 only.

#include "store/TestLoadedDocument.h"

#include "foundation/diagnostics/TLMLogging.h"
#include "support/TestLogCapture.h"

namespace {

// 0-101 is an account's and a category's identifier; 0-20001 is twice in the entries only.
constexpr const char *kShared =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,101,28,'USD');"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Auto',0,101,5,2147483647,0),('Fuel',0,102,5,0,101);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator) VALUES "
    "(0,101,0,20001,20240101,1,2147483647),(0,101,0,20001,20240102,2,2147483647);";

const QString kReport = QStringLiteral("Duplicates\naccounts:\n\n\tcategories:\n\n\t\t0-101\n\n\n\n\n\n");

class DuplicateIdees : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kShared);
    }
    // The statements open on the document's connection.
    QList<sqlite3_stmt *> openStatements()
    {
        QList<sqlite3_stmt *> statements;
        for (sqlite3_stmt *each = sqlite3_next_stmt(db(), nullptr); each;
             each = sqlite3_next_stmt(db(), each))
            statements.append(each);
        return statements;
    }
    TestLogCapture log;
};

TEST_F(DuplicateIdees, ReportsIdentifiersSharedByTwoTablesOnly)
{
    document.duplicateIdeesDiagnostic();
    EXPECT_TRUE(log.contains(kReport)) << log.lines().join(QStringLiteral("|")).toStdString();

    log.clear();
    exec("UPDATE categories SET number=103 WHERE number=101");
    document.duplicateIdeesDiagnostic();
    EXPECT_EQ(log.lines(), QStringList({"No duplicates found"}));
}

TEST_F(DuplicateIdees, TablesReadBeforeAFailureAreStillCompared)
{
    exec("ALTER TABLE filters RENAME TO oldfilters");
    document.duplicateIdeesDiagnostic();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in duplicateIdeesDiagnostic")));
    EXPECT_TRUE(log.contains(kReport));
    EXPECT_FALSE(actual().isEmpty());
}

TEST_F(DuplicateIdees, StatementsOfTheConnectionsCacheStayOpen)
{
    const QList<sqlite3_stmt *> before = openStatements();
    ASSERT_FALSE(before.isEmpty()); // the load's cached statements, idle
    document.duplicateIdeesDiagnostic();
    ASSERT_EQ(openStatements(), before);
    // The cache hands them out again, and the connection still closes.
    ASSERT_NE(document.addCategoryWithFullName(QStringLiteral("Gifts")), nullptr);
    EXPECT_TRUE(document.closeDatabase());
}

TEST_F(DuplicateIdees, OpeningRunsItAtLoggingLevelTwoOnly)
{
    const int level = TLMLoggingLevel.exchange(1);
    ASSERT_EQ(document.openAccountsFileAtPath(m_file->folder()), 1);
    EXPECT_FALSE(log.contains(kReport));
    TLMLoggingLevel = 2;
    ASSERT_EQ(document.openAccountsFileAtPath(m_file->folder()), 1);
    EXPECT_TRUE(log.contains(kReport));
    TLMLoggingLevel = level;
}

} // namespace
