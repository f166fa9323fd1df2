#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/files/QVKitPaths.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Whether a new open file description of the folder's lock file can take its lock; flock(2)
// treats each description as a holder of its own, in this process or another.
bool lockIsFree(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(QDir(folder).filePath(QVTemporaryDirectoryManager::lockFileName())),
               O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

TEST(TemporaryDirectory, TheRunHoldsTheLockOfItsFolder)
{
    ASSERT_TRUE(QVTemporaryDirectoryManager::load());
    EXPECT_FALSE(lockIsFree(QVTemporaryDirectory()));
    // The folder was made under a hidden name and took its own once locked: no hidden one is left.
    for (const QString &name : QDir(QVMakerTemporaryItemsDirectory())
                                   .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << qPrintable(name);
}

qint64 startProcess(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted());
    return process.processId();
}

// A folder stays while its lock is held and goes once it can be taken, whatever process identifier
// its name carries: numbers are used again, and a run in another PID namespace has another one. An
// ended run's folder that the keeper asks for stays too.
TEST(TemporaryDirectory, SweepRemovesTheFoldersWhoseLockItCanTake)
{
    ASSERT_TRUE(QVTemporaryDirectoryManager::load());
    QProcess ended;
    const qint64 endedPid = startProcess(ended, QStringLiteral("true"), {});
    ended.waitForFinished();
    QProcess foreign;
    const qint64 foreignPid = startProcess(foreign, QStringLiteral("sleep"), {QStringLiteral("30")});

    enum Lock { NoLockFile, Free, Held };
    struct Case
    {
        QString name;
        Lock lock;
        bool kept;
    };
    const QString prefix = QStringLiteral("com.quorvex.Tallomir-");
    const std::vector<Case> cases = {
        {prefix + QStringLiteral("%1-A-B").arg(endedPid), Free, false},
        // Its number now belongs to another program, or to this very one: neither holds its lock.
        {prefix + QStringLiteral("%1-C-D").arg(foreignPid), Free, false},
        {prefix + QStringLiteral("%1-E-F").arg(getpid()), Free, false},
        // Ended, but holding work that is nowhere else: the sweep's keeper asks for it.
        {prefix + QStringLiteral("%1-O-Keep").arg(endedPid), Free, true},
        // A run whose number means nothing here, as in another PID namespace, holds its lock.
        {prefix + QStringLiteral("%1-G-H").arg(endedPid), Held, true},
        // An identifier that is no number is not read as one: the lock decides alone.
        {prefix + QStringLiteral("x-I"), Held, true},
        {prefix + QStringLiteral("x-J"), Free, false},
        // Made before runs locked their folders.
        {prefix + QStringLiteral("%1-K-L").arg(endedPid), NoLockFile, false},
        // Not the name of a run's folder.
        {prefix + QStringLiteral("%1").arg(endedPid), Free, true},
        {QStringLiteral("com.quorvex.Other-%1-A").arg(endedPid), Free, true},
    };
    const QDir root(QVMakerTemporaryItemsDirectory());
    std::vector<int> held;
    for (const Case &c : cases) {
        ASSERT_TRUE(root.mkpath(c.name + QStringLiteral("/inside")));
        if (c.lock == NoLockFile)
            continue;
        const int fd = ::open(QFile::encodeName(root.filePath(c.name + QLatin1Char('/') +
                                                              QVTemporaryDirectoryManager::lockFileName())),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        if (c.lock == Held) {
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            held.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    // A link under a run's name goes itself; what it leads to stays.
    QTemporaryDir outside;
    ASSERT_TRUE(writeTestFile(outside.filePath(QStringLiteral("kept")), "x"));
    const QString link = prefix + QStringLiteral("%1-M-N").arg(endedPid);
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath(link)));

    QVTemporaryDirectoryManager::removeStaleTemporaryDirectories(
        [](const QString &folder) { return folder.endsWith(QStringLiteral("-Keep")); });
    for (const Case &c : cases)
        EXPECT_EQ(root.exists(c.name), c.kept) << qPrintable(c.name);
    EXPECT_FALSE(QFileInfo(root.filePath(link)).isSymLink());
    EXPECT_EQ(readTestFile(outside.filePath(QStringLiteral("kept"))), "x");
    EXPECT_TRUE(QFileInfo(QVTemporaryDirectory()).isDir());
    EXPECT_FALSE(lockIsFree(QVTemporaryDirectory()));

    for (const int fd : held)
        ::close(fd);
    foreign.kill();
    foreign.waitForFinished();
    for (const Case &c : cases)
        QDir(root.filePath(c.name)).removeRecursively();
}

} // namespace
