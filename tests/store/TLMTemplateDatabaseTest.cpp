// The template database as the program carries it: sound, current, one general row, and copied
// only where nothing exists yet.

#include "store/TLMTemplateDatabase.h"
#include "store/TLMDataVersion.h"
#include "support/TemplateDatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

QString singleText(sqlite3 *database, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QString text;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return text;
}

TEST(TLMTemplateDatabaseTest, IsSoundAndCurrentWithOneGeneralRow)
{
    TemplateDatabaseFile file;
    ASSERT_TRUE(file.database());
    EXPECT_EQ(singleText(file.database(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(TLMReadDataVersion(file.database()), TLMCurrentDataVersion);
    EXPECT_EQ(singleText(file.database(), "SELECT count(*) FROM general"), QStringLiteral("1"));
    // Each new document makes its own identifier on first opening; a shared one would make two
    // unrelated documents look like copies of each other to the merge and the peer sync.
    EXPECT_EQ(singleText(file.database(), "SELECT typeof(documentID) FROM general"), QStringLiteral("null"));
    EXPECT_EQ(singleText(file.database(), "SELECT count(*) FROM accounts"), QStringLiteral("0"));
}

TEST(TLMTemplateDatabaseTest, CopyMakesAWritableFileWithTheTemplateBytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    ASSERT_TRUE(TLMCopyTemplateDatabaseToPath(path));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), TLMTemplateDatabaseData());
    EXPECT_TRUE(QFileInfo(path).isWritable());
    EXPECT_EQ(TLMReadDataVersionAtPath(path), TLMCurrentDataVersion);
}

TEST(TLMTemplateDatabaseTest, CopyNeverReplacesAnExistingFileAndSaysWhy)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's data");
    existing.close();

    QString error;
    EXPECT_FALSE(TLMCopyTemplateDatabaseToPath(path, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("the user's data"));
}

TEST(TLMTemplateDatabaseTest, CopyIntoAMissingFolderFailsWithoutLeavingAFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/Accounts.db"));
    QString error;
    EXPECT_FALSE(TLMCopyTemplateDatabaseToPath(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
