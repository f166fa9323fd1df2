// The document's connection to its working database: made from the package (and the package's
// database from the template) on first use, kept open, and never made empty from nothing.

#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Follows the document from a package folder to an open connection on a separate working file.
// Calling database() is what sets everything off: it fills an empty package from the template,
// copies the package's database to the working path and opens that copy. The file URL has to be
// set first, and each test does so itself, because one test needs it left out. The other tests put
// something in the way beforehand, either a working file or a blocked package database, and check
// what was opened and what was left on disk.
class TLMAccountsDocumentDatabase : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The package is a folder and starts out empty, without a database inside.
        ASSERT_TRUE(QDir().mkdir(packagePath()));
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working")));
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Money.tlaccounts")); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }
    // Asks through document.database(), so the call itself opens the connection if it is closed. A
    // failed prepare also answers false.
    bool hasTable(const char *name)
    {
        sqlite3_stmt *statement = nullptr;
        if (QVsqlite3_prepare_v2(document.database(), "SELECT 1 FROM sqlite_master WHERE name=?", -1,
                                 &statement) != SQLITE_OK)
            return false;
        // SQLITE_STATIC makes SQLite keep the pointer and not copy the text, so the name must stay
        // alive until the statement is finalized below.
        sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
        const bool found = QVsqlite3_step(statement) == SQLITE_ROW;
        QVsqlite3_finalize(statement);
        return found;
    }

    // Deletes its folder when destroyed, which happens after the document is destroyed because the
    // document is declared later.
    QTemporaryDir folder;
    TLMAccountsDocument document;
};

TEST_F(TLMAccountsDocumentDatabase, FirstUseMakesThePackageDatabaseAndTheWorkingCopy)
{
    document.setFileURL(QUrl::fromLocalFile(packagePath()));
    sqlite3 *database = document.database();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(document.database(), database);
    // The package's database is the template byte for byte, so opening the working copy has
    // written nothing back to it.
    EXPECT_EQ(readTestFile(packageDatabasePath()), readTestFile(QStringLiteral(":/Accounts.db")));
    EXPECT_TRUE(hasTable("general"));
    EXPECT_TRUE(actual().isEmpty());

    // Closing lets go of the file; the next use opens the same working file again.
    ASSERT_EQ(QVsqlite3_exec(database, "CREATE TABLE editedHere (x)"), SQLITE_OK);
    ASSERT_TRUE(document.closeDatabase());
    // Closing a connection that is already closed counts as success.
    EXPECT_TRUE(document.closeDatabase());
    // This reopens the database. The table exists only in the working file, so finding it shows
    // that no fresh copy was made over the edits.
    EXPECT_TRUE(hasTable("editedHere"));
}

TEST_F(TLMAccountsDocumentDatabase, ExistingWorkingFileIsUsedAsItIs)
{
    document.setFileURL(QUrl::fromLocalFile(packagePath()));
    // The package now has a full database that could be copied, so the checks below show that the
    // existing working file took precedence.
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    sqlite3 *working = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(document.workingDatabasePath()), &working), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(working, "CREATE TABLE preparedBySync (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(working);

    ASSERT_NE(document.database(), nullptr);
    EXPECT_TRUE(hasTable("preparedBySync"));
    // This table comes with the template, so its absence shows that the package's database was not
    // copied over the working file.
    EXPECT_FALSE(hasTable("general"));
}

TEST_F(TLMAccountsDocumentDatabase, WithoutAFileNothingIsMadeFromNothing)
{
    EXPECT_EQ(document.database(), nullptr);
    EXPECT_FALSE(actual().isEmpty());
    // SQLite would by default create an empty file on opening a missing path, and none may be left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(document.workingDatabasePath()));
}

TEST_F(TLMAccountsDocumentDatabase, FailedTemplateCopyOpensNothing)
{
    document.setFileURL(QUrl::fromLocalFile(packagePath()));
    // A link to nowhere occupies the database's name. A check that follows links reports no file
    // there, yet a copy to that name cannot succeed.
    ASSERT_EQ(
        ::symlink(qPrintable(folder.filePath(QStringLiteral("nowhere"))), qPrintable(packageDatabasePath())),
        0);
    EXPECT_EQ(document.database(), nullptr);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToCreateDocumentDatabase")));
    EXPECT_FALSE(QFileInfo::exists(document.workingDatabasePath()));
}

} // namespace
