// The presenter follows its item through renames by device and inode.

#include "foundation/files/QVFilePresenter.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The parameter picks what is presented: true makes the item a folder, false an empty file. Each
// TEST_P below therefore runs once for each kind.
class FilePresenter : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_item = m_folder.filePath(QStringLiteral("Accounts.tlaccounts"));
        if (GetParam()) {
            ASSERT_TRUE(QDir().mkpath(m_item));
        } else {
            QFile file(m_item);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // Spins the event loop until the presenter reports a move, or five seconds pass.
    bool waitForMove(QVFilePresenter &presenter, QUrl *urlAtNotification)
    {
        QEventLoop loop;
        bool moved = false;
        // The observer is called from inside loop.exec(), so it may quit the loop. It notes the
        // URL at that very moment, which lets a test compare it with what the presenter says
        // afterwards.
        const int token = presenter.addPresentedItemDidMoveObserver([&](QVFilePresenter *p) {
            moved = true;
            *urlAtNotification = p->presentedItemURL();
            loop.quit();
        });
        // With the loop as its context, a shot still pending when the loop is destroyed is
        // dropped. On a time-out moved stays false and the caller's assertion fails.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        // The observer holds references to locals of this call, so it has to be gone before the
        // function returns.
        presenter.removeObserver(token);
        return moved;
    }

    QTemporaryDir m_folder;
    QString m_item;
};

TEST_P(FilePresenter, ReportsARenameWithTheNewPath)
{
    QVFilePresenter presenter(QUrl::fromLocalFile(m_item));
    presenter.startPresenting();
    // A second start must change nothing, just as the second stop at the end must not.
    presenter.startPresenting();
    ASSERT_TRUE(presenter.isPresenting());

    const QString renamed = m_folder.filePath(QStringLiteral("Renamed.tlaccounts"));
    // The rename is made before the event loop runs, so its report has to be still waiting when
    // waitForMove adds its observer.
    ASSERT_TRUE(QDir().rename(m_item, renamed));
    QUrl reported;
    ASSERT_TRUE(waitForMove(presenter, &reported));
    // Both sides are made canonical, so that a temporary folder reached through a symbolic link
    // still compares equal.
    EXPECT_EQ(QFileInfo(reported.toLocalFile()).canonicalFilePath(), QFileInfo(renamed).canonicalFilePath());
    EXPECT_EQ(presenter.presentedItemURL(), reported);

    // It keeps following after the first move.
    const QString sub = m_folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(QDir().rename(renamed, sub + QStringLiteral("/Again.tlaccounts")));
    ASSERT_TRUE(waitForMove(presenter, &reported));
    EXPECT_TRUE(reported.toLocalFile().endsWith(QStringLiteral("sub/Again.tlaccounts")));

    presenter.stopPresenting();
    presenter.stopPresenting();
    EXPECT_FALSE(presenter.isPresenting());
}

TEST_P(FilePresenter, FollowsTheItemAtANewlySetURL)
{
    const QString other = m_folder.filePath(QStringLiteral("Other.tlaccounts"));
    // The unnamed QFile closes at the end of the statement. The new item is a plain file even when
    // the first one was a folder.
    QFile(other).open(QIODevice::WriteOnly);
    QVFilePresenter presenter(QUrl::fromLocalFile(m_item));
    presenter.startPresenting();
    // The URL changes while presenting, with no stop and start around it.
    presenter.setPresentedItemURL(QUrl::fromLocalFile(other));

    // The item it presented before is no longer its concern; the one it presents now is.
    ASSERT_TRUE(QDir().rename(m_item, m_folder.filePath(QStringLiteral("Old.tlaccounts"))));
    const QString renamed = m_folder.filePath(QStringLiteral("Other renamed.tlaccounts"));
    ASSERT_TRUE(QDir().rename(other, renamed));
    QUrl reported;
    // Had the first item still been followed, its earlier rename could be reported here as
    // Old.tlaccounts, and the comparison below would fail.
    ASSERT_TRUE(waitForMove(presenter, &reported));
    EXPECT_EQ(QFileInfo(reported.toLocalFile()).canonicalFilePath(), QFileInfo(renamed).canonicalFilePath());
}

INSTANTIATE_TEST_SUITE_P(Items, FilePresenter, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Package" : "File"; });

TEST(FilePresenterCallbacks, StopWithoutStartAndSubitemDeletion)
{
    QVFilePresenter presenter(QUrl::fromLocalFile(QStringLiteral("/nonexistent")));
    presenter.stopPresenting();
    EXPECT_FALSE(presenter.isPresenting());
    bool called = false;
    // No event loop runs before called is checked, so the handler has to be called before this
    // method returns.
    presenter.accommodatePresentedSubitemDeletionAtURL(QUrl(), [&](const QVError &error) {
        called = true;
        EXPECT_TRUE(error.isNull());
    });
    EXPECT_TRUE(called);
}

} // namespace
