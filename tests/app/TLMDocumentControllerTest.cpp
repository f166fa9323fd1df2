// The document controller: one document held at a time, the open path's refusals, a new document
// written and loaded, the save timer and deactivation of a held document, the document types,
// and the open requests a later start hands over.

#include "app/TLMDocumentController.h"
#include "app/AppTestPackages.h"
#include "app/TLMDocumentControllerOpenRequests.h"
#include "app/ZARNController.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace {

QUrl urlOf(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Makes the checks of writability fail for paths under `folder`, as they do for a user without
// the right (tests run as root, whom access(2) grants everything).
struct NotWritable
{
    // The hook sees each path with its access mode and answers with an errno value, where 0 leaves
    // the check alone. Masking with W_OK also catches combined modes such as R_OK | W_OK, while a
    // plain read check passes. The folder is captured by value, so the hook does not depend on the
    // caller's string.
    explicit NotWritable(const QString &folder)
    {
        QVFileManagerPrivate::setAccessHook([folder](const QString &path, int mode) {
            return path.startsWith(folder) && (mode & W_OK) ? EACCES : 0;
        });
    }
    // The hook is static and shared by the whole process, so it has to be cleared here or later
    // tests would be refused too. It is cleared, not put back to an earlier one, so two of these
    // must not overlap.
    ~NotWritable() { QVFileManagerPrivate::setAccessHook({}); }
};

} // namespace

// Each refusal is checked from four sides: no document held, the alert asked, the package's bytes
// unchanged, and which hooks ran.
TEST(TLMDocumentController, OpenPathRefusals)
{
    QTemporaryDir folder;
    const QString gone = makePackage(folder, "Gone");
    // Making the package and then deleting it leaves a well-formed package path with nothing
    // behind it.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    const QString locked = makePackage(folder, "Locked");
    // 29 is one above the data version 28 that NewDocument finds in a freshly written package.
    const QString newer = makePackage(folder, "Newer", "UPDATE general SET dataVersion=29");

    // An empty statement means only that some alert must appear, with its wording left unchecked.
    // launchWindow tells whether the launch window hook is expected to run.
    const struct
    {
        const char *name;
        QString path;
        QString statement;
        bool launchWindow;
    } cases[] = {
        {"deleted: can't be found, not the permission alert", gone,
         "The document \"Gone\" can't be opened because it can't be found.", false},
        {"not writable: the permission alert", locked,
         "The document \"Locked\" can't be opened because you don't have permission to make changes to it.",
         false},
        {"newer data version: the store's alert", newer, QString(), true},
    };
    for (const auto &c : cases) {
        // A controller for each case keeps held documents and hook counts from carrying over into
        // the next.
        TLMDocumentController controller;
        int launchWindows = 0;
        QStringList revealed;
        controller.hooks().launchWindowOpen = [&] { ++launchWindows; };
        controller.hooks().revealInFileViewer = [&](const QString &path) { revealed << path; };
        const QMap<QString, QByteArray> before = packageBytes(c.path);
        TestPrompter prompter;
        // Every alert gets the answer 1. For the locked package that answer leads to the package
        // being shown in the file viewer; the other two cases must reveal nothing.
        prompter.answers = {1};
        // The optional lets one case alone install the access hook, and its end of scope removes
        // the hook before the next case runs.
        std::optional<NotWritable> notWritable;
        if (c.path == locked)
            notWritable.emplace(locked);

        QVDocumentStatus status;
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(urlOf(c.path), true, &status), nullptr) << c.name;
        EXPECT_TRUE(controller.documents().isEmpty()) << c.name;
        // This has to be fatal, because the next check reads the first entry of the list.
        ASSERT_FALSE(prompter.asked.isEmpty()) << c.name;
        if (!c.statement.isEmpty()) {
            EXPECT_EQ(prompter.asked[0].statement, c.statement) << c.name;
        }
        EXPECT_EQ(launchWindows, c.launchWindow ? 1 : 0) << c.name << ": the caller decides after an alert";
        EXPECT_EQ(packageBytes(c.path), before) << c.name << ": nothing written";
        EXPECT_EQ(revealed, c.path == locked ? QStringList{locked} : QStringList()) << c.name;
    }
}

TEST(TLMDocumentController, OneDocumentAtATime)
{
    QTemporaryDir folder;
    const QString first = makePackage(folder, "First");
    const QString second = makePackage(folder, "Second");
    TLMDocumentController controller;
    TestPrompter prompter;

    // The pointer is only borrowed: the controller owns the document until removeDocument hands it
    // out.
    TLMAccountsDocument *held = controller.openDocumentWithContentsOfURL(urlOf(first), true);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(controller.documents(), QList<TLMAccountsDocument *>{held});
    EXPECT_TRUE(held->saveTimerTimer().isActive());
    EXPECT_EQ(held->saveTimerTimer().interval(), 60000) << "armed at 60 seconds when added";

    {
        // The held document cannot be saved: its close check refuses, and it stays.
        FileStepRecorder failingRenames([](QVFileManagerPrivate::FileStep step, const QString &) {
            // Only the rename step fails, with EIO; the other steps get 0 and go on. The recorder
            // lives as long as this block, so the same open can succeed after it.
            return step == QVFileManagerPrivate::FileStep::Rename ? EIO : 0;
        });
        QVDocumentStatus status;
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(urlOf(second), true, &status), nullptr);
        // A refusal by the held document's close check is reported as a cancel by the user, with a
        // null result, not as a failure of the second package.
        EXPECT_TRUE(status.isUserCancelled());
        EXPECT_EQ(controller.documents(), QList<TLMAccountsDocument *>{held});
    }

    // The first document is closed on the way, so held must not be used from here on.
    TLMAccountsDocument *next = controller.openDocumentWithContentsOfURL(urlOf(second), true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(controller.documents(), QList<TLMAccountsDocument *>{next}) << "the first closed before";
    EXPECT_EQ(next->fileURL(), urlOf(second));

    // Leaving the foreground saves soon; a removed document's timer is gone.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // The signal is emitted by hand, since no real change of application state happens here. The
    // interval drops from 60000 to 10 milliseconds.
    EXPECT_EQ(next->saveTimerTimer().interval(), 10);
    // Ownership passes to the test, which keeps the document alive so that its stopped timer can
    // still be examined.
    std::unique_ptr<TLMAccountsDocument> removed = controller.removeDocument(next);
    ASSERT_EQ(removed.get(), next);
    EXPECT_FALSE(removed->saveTimerTimer().isActive());
    EXPECT_TRUE(controller.documents().isEmpty());
}

TEST(TLMDocumentController, NewDocument)
{
    QTemporaryDir folder;
    TLMDocumentController controller;
    TestPrompter prompter;
    int launchWindows = 0;
    controller.hooks().launchWindowOpen = [&] { ++launchWindows; };
    QList<TLMFilePanelRequest> panels;
    // The chooser reads this variable by reference at each call: null at first, which counts as
    // cancelling the panel, and a path for the second call.
    QString answer;
    controller.setFilePanelChooser([&](const TLMFilePanelRequest &request) {
        panels << request;
        return answer;
    });

    controller.newDocument();
    EXPECT_TRUE(controller.documents().isEmpty()) << "cancelled";
    // Cancelling with no document held opens the launch window once; the count must still be 1
    // after the second, successful call.
    EXPECT_EQ(launchWindows, 1);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].title, "Create Accounts Document");
    EXPECT_EQ(panels[0].prompt, "Create");
    EXPECT_EQ(panels[0].suggestedName, "Accounts.tlaccounts");

    // The path is given without an extension, and the package is expected as Household.tlaccounts.
    answer = folder.filePath("Household");
    controller.newDocument();
    ASSERT_EQ(controller.documents().size(), 1);
    TLMAccountsDocument *made = controller.documents().first();
    EXPECT_EQ(controller.untitledDocument(), made);
    const QString package = folder.filePath("Household.tlaccounts");
    EXPECT_EQ(made->fileURL(), urlOf(package));
    EXPECT_EQ(made->saveTimerTimer().interval(), 60000);
    // The following queries read the database on disk, so they show what was written and not just
    // what the loaded document holds.
    const QString database = QDir(package).filePath("Accounts.db");
    EXPECT_EQ(textOnFile(database, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(textOnFile(database, "SELECT dataVersion FROM general"), "28");
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM general"), "1");
    EXPECT_NE(textOnFile(database, "SELECT count(*) FROM currencies"), "0") << "the defaults written";
    // The name begins with a space, which sorts before letters, so it comes first in the ordered
    // result.
    EXPECT_EQ(textOnFile(database, "SELECT name FROM summaries WHERE accountCreator=0 ORDER BY name"),
              " Custom...");
    EXPECT_EQ(textOnFile(database, "SELECT min(number) FROM categories"), "2020");
    ASSERT_FALSE(made->summaries().isEmpty());
    EXPECT_EQ(made->nextIdee().number, 10000) << "the first record the user adds";
    EXPECT_EQ(launchWindows, 1);
}

TEST(TLMDocumentController, ANewDocumentInAFolderTheUserMayNotChangeIsRefusedWithGoTo)
{
    QTemporaryDir folder;
    // In this path the folder is revealed through the delegate's hook, whereas OpenPathRefusals
    // records it on the document controller's own.
    ZARNController delegate;
    QStringList revealed;
    delegate.hooks().revealInFileViewer = [&](const QString &path) { revealed << path; };
    TLMDocumentController controller;
    int launchWindows = 0;
    controller.hooks().launchWindowOpen = [&] { ++launchWindows; };
    controller.setFilePanelChooser([&](const TLMFilePanelRequest &) { return folder.filePath("Household"); });
    TestPrompter prompter;
    prompter.answers = {1};
    {
        // The prefix is the folder itself, so both the folder and whatever would be made in it
        // count as not writable. The block ends the refusal before the results are examined.
        NotWritable notWritable(folder.path());
        controller.newDocument();
    }
    EXPECT_TRUE(controller.documents().isEmpty());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked[0].statement.startsWith(
        "The document \"Household\" can't be saved because you don't have permission to make changes to"));
    EXPECT_EQ(revealed, QStringList{folder.path()}) << "Go to shows the folder";
    // Hidden entries are listed too, so a leftover dot file would be noticed; "." and ".." are
    // left out because they would keep the list from being empty.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList())
        << "no package made";
    EXPECT_EQ(launchWindows, 1);
}

// Only the last extension counts, in any letter case: Accounts.PlIsT is legacy, while a bare
// "plist" and Accounts.plist.tlaccounts are not.
TEST(TLMDocumentController, DocumentTypes)
{
    const struct
    {
        const char *path;
        bool legacy;
    } cases[] = {
        {"/a/Accounts.plist", true},
        {"/a/Accounts.PLIST", true},
        {"/a/Accounts.PlIsT", true},
        {"/a/Accounts.tlaccounts", false},
        {"/a/plist", false},
        {"/a/Accounts.plist.tlaccounts", false},
        {"/a/Accounts.tlaccounts/", false},
    };
    for (const auto &c : cases) {
        // Both calls are static and the paths need not exist: the type follows from the URL alone.
        const QString type = TLMDocumentController::typeForContentsOfURL(urlOf(c.path));
        EXPECT_EQ(TLMDocumentController::isLegacyType(type), c.legacy) << c.path;
    }
}

TEST(TLMDocumentController, OpenRequestsTakeOnlyPackages)
{
    QTemporaryDir folder;
    const QString package = makePackage(folder, "Shared");
    const QString fileNamedLikeAPackage = folder.filePath("File.tlaccounts");
    ASSERT_TRUE(writeTestFile(fileNamedLikeAPackage, "not a folder"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Plain"));
    // A socket name inside the temporary folder keeps the test apart from a running program and
    // from other tests.
    const QString name = folder.filePath("requests");

    TLMDocumentControllerOpenRequests server;
    QStringList opened;
    ASSERT_TRUE(server.listen([&](const QString &path) { opened << path; }, name));
    // A second listener on the same name must fail, which is how a later start can tell that an
    // instance is already running.
    EXPECT_FALSE(TLMDocumentControllerOpenRequests().listen([](const QString &) {}, name))
        << "the name is the running instance's";

    // In order: a regular file with the right extension, a folder without it, a missing package, a
    // relative path, a path that climbs out of the package, and the one acceptable package.
    const QStringList sent = {
        fileNamedLikeAPackage, folder.filePath("Plain"), folder.filePath("Missing.tlaccounts"),
        "Shared.tlaccounts",   package + "/..",          package,
    };
    ASSERT_TRUE(TLMDocumentControllerOpenRequests::sendToRunningInstance(sent, name));
    // Delivery needs the event loop, so the wait keeps it turning. The further 50 milliseconds
    // give a wrongly accepted path time to show up before the comparison.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(opened, QStringList{package});

    // A request longer than the bound is dropped whole.
    opened.clear();
    // A raw socket is used so that the test decides the exact bytes sent.
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(1000));
    // The first line alone would be a valid request. With its newline and the filler, the total
    // passes the bound by the path's length plus one, and even that valid line must not be opened.
    socket.write(package.toUtf8() + '\n' +
                 QByteArray(TLMDocumentControllerOpenRequests::maximumRequestBytes, '/'));
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    // Nothing is expected to arrive, so there is no condition to wait for, only a fixed time.
    QTest::qWait(200);
    EXPECT_TRUE(opened.isEmpty());
}
