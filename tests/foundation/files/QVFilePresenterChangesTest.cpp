// The presenter reports what others change in its item, and not what this process writes under
// coordination.

#include "foundation/files/QVFilePresenter.h"
#include "platform/QVFileCoordinator.h"
#include "support/TestEventLoop.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Records each report as a line: "item", "deleted" or "subitem <name>".
class RecordingPresenter : public QVFilePresenter
{
public:
    using QVFilePresenter::QVFilePresenter;
    // Presenting stops while the overrides and the list of reports still exist. In the base
    // destructor a late report could no longer reach them.
    ~RecordingPresenter() override { stopPresenting(); }

    QStringList reports;

    void accommodatePresentedItemDeletionWithCompletionHandler(
        const std::function<void(const QVError &)> &completionHandler) override
    {
        // Recorded first, then handed on to the base class together with the completion handler.
        reports << QStringLiteral("deleted");
        QVFilePresenter::accommodatePresentedItemDeletionWithCompletionHandler(completionHandler);
    }
    void presentedItemDidChange() override { reports << QStringLiteral("item"); }
    void presentedSubitemDidChangeAtURL(const QUrl &url) override
    {
        reports << QStringLiteral("subitem ") + QFileInfo(url.toLocalFile()).fileName();
    }
};

// Another program's atomic save: a hidden sibling renamed over the file.
bool replaceFile(const QString &path, const QByteArray &contents)
{
    // The hidden file is in the same folder, so the rename stays within one file system and swaps
    // the contents in one step. ::rename replaces an existing file, which QFile::rename refuses to
    // do.
    const QString hidden = QFileInfo(path).absolutePath() + QStringLiteral("/.replacing");
    return writeTestFile(hidden, contents) &&
           ::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(path).constData()) == 0;
}

QString inPackage(const QString &package, const QString &name)
{
    return package + QLatin1Char('/') + name;
}

class PresentedPackage : public testing::Test
{
protected:
    void SetUp() override
    {
        m_package = m_folder.filePath(QStringLiteral("Document.tlaccounts"));
        ASSERT_TRUE(QDir().mkpath(m_package));
        // Written before presenting starts, so it belongs to the starting state and is not a
        // change to report.
        ASSERT_TRUE(writeTestFile(inside(QStringLiteral("Accounts.db")), "first"));
        m_presenter = std::make_unique<RecordingPresenter>(QUrl::fromLocalFile(m_package));
        // A short settle time keeps the tests quick. The waits below are many times longer than
        // these 20 ms.
        m_presenter->setChangeSettleMilliseconds(20);
        m_presenter->startPresenting();
    }

    QString inside(const QString &name) const { return inPackage(m_package, name); }

    // The reports that come within a quiet while after the last one.
    QStringList settledReports()
    {
        // Waits up to five seconds for a first report, then a further 400 ms in any case. Without
        // the second wait a repeated report would come too late to be noticed.
        TestSpinEventLoop(5000, [&] { return !m_presenter->reports.isEmpty(); });
        TestSpinEventLoop(400);
        return m_presenter->reports;
    }

    // Members are destroyed in reverse order, so the presenter goes before the folder and doesn't
    // see the folder's removal as a deletion.
    QTemporaryDir m_folder;
    QString m_package;
    std::unique_ptr<RecordingPresenter> m_presenter;
};

TEST_F(PresentedPackage, ReportsWhatOthersChangeOnce)
{
    struct Case
    {
        const char *name;
        std::function<bool(const QString &package)> change;
        QStringList expected;
    };
    // The cases share one package and depend on their order: the stray copy that the last one
    // removes was added by the one before.
    const QList<Case> cases = {
        {"database replaced",
         [](const QString &package) {
             return replaceFile(inPackage(package, QStringLiteral("Accounts.db")), "second");
         },
         {QStringLiteral("subitem Accounts.db")}},
        {"database written in place, several times",
         [](const QString &package) {
             // Five writes of 10 to 14 bytes in quick succession must come out as a single report.
             for (int i = 0; i < 5; ++i) {
                 if (!writeTestFile(inPackage(package, QStringLiteral("Accounts.db")),
                                    QByteArray(10 + i, 'x')))
                     return false;
             }
             return true;
         },
         {QStringLiteral("subitem Accounts.db")}},
        {"stray copy added",
         [](const QString &package) {
             return writeTestFile(inPackage(package, QStringLiteral("Accounts 2.db")), "stray");
         },
         {QStringLiteral("subitem Accounts 2.db")}},
        {"stray copy removed",
         [](const QString &package) {
             // A removed file is reported as a change of the package itself, without the file's
             // name.
             return QFile::remove(inPackage(package, QStringLiteral("Accounts 2.db")));
         },
         {QStringLiteral("item")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing comes before the change, as settledReports returns the whole list and waits for
        // it to be no longer empty.
        m_presenter->reports.clear();
        ASSERT_TRUE(c.change(m_package));
        EXPECT_EQ(settledReports(), c.expected);
    }
}

TEST_F(PresentedPackage, IgnoresHiddenAndCompanionFiles)
{
    ASSERT_TRUE(writeTestFile(inside(QStringLiteral(".hidden")), "temporary"));
    ASSERT_TRUE(writeTestFile(inside(QStringLiteral("Accounts.db-journal")), "journal"));
    ASSERT_TRUE(QFile::remove(inside(QStringLiteral("Accounts.db-journal"))));
    // No report is expected, so there is nothing to wait for and a fixed time has to pass instead.
    TestSpinEventLoop(500);
    EXPECT_TRUE(m_presenter->reports.isEmpty()) << m_presenter->reports.join(u',').toStdString();
}

TEST_F(PresentedPackage, OwnCoordinatedWritesAreNotReported)
{
    const QUrl packageURL = QUrl::fromLocalFile(m_package);
    // On the presenter's thread, and on a worker as the synchronous save writes.
    ASSERT_TRUE(QVFileCoordinator::coordinateWritingItemAtURL(packageURL, [&](const QUrl &) {
        ASSERT_TRUE(replaceFile(inside(QStringLiteral("Accounts.db")), "saved"));
    }));
    // Gives a wrong report of the first write time to appear before the worker starts.
    TestSpinEventLoop(300);
    bool written = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The worker sets written, and the test reads it only after wait has returned, so the two
        // threads don't touch it at once.
        written = QVFileCoordinator::coordinateWritingItemAtURL(packageURL, [&](const QUrl &) {
            replaceFile(inside(QStringLiteral("Accounts.db")), "saved again");
            QThread::msleep(100); // the presenter's checks meet the write under way
            writeTestFile(inside(QStringLiteral("Accounts.db")), "and once more");
        });
    }));
    worker->start();
    // The event loop runs here while the worker sleeps between its two writes, so the presenter
    // can check the package with the write half done.
    TestSpinEventLoop(400);
    worker->wait();
    ASSERT_TRUE(written);
    TestSpinEventLoop(400);
    EXPECT_TRUE(m_presenter->reports.isEmpty()) << m_presenter->reports.join(u',').toStdString();

    // A change by another made before our write began is still theirs to report.
    ASSERT_TRUE(replaceFile(inside(QStringLiteral("Accounts.db")), "theirs"));
    // No events are handled between the other's change and this write, so the presenter may not
    // have noticed that change yet. It must report Accounts.db and still leave out Accounts 3.db.
    ASSERT_TRUE(QVFileCoordinator::coordinateWritingItemAtURL(packageURL, [&](const QUrl &) {
        ASSERT_TRUE(writeTestFile(inside(QStringLiteral("Accounts 3.db")), "ours"));
    }));
    EXPECT_EQ(settledReports(), QStringList{QStringLiteral("subitem Accounts.db")});
}

TEST_F(PresentedPackage, ReportsItsRemovalOnce)
{
    // This deletes the database and then the folder, yet only the deletion of the package is to be
    // reported.
    ASSERT_TRUE(QDir(m_package).removeRecursively());
    EXPECT_EQ(settledReports(), QStringList{QStringLiteral("deleted")});
}

TEST(PresentedFile, ReportsAReplacedFileAsTheItemAndGoesOnFollowingIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings"));
    ASSERT_TRUE(writeTestFile(path, "one"));
    RecordingPresenter presenter(QUrl::fromLocalFile(path));
    presenter.setChangeSettleMilliseconds(20);
    presenter.startPresenting();
    // The second round matters most: the rename puts a new file at the path, and a presenter still
    // following the old one would miss "three".
    for (const QByteArray &contents : {QByteArray("two"), QByteArray("three")}) {
        presenter.reports.clear();
        ASSERT_TRUE(replaceFile(path, contents));
        TestSpinEventLoop(5000, [&] { return !presenter.reports.isEmpty(); });
        TestSpinEventLoop(300);
        EXPECT_EQ(presenter.reports, QStringList{QStringLiteral("item")});
    }
}

} // namespace
