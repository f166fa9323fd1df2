// Coordinated reads share an item, a coordinated write has it alone, and a lock held elsewhere is
// waited for only so long.

#include "platform/QVFileCoordinator.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct LockCase
{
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
    const int holder = ::open(qPrintable(package), O_RDONLY);
    ASSERT_GE(holder, 0);
    if (c.heldLock) {
        ASSERT_EQ(::flock(holder, c.heldLock), 0);
    }

    const int wait = QVFileCoordinator::waitMilliseconds();
    QVFileCoordinator::setWaitMilliseconds(30);
    bool ran = false;
    QString error;
    const auto access = [&](const QUrl &url) { ran = url == QUrl::fromLocalFile(package); };
    const QUrl url = QUrl::fromLocalFile(package);
    const bool result = c.writing ? QVFileCoordinator::coordinateWritingItemAtURL(url, access, &error)
                                  : QVFileCoordinator::coordinateReadingItemAtURL(url, access, &error);
    QVFileCoordinator::setWaitMilliseconds(wait);
    ::close(holder);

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
    EXPECT_TRUE(QVFileCoordinator::coordinateWritingItemAtURL(
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("not yet"))), [&](const QUrl &) { ran = true; }));
    EXPECT_TRUE(ran);
}

} // namespace
