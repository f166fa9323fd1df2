// Temporary paths are unique and their items go with their owners.

#include "foundation/files/QVTemporaryFilePath.h"
#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks that temporary paths are unique and that the items placed at them are removed on time.
// The touch helper makes real empty files, so each test can watch them disappear. Three lifetimes
// are covered: an owner object leaving its scope, the delivery of deferred deletions, and an array
// of paths being released, where only the parent folder handed to it is removed.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(TemporaryFilePath, SameNameGivesDifferentPathsEndingInTheName)
{
    const QString a = QVTemporaryFilePath::temporaryFilePathWithName(QStringLiteral("Accounts.db"));
    const QString b = QVNSFileManagerAdditions::temporaryFilePathWithName(QStringLiteral("Accounts.db"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(QStringLiteral("-Accounts.db")));
    EXPECT_TRUE(b.endsWith(QStringLiteral("-Accounts.db")));
    // Both entry points use one parent folder, so the difference between the paths has to lie in
    // what precedes "-Accounts.db".
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(b).absolutePath());
}

TEST(TemporaryFilePath, OwnerRemovesFileOrFolder)
{
    // Declared outside the block so that the paths can still be checked once both owners are gone.
    QString file, folder;
    {
        auto fileOwner = QVTemporaryFilePath::initWithFileName(QStringLiteral("a.txt"));
        auto folderOwner = QVTemporaryFilePath::initWithFileName(QStringLiteral("b"));
        file = fileOwner->filePath();
        folder = folderOwner->filePath();
        touch(file);
        // The folder is given a file two levels down, so its removal has to be recursive; a plain
        // rmdir fails on a folder that isn't empty.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
        touch(folder + QStringLiteral("/inner/c"));
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(TemporaryFilePath, PathOnlyFormLastsUntilTheCurrentEventEnds)
{
    const QString path = QVTemporaryFilePath::temporaryFilePathWithName(QStringLiteral("short-lived"));
    touch(path);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The test body does not return to an event loop, so pending deletions are delivered by hand;
    // the null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(TemporaryFilePathArray, RemovesItsParentFolderOnly)
{
    QTemporaryDir root;
    const QString parent = root.filePath(QStringLiteral("parent"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QDir().mkpath(parent);
    touch(parent + QStringLiteral("/a"));
    touch(outside);
    {
        auto withParent = QVFileManagerTemporaryFilePathArray::temporaryFilePathArray();
        withParent->addFilePath(parent + QStringLiteral("/a"));
        // This call alone decides removal: the other array also lists an existing file, yet that
        // file outlives it.
        withParent->setParentFolder(parent);
        auto withoutParent = QVFileManagerTemporaryFilePathArray::temporaryFilePathArray();
        withoutParent->addFilePath(outside);
        withoutParent->insertFilePath(QStringLiteral("first"), 0);
        EXPECT_EQ(withoutParent->filePaths(), QStringList({QStringLiteral("first"), outside}));
    }
    EXPECT_FALSE(QFileInfo::exists(parent));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

} // namespace
