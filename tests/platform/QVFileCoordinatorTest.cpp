// Coordinated reads share an item, a coordinated write has it alone, also against another
// process, a lock held elsewhere is waited for only so long, and a holder that dies lets go.

#include "platform/QVFileCoordinator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs coordinated reads and writes on a temporary folder while flock locks on it are held
// elsewhere. The parameterised cases hold the lock through a second descriptor in the same
// process; later tests fork children, to set two writers against each other and to kill a holder
// in the middle of its access. The wait limit is set by static calls and outlasts a test, so a
// test that shortens it saves the old value first and sets it again afterwards.
struct LockCase
{
    // Becomes the last part of the test name, where gtest accepts only letters, digits and
    // underscores.
    const char *name;
    int heldLock; // 0: none
    bool writing;
    bool runs;
};

class QVFileCoordinatorLocks : public ::testing::TestWithParam<LockCase>
{
};

TEST_P(QVFileCoordinatorLocks, AccessRunsOnlyWhenTheLocksAgree)
{
    const LockCase &c = GetParam();
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Money.tlaccounts"));
    ASSERT_TRUE(QDir().mkdir(package));
    // A flock lock belongs to the open file description, so it conflicts with one taken through
    // another open of the same folder even within one process. That lets the test play the other
    // side itself.
    const int holder = ::open(qPrintable(package), O_RDONLY);
    ASSERT_GE(holder, 0);
    if (c.heldLock) {
        ASSERT_EQ(::flock(holder, c.heldLock), 0);
    }

    const int wait = QVFileCoordinator::waitMilliseconds();
    // The holder keeps its lock until the call has returned, so a longer wait could not change the
    // outcome and would only slow the refused cases.
    QVFileCoordinator::setWaitMilliseconds(30);
    bool ran = false;
    QString error;
    // Stays false when the access gets another URL, so ran checks the argument as well as the
    // call.
    const auto access = [&](const QUrl &url) { ran = url == QUrl::fromLocalFile(package); };
    const QUrl url = QUrl::fromLocalFile(package);
    const bool result = c.writing ? QVFileCoordinator::coordinateWritingItemAtURL(url, access, &error)
                                  : QVFileCoordinator::coordinateReadingItemAtURL(url, access, &error);
    QVFileCoordinator::setWaitMilliseconds(wait);
    ::close(holder);

    // One flag settles all three results: an access that runs returns true and leaves the error
    // empty, while a refused one, such as a write beside LOCK_SH, returns false, skips the access
    // and fills the error.
    EXPECT_EQ(result, c.runs);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(error.isEmpty(), c.runs);
}

const LockCase lockCases[] = {
    {"ReadFree", 0, false, true},
    {"WriteFree", 0, true, true},
    {"ReadBesideReader", LOCK_SH, false, true},
    {"WriteBesideReader", LOCK_SH, true, false},
    {"ReadBesideWriter", LOCK_EX, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, QVFileCoordinatorLocks, ::testing::ValuesIn(lockCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QVFileCoordinator, MissingItemIsAccessedWithoutALock)
{
    QTemporaryDir folder;
    bool ran = false;
    // Nothing exists at this path that could be locked, yet the write must go ahead, as it would
    // have to when an item is first created.
    EXPECT_TRUE(QVFileCoordinator::coordinateWritingItemAtURL(
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("not yet"))), [&](const QUrl &) { ran = true; }));
    EXPECT_TRUE(ran);
}

} // namespace

namespace {

// A child process that runs `body` and ends with its answer as exit status, never returning.
pid_t forkChild(const std::function<int()> &body)
{
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output inherited from the parent, and keeps the
    // child from going on with the remaining tests.
    if (child == 0)
        ::_exit(body());
    return child;
}

int exitStatus(pid_t child)
{
    int status = 0;
    // A child ended by a signal gives -1, which cannot be confused with an exit status, since
    // those run from 0 to 255.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(QVFileCoordinator, WritersInTwoProcessesNeverOverlap)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Money.tlaccounts"));
    ASSERT_TRUE(QDir().mkdir(package));
    const QByteArray inside = QFile::encodeName(QDir(package).filePath(QStringLiteral("writer inside")));
    const QUrl url = QUrl::fromLocalFile(package);

    // Each writer marks the package as taken while it writes; a mark already there means the
    // other writer is inside too.
    const auto writer = [&] {
        for (int round = 0; round < 200; ++round) {
            bool alone = true;
            const bool ran = QVFileCoordinator::coordinateWritingItemAtURL(url, [&](const QUrl &) {
                // O_CREAT with O_EXCL checks and creates in one step, so two writers inside at the
                // same time cannot both get the mark.
                const int mark = ::open(inside.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                alone = mark >= 0;
                ::usleep(200);
                // Only the writer that made the mark removes it; otherwise an intruder would wipe
                // out the evidence of the other.
                if (mark >= 0) {
                    ::close(mark);
                    ::unlink(inside.constData());
                }
            });
            // Status 2 means that the lock was not obtained in time and 1 that both writers were
            // inside, so a failed test tells the two apart.
            if (!ran)
                return 2;
            if (!alone)
                return 1;
        }
        return 0;
    };
    // Both children start before either is waited for, or the second would run only after the
    // first had finished.
    const pid_t first = forkChild(writer);
    const pid_t second = forkChild(writer);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);
}

TEST(QVFileCoordinator, HolderKilledLetsGoOfTheLock)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Money.tlaccounts"));
    ASSERT_TRUE(QDir().mkdir(package));
    const QUrl url = QUrl::fromLocalFile(package);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = forkChild([&] {
        std::ignore = QVFileCoordinator::coordinateWritingItemAtURL(url, [&](const QUrl &) {
            // Sent from inside the access, so the byte tells the parent that the lock is already
            // held.
            std::ignore = ::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        });
        // Reached only if the coordination call comes back, as the access itself never returns.
        return 1;
    });
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    const int wait = QVFileCoordinator::waitMilliseconds();
    QVFileCoordinator::setWaitMilliseconds(30);
    QString error;
    EXPECT_FALSE(QVFileCoordinator::coordinateReadingItemAtURL(
        url, [](const QUrl &) {}, &error));
    EXPECT_FALSE(error.isEmpty());

    // SIGKILL cannot be caught, so no code of the holder gets to release anything; the kernel
    // drops the lock when it closes the descriptors.
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    // Once the child is reaped its descriptors are closed, so the write below does not race with
    // its death.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status));
    bool ran = false;
    EXPECT_TRUE(QVFileCoordinator::coordinateWritingItemAtURL(url, [&](const QUrl &) { ran = true; }));
    QVFileCoordinator::setWaitMilliseconds(wait);
    EXPECT_TRUE(ran);
}

} // namespace
