// Changes made to an open document's package from outside: another installation's save starts a
// merge, the document's own saves do not, a package being deleted starts nothing, a move is
// followed; the question about a newer program version, its Save As; the reload in place after a
// merge; and the identity read of a database.

#include "foundation/diagnostics/TLMLogging.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestAccountsDocumentWindow.h"
#include "support/TestBackgroundSave.h"
#include "support/TestDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestEventLoop.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Runs the SQL over a connection of its own, so the document sees the result as a change to the
// file and not as its own edit. The handle is closed on failure too, because sqlite3_open can hand
// one back even when opening fails, and closing a null handle does nothing.
bool execute(const QString &path, const char *sql)
{
    sqlite3 *database = nullptr;
    const bool done = sqlite3_open(QFile::encodeName(path).constData(), &database) == SQLITE_OK &&
                      sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(database);
    return done;
}

// Counts what the document asks of its window; its reload runs the document's half.
class CountingWindowController : public TestWindowController
{
public:
    using TestWindowController::TestWindowController;
    // The tests read this as a trace of a merge being prepared: after one outside save that leads
    // to a merge it stands at 1. The document's own save() adds one as well.
    int preferenceSaves = 0;
    int closes = 0;
    int reopens = 0;
    // Holds the result of the latest reload, so it stays false while the document refuses as busy.
    // Tests wait on this and not on reopens, which also counts refused attempts.
    bool reopened = false;

    bool accountPreferences_SaveIfNecessary() override
    {
        ++preferenceSaves;
        return true;
    }
    void closeWindow() override { ++closes; }
    void syncReopenDocumentInline() override
    {
        ++reopens;
        reopened = static_cast<TLMAccountsDocument *>(document())->reopenInPlaceAfterMerge();
    }
};

// Answers save panels from a script as well; "" cancels.
struct SavePanelPrompter : TestPrompter
{
    // Used up from the front, one for each panel. An exhausted list answers like a cancel, so an
    // unexpected extra panel ends the exchange and shows up in the size of panels.
    QStringList panelAnswers;
    QList<QVSavePanel> panels;

    QString runSavePanel(const QVSavePanel &panel) override
    {
        panels << panel;
        return panelAnswers.isEmpty() ? QString() : panelAnswers.takeFirst();
    }
};

class OutsideChanges : public TestErrorScopes
{
protected:
    // The factory has to be in place before SetUp calls makeWindowControllers, because window()
    // casts the controller to CountingWindowController without checking.
    OutsideChanges()
    {
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &nibName) { return std::make_unique<CountingWindowController>(nibName); });
    }
    ~OutsideChanges() override { TLMAccountsDocument::setWindowControllerFactory(nullptr); }

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // outsideMerges() counts log lines, so the level is set to a known value for the test and
        // the former one is put back in TearDown.
        m_loggingLevel = TLMLoggingLevel.load();
        TLMLoggingLevel = 1;
        // Swallows the display of errors, so that no test waits on an error alert. TearDown
        // removes the handler again.
        QVErrorController::setDisplayHandler([](QVErrorController &, QObject *) {});
        TLMInstallDatabaseMerger();
        document = std::make_unique<TLMAccountsDocument>();
        // The URL is set first and the package is created at the same path before the window
        // controllers are made and the database is asked for.
        document->setFileURL(QUrl::fromLocalFile(packagePath()));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
        document->makeWindowControllers();
        ASSERT_NE(document->database(), nullptr);
        // Tests that call database() after this expect a usable handle again, so closing here does
        // not end the document's access to its database.
        ASSERT_TRUE(document->closeDatabase());
        // The ordinary opening sequence is not run here, so the state is set by hand. Later tests
        // check that moves and a refused reload leave it at open.
        document->setOpeningState(TLMAccountsDocument::openingStateOpen);
        ASSERT_NE(document->filePresenter(), nullptr);
        ASSERT_TRUE(document->filePresenter()->isPresenting());
    }
    void TearDown() override
    {
        // The document goes first, while the merger, the error display handler and the logging
        // level it ran with are still in place.
        document.reset();
        TLMAccountsDocument::setDatabaseMerger({});
        QVErrorController::setDisplayHandler(nullptr);
        TLMLoggingLevel = m_loggingLevel;
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }
    CountingWindowController &window() const
    {
        return *static_cast<CountingWindowController *>(document->windowController());
    }

    // Another installation's save: the package's database with that installation's change
    // recorded, written beside the package and renamed over its database, with no coordination.
    void saveFromAnotherInstallation(int dataVersion = 28)
    {
        // The copy is changed outside the package and only then renamed into it, so the package
        // receives a finished database in one step. Apart from the added record and the data
        // version, it holds the same data as the package.
        const QString copy = folder.filePath(QStringLiteral("other installation.db"));
        ASSERT_TRUE(QFile::copy(packageDatabasePath(), copy));
        const QByteArray sql =
            "INSERT INTO modifications (clientID,modifiedDate) VALUES ('another installation',"
            "800000000); UPDATE general SET dataVersion=" +
            QByteArray::number(dataVersion);
        ASSERT_TRUE(execute(copy, sql.constData()));
        // QFile::rename does not overwrite an existing file, so the old database has to be moved
        // away first, and for a moment the package has none. As "replaced.db" stays in the folder,
        // a second call within the same test would fail here.
        ASSERT_TRUE(QFile::rename(packageDatabasePath(), folder.filePath(QStringLiteral("replaced.db"))));
        ASSERT_TRUE(QFile::rename(copy, packageDatabasePath()));
    }

    // Compares whole entries, so a line that merely contains this text among other words is not
    // counted.
    int outsideMerges() const { return log.lines().count(QStringLiteral("_syncInBackground")); }

    // Waits for a merge to start, then a while longer for any other.
    void settle()
    {
        // The first wait ends as soon as one merge is logged, or after five seconds without one.
        // The second has no condition and runs its full 500 ms, so a wrongly started second merge
        // would raise the count to 2 before the caller checks it.
        TestSpinEventLoop(5000, [&] { return outsideMerges() > 0; });
        TestSpinEventLoop(500);
    }

    // Members are destroyed in reverse order, so the folder outlives the document and the files it
    // works on.
    QTemporaryDir folder;
    TestApplication application;
    TestLogCapture log;
    std::unique_ptr<TLMAccountsDocument> document;
    int m_loggingLevel = 0;
};

TEST_F(OutsideChanges, AnotherInstallationsSaveStartsOneMergeWithoutGeneration)
{
    saveFromAnotherInstallation();
    settle();
    EXPECT_EQ(outsideMerges(), 1);
    // The records differ, so the merge is prepared: the account preferences are written first.
    EXPECT_EQ(window().preferenceSaves, 1);

    // The other installation's record comes into both databases, and the window reloads.
    TestSpinEventLoop(10000, [&] { return window().reopened; });
    EXPECT_TRUE(window().reopened);
    EXPECT_FALSE(document->savingOrSyncingInBackground());
    // A count of exactly 1 in each database shows that the record arrived and also that the merge
    // did not enter it twice.
    for (const QString &path : {packageDatabasePath(), document->workingDatabasePath()})
        EXPECT_EQ(
            textOnFile(path, "SELECT count(*) FROM modifications WHERE clientID='another installation'"),
            QStringLiteral("1"))
            << path.toStdString();
    TestSpinEventLoop(500);
    EXPECT_EQ(outsideMerges(), 1) << "placing the result is no outside change";
}

// The user is told until the package is out of the Trash; the document follows it there.
TEST_F(OutsideChanges, APackageMovedIntoATrashIsReportedUntilItIsOut)
{
    struct RescuingPrompter : TestPrompter
    {
        std::function<void()> rescue;
        qint64 prompt(const QVPrompt &question) override
        {
            // The base class records the question before the rescue runs, so it is already in
            // asked while the package is being moved out.
            const qint64 answer = TestPrompter::prompt(question);
            // The rescue spins the event loop and could bring up another prompt from inside this
            // one. Clearing the member before the call keeps such a nested prompt from running the
            // rescue a second time.
            if (rescue)
                std::exchange(rescue, nullptr)();
            return answer;
        }
    } prompter;
    // Follows the usual layout of a trash folder at the top of a volume: ".Trash-" with a user
    // number, and "files" inside it.
    const QString trash = folder.filePath(QStringLiteral(".Trash-0/files"));
    const QString rescued = folder.filePath(QStringLiteral("Rescued.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(trash));
    const QString inTrash = QDir(trash).filePath(QStringLiteral("Accounts.tlaccounts"));
    // As the user does while the alert is up: drags it out, and the alert's own loop sees the move.
    prompter.rescue = [&] {
        // A failed ASSERT inside the lambda leaves only the lambda. The test itself goes on, and
        // the check of the document's URL further down then fails.
        ASSERT_TRUE(QDir().rename(inTrash, rescued));
        TestSpinEventLoop(5000, [&] { return document->fileURL().toLocalFile() == rescued; });
    };
    ASSERT_TRUE(QDir().rename(packagePath(), inTrash));
    TestSpinEventLoop(5000, [&] { return !prompter.asked.isEmpty(); });
    // Leaves time for a second alert, which the count of one question below would reveal.
    TestSpinEventLoop(300);

    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().statement,
              QStringLiteral("The document \"%1\" is now in the Trash.").arg(document->displayName()));
    EXPECT_EQ(prompter.asked.first().buttonTitles,
              QStringList({QStringLiteral("OK"), QStringLiteral("Move Document...")}));
    EXPECT_EQ(document->fileURL().toLocalFile(), rescued);
    EXPECT_EQ(window().closes, 0);
}

TEST_F(OutsideChanges, OwnSavesStartNoMerge)
{
    ASSERT_EQ(QVsqlite3_exec(document->database(), "UPDATE general SET documentID='edited here'"), SQLITE_OK);
    // The comparison below reads the database files byte by byte, so the connection is closed
    // before the save.
    ASSERT_TRUE(document->closeDatabase());
    saveInBackgroundAndWait(*document);
    ASSERT_EQ(readTestFile(packageDatabasePath()), readTestFile(document->workingDatabasePath()));
    // Gives late notices of the save's own write time to arrive. Checking at once would pass even
    // if they started a merge afterwards.
    TestSpinEventLoop(800);
    EXPECT_EQ(outsideMerges(), 0);

    // The background save above may already have counted, so only the difference matters. save()
    // accounts for one more; a merge being prepared would write the preferences again and make it
    // two.
    const int preferenceSavesBefore = window().preferenceSaves;
    ASSERT_EQ(QVsqlite3_exec(document->database(), "UPDATE general SET documentID='edited again'"),
              SQLITE_OK);
    ASSERT_TRUE(document->save());
    TestSpinEventLoop(800);
    // Whether or not the save coordinated its write, the package now agrees with the working
    // database: nothing to merge.
    EXPECT_EQ(window().preferenceSaves, preferenceSavesBefore + 1);
}

TEST_F(OutsideChanges, APackageBeingDeletedStartsNoMerge)
{
    bool answered = false;
    document->accommodatePresentedItemDeletionWithCompletionHandler([&](const QVError &error) {
        answered = true;
        EXPECT_TRUE(error.isNull());
    });
    // No event loop has run since the call, so this also requires the handler to be called before
    // the method returns.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(document->isDeleting());
    EXPECT_EQ(document->preDeletionDocumentName(), QStringLiteral("Accounts.tlaccounts"));

    saveFromAnotherInstallation();
    // Waits the full second, since there is no event to wait for when nothing is meant to happen.
    TestSpinEventLoop(1000);
    EXPECT_EQ(outsideMerges(), 0);
    EXPECT_EQ(window().preferenceSaves, 0);
}

TEST_F(OutsideChanges, ThePackagesRemovalIsNoted)
{
    // Removes the files directly instead of announcing the deletion through the handler, as the
    // test above does. The document has to reach the same state from the file system's notice
    // alone.
    ASSERT_TRUE(QDir(packagePath()).removeRecursively());
    TestSpinEventLoop(5000, [&] { return document->isDeleting(); });
    EXPECT_TRUE(document->isDeleting());
    EXPECT_EQ(document->preDeletionDocumentName(), QStringLiteral("Accounts.tlaccounts"));
    EXPECT_EQ(outsideMerges(), 0);
}

TEST_F(OutsideChanges, AMovedPackageKeepsTheDocumentOpenAtItsNewPlace)
{
    // The moves follow on from each other: first from the folder into Elsewhere, then from there
    // into the trash folder. The start of each is read from the document, so the second works only
    // if the first was followed.
    for (const QString &place : {QStringLiteral("Elsewhere"), QStringLiteral(".Trash-0/files")}) {
        SCOPED_TRACE(place.toStdString());
        ASSERT_TRUE(QDir(folder.path()).mkpath(place));
        const QString moved = QDir(folder.filePath(place)).filePath(QStringLiteral("Accounts.tlaccounts"));
        const QString from = document->fileURL().toLocalFile();
        ASSERT_TRUE(QDir().rename(from, moved));
        TestSpinEventLoop(5000, [&] { return document->fileURL().toLocalFile() != from; });
        // Canonical paths are compared because the same place may be spelled differently, for
        // example through a symbolic link.
        EXPECT_EQ(QFileInfo(document->fileURL().toLocalFile()).canonicalFilePath(),
                  QFileInfo(moved).canonicalFilePath());
        EXPECT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpen);
        EXPECT_EQ(window().closes, 0);
    }
    // The presenter goes on with the package at its new place.
    TestSpinEventLoop(300);
    // Drops whatever the moves logged, so that the count below covers only the change made next.
    log.clear();
    // Writes into the database in place, whereas saveFromAnotherInstallation replaces the file.
    // The path comes from the document, so the change lands in the package at its new place.
    ASSERT_TRUE(
        execute(QDir(document->fileURL().toLocalFile()).filePath(QStringLiteral("Accounts.db")),
                "INSERT INTO modifications (clientID,modifiedDate) VALUES ('another installation',1)"));
    settle();
    EXPECT_EQ(outsideMerges(), 1);
}

TEST_F(OutsideChanges, TheNewerVersionQuestionComesOnceAndSaveAsNeverWritesOverItsOwnPackage)
{
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder.path(), link));
    const QString existing = folder.filePath(QStringLiteral("Existing.tlaccounts"));
    // The answers are button positions: 0 is Close and 1 is Save As. panels is the number of save
    // panels expected, and an empty savedAt means that no copy may come about.
    struct Case
    {
        const char *name;
        QList<qint64> answers;
        QStringList panelAnswers;
        int panels;
        QString savedAt;
    };
    // In the fourth case the link points at the folder, so link/Accounts.tlaccounts is the
    // document's own package under another spelling. That answer must be turned down and a second
    // panel shown, whose answer, Copy.tlaccounts, is then used: two panels, one copy. A comparison
    // of plain path strings would miss this.
    const QList<Case> cases = {
        {"Close", {0}, {}, 0, {}},
        {"Save As, cancelled", {1}, {QString()}, 1, {}},
        {"Save As on its own package, then cancelled", {1}, {packagePath(), QString()}, 2, {}},
        {"Save As on its own package through a link, then elsewhere",
         {1},
         {link + QStringLiteral("/Accounts.tlaccounts"), folder.filePath(QStringLiteral("Copy.tlaccounts"))},
         2,
         folder.filePath(QStringLiteral("Copy.tlaccounts"))},
        {"Save As over another package", {1}, {existing}, 1, existing},
    };
    // 29 is one above the helper's default of 28, and this is what brings up the question in place
    // of a merge.
    saveFromAnotherInstallation(29);
    const QByteArray packageBefore = readTestFile(packageDatabasePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the other package back to a known state for each case. The extra file "left over"
        // shows whether Save As replaces that package as a whole: if it only wrote the database
        // into it, the listing of the saved package would still contain the file.
        ASSERT_TRUE(QDir().mkpath(existing));
        ASSERT_TRUE(writeTestFile(QDir(existing).filePath(QStringLiteral("Accounts.db")), "old"));
        ASSERT_TRUE(writeTestFile(QDir(existing).filePath(QStringLiteral("left over")), "old"));
        document = std::make_unique<TLMAccountsDocument>();
        document->setFileURL(QUrl::fromLocalFile(packagePath()));
        document->makeWindowControllers();
        ASSERT_NE(document->database(), nullptr);
        SavePanelPrompter prompter;
        prompter.answers = c.answers;
        prompter.panelAnswers = c.panelAnswers;

        // Called directly and twice in a row. The second call must not ask again, so exactly one
        // question is expected below.
        document->_syncInBackground();
        document->_syncInBackground();

        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Close", "Save As..."}));
        EXPECT_EQ(prompter.asked[0].escapeButton, 0);
        EXPECT_EQ(prompter.asked[0].returnButton, 1);
        EXPECT_TRUE(prompter.asked[0].statement.startsWith(
            QStringLiteral("A version of the document \"%1\" waiting to sync").arg(document->displayName())));
        EXPECT_EQ(prompter.panels.size(), c.panels);
        for (const QVSavePanel &panel : prompter.panels) {
            EXPECT_EQ(panel.title, QStringLiteral("Save As..."));
            EXPECT_EQ(panel.nameFieldStringValue, QStringLiteral("Accounts.tlaccounts"));
        }
        EXPECT_TRUE(document->isClosingAbnormally());
        EXPECT_EQ(window().closes, 1);
        // No merge was prepared: the question comes before the point at which the preferences are
        // written.
        EXPECT_EQ(window().preferenceSaves, 0);
        EXPECT_EQ(readTestFile(packageDatabasePath()), packageBefore);
        EXPECT_EQ(QDir(packagePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Accounts.db")});
        if (!c.savedAt.isEmpty()) {
            // Closed before the copy and the working database are compared byte by byte.
            ASSERT_TRUE(document->closeDatabase());
            EXPECT_EQ(readTestFile(QDir(c.savedAt).filePath(QStringLiteral("Accounts.db"))),
                      readTestFile(document->workingDatabasePath()));
            EXPECT_EQ(QDir(c.savedAt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("Accounts.db")});
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Copy.tlaccounts"))));
            EXPECT_EQ(readTestFile(QDir(existing).filePath(QStringLiteral("Accounts.db"))), "old");
        }
        // Nothing half made is left beside the packages.
        EXPECT_TRUE(QDir(folder.path())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .filter(QRegularExpression(QStringLiteral("^\\.")))
                        .isEmpty());
        // The next case without a save expects Copy.tlaccounts to be absent, so a copy made here
        // must not stay behind.
        QDir(folder.filePath(QStringLiteral("Copy.tlaccounts"))).removeRecursively();
    }
}

TEST_F(OutsideChanges, TheReloadKeepsTheSessionsCreatorAndReadsTheLists)
{
    ASSERT_TRUE(document->initIdeeGenerator());
    ASSERT_TRUE(document->loadAccountsData());
    // A creator is known to the generator by its position in the list. Since that position changes
    // below, the creator's value is kept too, as a copy that does not depend on the list being
    // read again.
    const int32_t index = document->ideeGenerator().creator();
    const QVUIIDCreatorsController::Creator creator = document->creatorsController().creators().at(index);
    // A merge renumbers the creators: another's comes first now. It also brought an account.
    ASSERT_EQ(QVsqlite3_exec(document->database(),
                             "UPDATE creators SET number=number+1;"
                             "INSERT INTO creators (creator,number) VALUES (randomblob(16),0);"
                             "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
                             "('From elsewhere',0,10001,28,'USD',0)"),
              SQLITE_OK);
    document->setAutosaveInterval(30);

    // Busy: the window controller runs it again once the document is free.
    document->preventCanSaveOrSync();
    EXPECT_FALSE(document->reopenInPlaceAfterMerge());
    TestSpinEventLoop(300);
    // The test called the document directly, so any count here comes from the document asking its
    // window to try again.
    EXPECT_GE(window().reopens, 1);
    EXPECT_FALSE(window().reopened);
    EXPECT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpen);
    // The account is already in the database, so an empty list shows that the refused reload did
    // not read anything in halfway.
    EXPECT_TRUE(document->accounts().isEmpty());
    document->allowCanSaveOrSync();
    // The test does not ask for the reload again; it has to follow from the document becoming
    // free.
    TestSpinEventLoop(5000, [&] { return window().reopened; });

    ASSERT_TRUE(window().reopened);
    EXPECT_EQ(document->ideeGenerator().creator(), index + 1);
    EXPECT_EQ(document->creatorsController().creators().at(index + 1), creator);
    ASSERT_EQ(document->accounts().size(), 1);
    EXPECT_EQ(document->accounts().first()->name(), QStringLiteral("From elsewhere"));
    EXPECT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpen);
    EXPECT_TRUE(document->saveTimerTimer().isActive());
    // The interval was set to 30 seconds and the timer counts in milliseconds. The reload must
    // leave it running with the same value.
    EXPECT_EQ(document->saveTimerTimer().interval(), 30000);
    EXPECT_GT(document->workingDatabaseModifiedDateBeforeUserInteraction(), 0);
}

TEST(DocumentIdentityRead, ReadsOnlyIdentifiersOfEightCharactersOrMore)
{
    struct Case
    {
        const char *name;
        const char *sql;
        QString expected;
    };
    // Seven and eight characters test both sides of the limit. In Qt a null string equals an empty
    // one, so the cases expecting QString() accept either.
    const QList<Case> cases = {
        {"seven characters", "UPDATE general SET documentID='1234567'", QString()},
        {"eight characters", "UPDATE general SET documentID='12345678'", QStringLiteral("12345678")},
        {"none", "UPDATE general SET documentID=NULL", QString()},
        {"no general row", "DELETE FROM general", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase file(TestDatabase::TemplateLayout{}, c.sql);
        // The identity is read by path, so the test's own connection is closed first.
        file.close();
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        // Errors left from setting up the database would otherwise be blamed on the read. A
        // missing or short identifier is an ordinary result and must not record an error.
        errors.removeAllErrors();
        EXPECT_EQ(TLMAccountsDocument::_loadDocumentIDFromDatabaseAtPath(file.path()), c.expected);
        EXPECT_FALSE(errors.hasActualErrors());
    }
}

} // namespace
