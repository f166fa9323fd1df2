// The template database as the program carries it: sound, current, one general row, and copied
// only where nothing exists yet.

#include "store/opening/TLMTemplateDatabase.h"
#include "sqlite/QVsqlite3.h"
#include "store/upgrade/TLMDataVersion.h"
#include "support/TestDatabase.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Checks the template database in two ways: opened as a new document's layout, and copied to a
// path on disk. The copy tests share one pattern, a temporary folder and a target path in it, and
// look at what is left on disk as well as at the returned result. Refused copies must also fill
// the error text.
TEST(TLMTemplateDatabaseTest, IsSoundAndCurrentWithOneGeneralRow)
{
    TestDatabase file{TestDatabase::TemplateLayout{}};
    ASSERT_TRUE(file.handle());
    EXPECT_TRUE(QVsqlite3_integrityCheck(file.handle(), QString(), false));
    EXPECT_EQ(TLMReadDataVersion(file.handle()), TLMCurrentDataVersion);
    EXPECT_EQ(file.integer("SELECT count(*) FROM general"), 1);
    // Each new document makes its own identifier on first opening; a shared one would make two
    // unrelated documents look like copies of each other to the merge and the peer sync.
    EXPECT_EQ(file.text("SELECT typeof(documentID) FROM general"), QStringLiteral("null"));
    EXPECT_EQ(file.integer("SELECT count(*) FROM accounts"), 0);
}

TEST(TLMTemplateDatabaseTest, CopyMakesAWritableFileWithTheTemplateBytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    ASSERT_TRUE(TLMCopyTemplateDatabaseToPath(path));
    EXPECT_EQ(readTestFile(path), TLMTemplateDatabaseData());
    EXPECT_TRUE(QFileInfo(path).isWritable());
    EXPECT_EQ(TLMReadDataVersionAtPath(path), TLMCurrentDataVersion);
}

// With a mask of 0 the system strips nothing from the mode asked for, so 0600 has to come from the
// copy itself. Under a common mask of 022 a request for 0666 would already come out as 0644.
TEST(TLMTemplateDatabaseTest, CopyIsPrivateToItsOwnerWhateverTheUmask)
{
    const ScopedUmask mask(0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    ASSERT_TRUE(TLMCopyTemplateDatabaseToPath(path));
    EXPECT_EQ(testPermissions(path), 0600);
}

TEST(TLMTemplateDatabaseTest, CopyThatCannotBeMadeDurableLeavesNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    // Only the sync step gets an error, EIO; the 0 lets the other steps go on, so the copy fails
    // after its earlier steps have had their chance to create files.
    const FileStepRecorder failing([](FileStepRecorder::FileStep step, const QString &) {
        return step == FileStepRecorder::FileStep::Sync ? EIO : 0;
    });
    QString error;
    EXPECT_FALSE(TLMCopyTemplateDatabaseToPath(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would fail
    // this as surely as a partial Accounts.db.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(TLMTemplateDatabaseTest, CopyNeverReplacesAnExistingFileAndSaysWhy)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    ASSERT_TRUE(writeTestFile(path, "the user's data"));
    QString error;
    EXPECT_FALSE(TLMCopyTemplateDatabaseToPath(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // A false result alone would not show that the old file survived, so its bytes are read back.
    EXPECT_EQ(readTestFile(path), QByteArray("the user's data"));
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
