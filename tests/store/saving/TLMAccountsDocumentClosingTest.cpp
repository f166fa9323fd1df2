// Closing the document and the package's location troubles: the close check (editing, the Trash,
// the save), the window's close request, the close and its notice to the window controller, the
// package out of reach and the package moved into a Trash.

#include "foundation/files/QVFileManagerPrivate.h"
#include "platform/QVNotificationCenter.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestAccountsDocumentWindow.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Drives a TLMAccountsDocument through its close check, its close and its location alerts, with a
// scripted window controller and scripted prompters in place of the user. The fixture opens a
// package in a temporary folder and leaves one edit in the working database alone, so comparing
// the bytes of the two database files tells whether a save took place. What the document displays
// is gathered by error name in `shown`. The window factory, the display handler and the access
// hook are set through static functions and would outlast a test, so each is cleared again when
// its user ends.
class ClosingWindowController : public TestWindowController
{
public:
    // The answer to makeWindowFirstResponder(); false plays a field that refuses to end editing,
    // on which the close check must fail.
    bool endsEditing = true;
    bool movePanelAttached = false;
    int moves = 0;
    // Runs inside moveDocument(), after the count, so a test can attach a panel before the
    // document gets control back.
    std::function<void()> onMove;

    bool makeWindowFirstResponder() override { return endsEditing; }
    void moveDocument() override
    {
        ++moves;
        if (onMove)
            onMove();
    }
    bool windowHasMovePanelAttached() const override { return movePanelAttached; }
};

// A scripted prompter that lets the test act while a question is up, as a user can.
struct ActingPrompter : TestPrompter
{
    // Called with the number of questions asked so far, the current one included.
    std::function<void(qsizetype)> whileAsked;

    // The base class records the question and picks the answer first. The callback therefore finds
    // the current question in `asked`, and nothing it does, even asking another question, can
    // change the answer already held for this one.
    qint64 prompt(const QVPrompt &prompt) override
    {
        const qint64 answer = TestPrompter::prompt(prompt);
        if (whileAsked)
            whileAsked(asked.size());
        return answer;
    }
};

// Makes access(2) refuse reading and writing one path, as it would to a user without the rights;
// the tests run as root, to whom it grants everything.
class ScopedAccessDenied
{
public:
    // One at a time: the destructor clears the hook and does not restore an earlier one. Paths are
    // compared as plain strings, so the document has to check the package under exactly this
    // spelling, and files inside the package are not refused.
    explicit ScopedAccessDenied(const QString &path)
    {
        QVFileManagerPrivate::setAccessHook([path](const QString &checked, int mode) {
            // A mere existence check has mode F_OK, which is 0, so the mask leaves it alone: the
            // package still exists and is just out of reach. The hook answers with an errno value,
            // and with 0 when it refuses nothing.
            return checked == path && (mode & (R_OK | W_OK)) ? EACCES : 0;
        });
    }
    ~ScopedAccessDenied() { QVFileManagerPrivate::setAccessHook({}); }
    ScopedAccessDenied(const ScopedAccessDenied &) = delete;
    ScopedAccessDenied &operator=(const ScopedAccessDenied &) = delete;
};

// Turns the event loop until `done` or a few seconds have passed.
void turnEventLoopUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    // `done` is tried before each turn, so a condition that already holds returns without handling
    // an event. Running out of time is not reported; callers have to assert the condition
    // themselves afterwards.
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const QString trashStatement =
    QStringLiteral("The document \"Accounts\" can't be closed because it's in the Trash.");
const QString trashMessage = QStringLiteral(
    "Drag the document out of the Trash and put it somewhere safe, like your Documents folder.");

class TLMAccountsDocumentClosing : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // Has to be in place before makeWindowControllers() runs, because window() casts the
        // document's controller to this class without a check.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &) { return std::make_unique<ClosingWindowController>(); });
        // One string for each display, with the names of its errors joined by commas: two errors
        // shown together give one entry "a,b", two shown apart give two entries.
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            QStringList names;
            for (const auto &entry : controller.actualErrors())
                names.append(entry->name());
            shown.append(names.join(QLatin1Char(',')));
        });
    }
    void TearDown() override
    {
        // The result is ignored because a test may have closed the database already. The display
        // handler goes after this and captures the fixture, so it must not stay installed once the
        // fixture is gone.
        std::ignore = document.closeDatabase();
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TestErrorScopes::TearDown();
    }

    // The document open with its package at `path` and an edit of its working database unsaved.
    void openAt(const QString &path)
    {
        // A failing ASSERT leaves this helper alone, not the test that called it. For a trashed
        // path this line also creates the .Trash folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        document.setFileURL(QUrl::fromLocalFile(path));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(path));
        document.makeWindowControllers();
        // No real open takes place here, so the state that an open would reach is set by hand.
        document.setOpeningState(TLMAccountsDocument::openingStateOpen);
        ASSERT_NE(document.database(), nullptr);
        // Makes the working database differ from the package's copy, so
        // packageHoldsWorkingDatabase() stays false until a save has copied it.
        ASSERT_EQ(QVsqlite3_exec(document.database(), "UPDATE general SET documentID = 'edited'"), SQLITE_OK);
        // The helpers compare files, not connections, so the connection is closed to have the edit
        // in the file before a test starts.
        ASSERT_TRUE(document.closeDatabase());
        document.recordDocumentVolume();
    }
    // Differs from safePath() by the .Trash folder alone, which is what makes the document take
    // the package for trashed. It lies within the temporary folder, so the user's own Trash is
    // never touched.
    QString trashedPath() const { return folder.filePath(QStringLiteral(".Trash/Accounts.tlaccounts")); }
    QString safePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabase() const
    {
        // Built from the current file URL, so after dragOutOfTrash() it names the database in the
        // new place.
        return QDir(document.fileURL().toLocalFile()).filePath(QStringLiteral("Accounts.db"));
    }
    bool packageHoldsWorkingDatabase() const
    {
        return readTestFile(packageDatabase()) == readTestFile(document.workingDatabasePath());
    }
    // The user drags the package out of the Trash; the document follows it, as its file presenter
    // makes it do.
    void dragOutOfTrash()
    {
        // The package moves before the URL changes, so the document is never pointed at a place
        // where the package has not arrived yet.
        ASSERT_TRUE(QDir().rename(trashedPath(), safePath()));
        document.setFileURL(QUrl::fromLocalFile(safePath()));
    }
    ClosingWindowController &window()
    {
        // Needs openAt() first, which makes the window controller that is cast here.
        return *static_cast<ClosingWindowController *>(document.windowController());
    }

    // Members are destroyed from last to first, so the document goes before the application object
    // and before the folder that holds its files.
    QTemporaryDir folder;
    TestApplication application;
    TLMAccountsDocument document;
    QStringList shown;
};

// The first two OKs find the package still in the Trash and bring the alert back. The drag happens
// during the third question, so the look that follows finds the package outside, and the check
// goes on to save it there.
TEST_F(TLMAccountsDocumentClosing, TrashAlertRepeatsAfterEachOKUntilThePackageIsOutThenSaves)
{
    openAt(trashedPath());
    const QByteArray trashedDatabase = readTestFile(packageDatabase());
    ActingPrompter prompter;
    bool savedInTrash = false;
    prompter.whileAsked = [&](qsizetype asked) {
        // Looked at before the drag, while packageDatabase() still points into the Trash. The
        // result accumulates over the three questions, so a save between any two of them is
        // caught.
        savedInTrash |= readTestFile(packageDatabase()) != trashedDatabase;
        if (asked == 3)
            dragOutOfTrash();
    };

    EXPECT_TRUE(document.canCloseDocument_TL());
    ASSERT_EQ(prompter.asked.size(), 3);
    for (const QVPrompt &alert : prompter.asked) {
        EXPECT_EQ(alert.statement, trashStatement);
        EXPECT_EQ(alert.message, trashMessage);
        EXPECT_EQ(alert.buttonTitles, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(alert.returnButton, 0);
    }
    EXPECT_FALSE(savedInTrash);
    EXPECT_TRUE(packageHoldsWorkingDatabase());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(document.saveTimerTimer().isActive());
}

// With no prompter, an alert that repeats until the package is out would never end. The check has
// to refuse instead, and the save timer keeps running because the edit is still unsaved.
TEST_F(TLMAccountsDocumentClosing, TrashWithNobodyToAskRefusesInsteadOfWaitingForEver)
{
    openAt(trashedPath());
    ASSERT_EQ(QVSharedPrompter(), nullptr);
    EXPECT_FALSE(document.canCloseDocument_TL());
    EXPECT_FALSE(packageHoldsWorkingDatabase());
    EXPECT_TRUE(document.saveTimerTimer().isActive());
}

struct RefusalCase
{
    const char *name;
    // Makes the check fail; the answer lives while the check runs.
    std::function<std::shared_ptr<void>(TLMAccountsDocumentClosing &, ClosingWindowController &,
                                        TLMAccountsDocument &, const QString &folder)>
        prepare;
    // What the display handler should have seen, against `collected`, the error the scope should
    // hold. An empty `collected` skips that check. VolumeGone needs both fields, as its error is
    // collected without passing through the handler.
    QStringList shown;
    QString collected;
};

class TLMAccountsDocumentCloseRefusal : public TLMAccountsDocumentClosing,
                                        public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(TLMAccountsDocumentCloseRefusal, KeepsTheDocumentOpenAndSavingOnTheRegularInterval)
{
    openAt(safePath());
    TestPrompter prompter;
    // A short delay of 0.1 s, so that the 60'000 ms found afterwards proves that the refusal put
    // the timer back on the regular interval and did not just leave it running.
    document.scheduleSaveTimer(0.1);
    {
        // The block ends the failure's life right after the check. A null pointer is fine for the
        // cases whose change needs no object to keep it up.
        const std::shared_ptr<void> failing = GetParam().prepare(*this, window(), document, folder.path());
        EXPECT_FALSE(document.canCloseDocument_TL());
    }
    EXPECT_FALSE(packageHoldsWorkingDatabase());
    EXPECT_TRUE(document.saveTimerTimer().isActive());
    EXPECT_EQ(document.saveTimerTimer().interval(), 60'000);
    EXPECT_EQ(shown, GetParam().shown);
    if (!GetParam().collected.isEmpty()) {
        EXPECT_TRUE(errors().containsErrorNamed(GetParam().collected));
    }
    // Delivers posted events while the prompter is still there to answer. It does not run timers,
    // so the save timer cannot fire here.
    QCoreApplication::sendPostedEvents(); // the volume alert, when one was asked for
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TLMAccountsDocumentCloseRefusal,
    ::testing::Values(
        RefusalCase{"WindowKeepsEditing",
                    [](auto &, ClosingWindowController &window, auto &, const QString &) {
                        window.endsEditing = false;
                        return std::shared_ptr<void>();
                    },
                    {},
                    {}},
        RefusalCase{"CopyFails",
                    [](auto &, auto &, TLMAccountsDocument &document, const QString &) {
                        // The same path as packageDatabase(), which is protected in the fixture
                        // and so out of reach for this lambda.
                        const QString database =
                            QDir(document.fileURL().toLocalFile()).filePath(QStringLiteral("Accounts.db"));
                        // Fails just the rename onto the package's database and lets the other
                        // file steps through. The recorder is handed back as the guard, since the
                        // failure lasts as long as the recorder does.
                        return std::static_pointer_cast<void>(std::make_shared<FileStepRecorder>(
                            [database](FileStepRecorder::FileStep step, const QString &path) {
                                return step == FileStepRecorder::FileStep::Rename && path == database ? EIO
                                                                                                      : 0;
                            }));
                    },
                    {QStringLiteral("unableToCopyFile")},
                    QStringLiteral("unableToCopyFile")},
        RefusalCase{"VolumeGone",
                    [](auto &, auto &, TLMAccountsDocument &document, const QString &folder) {
                        // Nothing creates this folder, so the recorded volume does not exist. With
                        // the package removed as well, the document has to report the volume and
                        // not a failed copy.
                        document.setDocumentVolumePath(QDir(folder).filePath(QStringLiteral("Backup Disk")));
                        EXPECT_TRUE(QDir(document.fileURL().toLocalFile()).removeRecursively());
                        return std::shared_ptr<void>();
                    },
                    {},
                    QStringLiteral("volumeIsNoLongerAvailable")}),
    [](const auto &info) { return std::string(info.param.name); });

// A refusal does not call back with false, it does not call back at all: `answers` stays 0. On
// agreement the callback itself closes the document, so close() has to work from inside it.
TEST_F(TLMAccountsDocumentClosing, CloseRequestGoesOnOnlyWhenTheCheckAgrees)
{
    openAt(safePath());
    int answers = 0;
    const auto closeWindow = [&](QVDocument *closing, bool shouldClose) {
        ++answers;
        EXPECT_EQ(closing, &document);
        if (shouldClose)
            closing->close();
    };

    window().endsEditing = false;
    document.canCloseDocumentWithDelegate(closeWindow);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(document.windowControllers().size(), 1);

    window().endsEditing = true;
    document.canCloseDocumentWithDelegate(closeWindow);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(document.windowControllers().isEmpty());
    EXPECT_TRUE(packageHoldsWorkingDatabase());
}

TEST_F(TLMAccountsDocumentClosing, WillCloseOncePerRemovalAndCloseEndsObservingAndTimers)
{
    openAt(safePath());
    document.makeWindowControllers(); // a second window
    QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
    int willClose = 0;
    // Hears this document's notice alone. The lambda refers to local variables and the default
    // center outlives the test, hence the removal by token at the end.
    const auto token = center.addObserver(TLMAccountsDocumentWillCloseNotification, &document,
                                          [&](const QVNotification &) { ++willClose; });
    int observed = 0;
    const QString watched = QStringLiteral("SomethingTheDocumentWatches");
    // The last argument ties this observer to the document, and close() must drop it without a
    // token.
    center.addObserver(
        watched, nullptr, [&](const QVNotification &) { ++observed; }, &document);

    QVDocumentWindowController *first = document.windowControllers().first();
    // The controller comes back in a smart pointer that lives for this statement, so `first` may
    // dangle afterwards. The second call uses it merely as an address to look for.
    EXPECT_EQ(document.removeWindowController(first).get(), first);
    EXPECT_EQ(willClose, 1);
    EXPECT_EQ(document.removeWindowController(first), nullptr);
    EXPECT_EQ(willClose, 1) << "nothing was removed";

    document.scheduleSaveTimer(60);
    // With a sheet up, the Trash alert is put off and its retry timer starts, which gives close()
    // two running timers to stop.
    window().attachedSheet = true;
    document.presentItemIsInTrash();
    document.close();
    // One for the window removed by hand and one for the window that close() removed.
    EXPECT_EQ(willClose, 2);
    EXPECT_TRUE(document.windowControllers().isEmpty());
    EXPECT_FALSE(document.saveTimerTimer().isActive());
    EXPECT_FALSE(document.presentItemIsInTrashTimer().isActive());
    center.postNotification(watched);
    EXPECT_EQ(observed, 0);
    center.removeObserver(token);
}

TEST_F(TLMAccountsDocumentClosing, NoLongerAccessibleAsksOnceAtATime)
{
    openAt(safePath());
    ActingPrompter prompter;
    // Asks again from inside each question. Such a nested request must be dropped, or every
    // question would raise another without end.
    prompter.whileAsked = [&](qsizetype) { document.handleDocumentNoLongerInSandbox(); };
    document.handleDocumentNoLongerInSandbox();
    EXPECT_TRUE(prompter.asked.isEmpty()) << "the package is within reach";

    ScopedAccessDenied denied(safePath());
    // Setting the same URL again is enough to start the check, and the question then comes from
    // the event loop.
    document.setFileURL(QUrl::fromLocalFile(safePath()));
    EXPECT_TRUE(prompter.asked.isEmpty()) << "not while the URL is being set";
    turnEventLoopUntil([&] { return prompter.asked.size() >= 2; });
    // One more turn, so that a surplus third question would have its chance to show up.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[0].statement,
              QStringLiteral("The document \"%1\" is no longer accessible.").arg(document.displayName()));
    EXPECT_EQ(
        prompter.asked[0].message,
        QStringLiteral("Click the <strong>Allow</strong> button in the next window or Tallomir will not be "
                       "able to save your work."));
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(prompter.asked[1].folderPanelPath, safePath());
    EXPECT_EQ(prompter.asked[1].title, QStringLiteral("Allow Access"));
    EXPECT_EQ(prompter.asked[1].buttonTitles.value(0), QStringLiteral("Allow"));

    // Without the callback the next request is not nested. Access is still denied, so it asks its
    // two questions before returning: 2 + 2 = 4.
    prompter.whileAsked = nullptr;
    document.handleDocumentNoLongerInSandbox();
    EXPECT_EQ(prompter.asked.size(), 4) << "once the first is over, a new request asks again";
}

TEST_F(TLMAccountsDocumentClosing, TrashAlertWaitsWhileASheetIsUp)
{
    openAt(trashedPath());
    ActingPrompter prompter;
    // Moving the package out during the first question keeps the alert from repeating.
    prompter.whileAsked = [&](qsizetype) { dragOutOfTrash(); };
    window().attachedSheet = true;
    document.presentItemIsInTrash();
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(document.presentItemIsInTrashTimer().isActive());
    EXPECT_EQ(document.presentItemIsInTrashTimer().interval(), 1000);

    window().attachedSheet = false;
    // The retry comes every 1000 ms, well within the few seconds this waits.
    turnEventLoopUntil([&] { return !prompter.asked.isEmpty(); });
    ASSERT_EQ(prompter.asked.size(), 1);
    const QString name = document.displayName();
    EXPECT_EQ(prompter.asked[0].statement,
              QStringLiteral("The document \"%1\" is now in the Trash.").arg(name));
    EXPECT_EQ(
        prompter.asked[0].message,
        QStringLiteral("Drag \"%1\" out of the Trash and put it somewhere safe, like your Documents folder.")
            .arg(name));
    EXPECT_EQ(prompter.asked[0].buttonTitles,
              QStringList({QStringLiteral("OK"), QStringLiteral("Move Document...")}));
}

struct MoveCase
{
    // A plain function pointer takes only lambdas without captures, so the fixture and window come
    // in as arguments.
    const char *name;
    // What the move command does, in the window of the test.
    void (*move)(TLMAccountsDocumentClosing &fixture, ClosingWindowController &window);
    qsizetype alerts;
};

class TLMAccountsDocumentTrashMove : public TLMAccountsDocumentClosing,
                                     public ::testing::WithParamInterface<MoveCase>
{
public:
    // Opens the protected helper to the case lambdas, which stand outside the class.
    void dragOut() { dragOutOfTrash(); }
};

TEST_P(TLMAccountsDocumentTrashMove, AlertEndsOnceThePackageIsOut)
{
    openAt(trashedPath());
    ActingPrompter prompter;
    prompter.answers = {1, 0}; // "Move Document...", then "OK"
    // Reached when the move came to nothing: the alert returns, and this drag lets its OK end it.
    // If the panel moves the package there is no second question.
    prompter.whileAsked = [&](qsizetype asked) {
        if (asked == 2)
            dragOutOfTrash();
    };
    window().onMove = [this] { GetParam().move(*this, window()); };
    // Returns once the whole exchange is over, the wait for the panel included, so the checks can
    // follow directly.
    document.presentItemIsInTrash();
    EXPECT_EQ(window().moves, 1);
    EXPECT_EQ(prompter.asked.size(), GetParam().alerts);
    EXPECT_FALSE(window().movePanelAttached);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TLMAccountsDocumentTrashMove,
    ::testing::Values(
        // The panel comes up, the user moves the package with it, and the panel goes.
        MoveCase{"PanelMovesThePackage",
                 [](TLMAccountsDocumentClosing &fixture, ClosingWindowController &window) {
                     // Set before moveDocument() returns, so the document finds a panel to wait
                     // for. The timer fires 50 ms later from the event loop that the document
                     // turns meanwhile.
                     window.movePanelAttached = true;
                     QTimer::singleShot(50, [&fixture, &window] {
                         static_cast<TLMAccountsDocumentTrashMove &>(fixture).dragOut();
                         window.movePanelAttached = false;
                     });
                 },
                 1},
        // No panel ever comes (the move was refused): the alert comes back all the same.
        MoveCase{"MoveRefused", [](TLMAccountsDocumentClosing &, ClosingWindowController &) {}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
