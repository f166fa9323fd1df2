#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/files/QVKitPaths.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(TemporaryDirectory, RunFolderIsMadeInTheMakersTemporaryItems)
{
    ASSERT_TRUE(QVTemporaryDirectoryManager::load());
    const QFileInfo folder(QVTemporaryDirectory());
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.absolutePath(), QVMakerTemporaryItemsDirectory());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("com.quorvex.Tallomir-%1-").arg(getpid())));
    // The unique string has hyphens of its own.
    EXPECT_GE(folder.fileName().count(QLatin1Char('-')), 6);
    struct stat status = {};
    ASSERT_EQ(stat(QVMakerSupportDirectory().toUtf8().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(QVTemporaryDirectoryManager::temporaryDirectory(), QVTemporaryDirectory());
}

TEST(TemporaryDirectory, FoldersArePrivate)
{
    ASSERT_TRUE(QVTemporaryDirectoryManager::load());
    for (const QString &folder :
         {QVMakerSupportDirectory(), QVMakerTemporaryItemsDirectory(), QVTemporaryDirectory()})
        EXPECT_EQ(testPermissions(folder), 0700) << qPrintable(folder);
}

// Started as a second process of this program by the sweep test: it waits to be ended.
TEST(TemporaryDirectorySecondInstance, DISABLED_WaitAsAnotherInstance)
{
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

qint64 startProcess(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted());
    return process.processId();
}

TEST(TemporaryDirectory, SweepRemovesFoldersOfEndedOrForeignProcessesOnly)
{
    ASSERT_TRUE(QVTemporaryDirectoryManager::load());
    QProcess ended;
    const qint64 endedPid = startProcess(ended, QStringLiteral("true"), {});
    ended.waitForFinished();
    QProcess foreign;
    const qint64 foreignPid = startProcess(foreign, QStringLiteral("sleep"), {QStringLiteral("30")});
    // Another instance, run from a copy of this program in another folder: still the same program.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (::link(QCoreApplication::applicationFilePath().toUtf8().constData(), copy.toUtf8().constData()) !=
        0) {
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    }
    QProcess instance;
    const qint64 instancePid = startProcess(
        instance, copy,
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=TemporaryDirectorySecondInstance.DISABLED_WaitAsAnotherInstance")});
    // Give the second instance time to have its executable in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    struct Case
    {
        QString name;
        bool kept;
    };
    const QString prefix = QStringLiteral("com.quorvex.Tallomir-");
    const std::vector<Case> cases = {
        {prefix + QStringLiteral("%1-A-B").arg(endedPid), false},
        {prefix + QStringLiteral("%1-A-B").arg(foreignPid), false},
        {prefix + QStringLiteral("%1-A-B").arg(instancePid), true},
        {prefix + QStringLiteral("%1").arg(endedPid), true},
        {prefix + QStringLiteral("x-A"), false},
        {QStringLiteral("com.quorvex.Other-%1-A").arg(endedPid), true},
    };
    const QDir root(QVMakerTemporaryItemsDirectory());
    for (const Case &c : cases) {
        ASSERT_TRUE(root.mkpath(c.name + QStringLiteral("/inside")));
    }
    QVTemporaryDirectoryManager::removeStaleTemporaryDirectories();
    for (const Case &c : cases)
        EXPECT_EQ(root.exists(c.name), c.kept) << qPrintable(c.name);
    EXPECT_TRUE(QFileInfo(QVTemporaryDirectory()).isDir());

    foreign.kill();
    instance.kill();
    foreign.waitForFinished();
    instance.waitForFinished();
    for (const Case &c : cases)
        QDir(root.filePath(c.name)).removeRecursively();
}

} // namespace
