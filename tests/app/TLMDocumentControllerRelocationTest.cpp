// A document on a volume this system does not keep safe: the advice before it opens, the move to a
// folder the user chooses (name clashes, folders without permission, a move that fails), and the
// new document's place; a document in a backup of the whole disk. The volumes are a mount table
// the test chooses; the user's answers are scripted.

#include "app/TLMDocumentController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestMountTable.h"
#include "support/TestPrompter.h"
#include "widgets/errors/QVErrorListText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace {

// Opens, moves and creates documents on volumes described by a mount table, with the user's
// answers and folder choices supplied as lists. The fixture places a document on the FAT disk and
// installs the volume advice; tests then go through the whole opening path or call the move
// directly. Hooks on renames and access checks produce failures on demand, and the tests compare
// what lies on disk with what was asked and reported. Hooks, stored defaults and the thread's
// errors are shared beyond one test, so they are cleared around each use.
const QString localAdviceKey = QStringLiteral("recommendedAppleFilesystems");
constexpr qint64 moveDocument = 0, openAnyway = 1;
// An answer is the position of a button in the question's list of titles: Replace, Keep Both
// Files, Cancel. Changing the order of the buttons means changing these numbers.
constexpr qint64 replaceItem = 0, keepBoth = 1, cancelClash = 2;

// Asks the file system afresh at each call, so the result follows moves made in between.
bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// The controller with the program's volume hooks, a chooser that answers the panels in turn (empty
// once the script has run out: cancelled) and the volumes of the mount table.
class Relocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is stored outside the fixture, so one left by an earlier test could change
        // when the advice appears.
        QVUserDefaults::removeObject(localAdviceKey);
        controller.installVolumeAdvice();
        controller.setFilePanelChooser([this](const TLMFilePanelRequest &request) {
            panels << request;
            // Asked while the panel is up, because the answer for the folder holding the document
            // differs once no move is going on.
            holderEnabledWhileMoving = controller.movePanelShouldEnableURL(QUrl::fromLocalFile(mounts.fat()));
            return folders.isEmpty() ? QString() : folders.takeFirst();
        });
        document = mounts.path(QStringLiteral("FATDISK"), QStringLiteral("Accounts.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(document));
        // The checks on the thread's collected errors must see only what the test itself causes,
        // not anything from making the document.
        QVErrorController::errorControllerForCurrentThread().removeAllErrors();
    }
    void TearDown() override
    {
        QVUserDefaults::removeObject(localAdviceKey);
        // The advice is set on the document class, not on one controller, so it would otherwise
        // stay in force after this controller is gone.
        TLMAccountsDocument::setVolumeAdvice(nullptr);
        QVErrorController::errorControllerForCurrentThread().removeAllErrors();
    }

    // An item already at `path`, told apart by its marker file.
    static void makeExistingItem(const QString &path)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QDir().mkpath(path));
        writeTestFile(QDir(path).filePath(QStringLiteral("marker")), "already here");
    }

    // Declared before the controller and so destroyed after it, which keeps the volumes in place
    // for as long as the controller exists.
    TestMountTable mounts;
    TLMDocumentController controller;
    TestPrompter prompter;
    QList<TLMFilePanelRequest> panels;
    QStringList folders;
    // Starts as true so that a false value can only have come from the chooser, which proves that
    // the panel was really asked.
    bool holderEnabledWhileMoving = true;
    QString document;
};

// Reduces the recorded questions to their main texts, in the order asked, so that repeats can be
// counted and the order compared.
QStringList statements(const TestPrompter &prompter)
{
    QStringList all;
    for (const QVPrompt &prompt : prompter.asked)
        all << prompt.statement;
    return all;
}

const QString openingAdvice =
    QStringLiteral("We strongly recommend moving \"Accounts\" to a different location.");

TEST_F(Relocation, OpeningFromAFATDiskMovesTheDocumentOrOpensItInPlace)
{
    // The advice and panel fields are the numbers of times each is expected to appear, so a
    // question asked once too often fails the case too.
    struct OpenCase
    {
        const char *name;
        QList<qint64> answers;
        QStringList folders;
        bool moved;
        qsizetype advice;
        qsizetype panels;
    };
    // In the second case the folder list is empty: the panel returns an empty path, the advice
    // comes up again, and the second answer opens the document in place. That makes two advices
    // and one panel.
    const OpenCase cases[] = {
        {"MoveDocumentToANativeFolder", {moveDocument}, {QStringLiteral("native")}, true, 1, 1},
        {"CancellingThePanelAsksAgain", {moveDocument, openAnyway}, {}, false, 2, 1},
        {"OpenAnyway", {openAnyway}, {}, false, 1, 0},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        QVUserDefaults::removeObject(localAdviceKey);
        prompter.asked.clear();
        prompter.answers = c.answers;
        panels.clear();
        folders.clear();
        for (const QString &folder : c.folders)
            folders << (folder == QStringLiteral("native") ? mounts.native() : folder);
        const QString moved = QDir(mounts.native()).filePath(QStringLiteral("Accounts.tlaccounts"));

        TLMAccountsDocument *opened =
            controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(document), false);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->fileURL(), QUrl::fromLocalFile(c.moved ? moved : document));
        EXPECT_EQ(exists(document), !c.moved) << "the old place is empty after a move";
        EXPECT_EQ(exists(QDir(moved).filePath(QStringLiteral("Accounts.db"))), c.moved);
        EXPECT_EQ(statements(prompter).count(openingAdvice), c.advice);
        // The size has to be right before the first request is looked at below, so a mismatch ends
        // the test here.
        ASSERT_EQ(panels.size(), c.panels);
        if (c.panels) {
            EXPECT_EQ(panels[0].kind, TLMFilePanelRequest::Kind::folder);
            EXPECT_EQ(panels[0].title, "Move Document");
            EXPECT_EQ(panels[0].prompt, "Move");
            EXPECT_FALSE(holderEnabledWhileMoving) << "the folder that holds the document";
        }
        // Holds after a move, a cancelled panel and a plain open alike: no document may stay
        // marked as being moved.
        EXPECT_TRUE(controller.movingDocumentURL().isEmpty());

        // The next case starts from the FAT disk again.
        controller.closeDocument(opened);
        // Done after the document is closed, so the files are not moved from under an open one.
        if (c.moved)
            ASSERT_TRUE(QDir().rename(moved, document));
    }
}

TEST_F(Relocation, AMoveSetsAnItemOfTheSameNameAsideOrGoesBackToThePanel)
{
    struct MoveCase
    {
        const char *name;
        QList<qint64> answers;
        int panelAnswers; // folders chosen before the script runs out
        bool copyFails;
        bool moved;
        bool setAsideKept; // the existing item under "Accounts 1.tlaccounts"
        const char *error;
    };
    // With CopyFails the existing item is renamed to "Accounts 1", the rename onto the destination
    // then fails with EIO, and the item stays under its new name while the document keeps its old
    // place. With a cancelled clash the item is never renamed; the second panel returns an empty
    // path, which ends the move without an error.
    const MoveCase cases[] = {
        {"KeepBothFiles", {keepBoth}, 1, false, true, true, nullptr},
        {"Replace", {replaceItem}, 1, false, true, false, nullptr},
        {"CopyFails", {replaceItem}, 1, true, false, true, "unableToCopyFile"},
        {"CancelBringsThePanelBack", {cancelClash}, 2, false, false, false, nullptr},
    };
    const QString destination = QDir(mounts.native()).filePath(QStringLiteral("Accounts.tlaccounts"));
    const QString setAside = QDir(mounts.native()).filePath(QStringLiteral("Accounts 1.tlaccounts"));
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case may leave an item under either name, so both are cleared before the existing
        // item is made anew.
        QDir(destination).removeRecursively();
        QDir(setAside).removeRecursively();
        makeExistingItem(destination);
        prompter.asked.clear();
        prompter.answers = c.answers;
        panels.clear();
        folders = {mounts.native()};
        if (c.panelAnswers > 1)
            folders << QString();
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        errors.removeAllErrors();
        // The old item is still there, under its new name, when the document arrives.
        bool setAsideWhenArriving = false;
        // The hook answers before a step is carried out: 0 lets it go on, an errno value makes it
        // fail. Steps other than a rename onto the destination pass untouched.
        FileStepRecorder steps([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            if (step != QVFileManagerPrivate::FileStep::Rename || path != destination)
                return 0;
            setAsideWhenArriving = exists(QDir(setAside).filePath(QStringLiteral("marker")));
            return c.copyFails ? EIO : 0;
        });

        QVError error;
        // The move is called directly, without the opening advice, so the first scripted answer
        // goes to the name clash.
        const QUrl moved =
            controller.moveDocumentToAppleNativeFilesystem(QUrl::fromLocalFile(document), &error);
        // A cancelled move and a failed one both return an empty URL; the error alone tells them
        // apart, which the next check covers.
        EXPECT_EQ(moved, c.moved ? QUrl::fromLocalFile(destination) : QUrl());
        EXPECT_EQ(error.isNull(), c.error == nullptr);
        EXPECT_EQ(panels.size(), c.panelAnswers);
        EXPECT_EQ(exists(QDir(document).filePath(QStringLiteral("Accounts.db"))), !c.moved);
        EXPECT_EQ(exists(QDir(destination).filePath(QStringLiteral("Accounts.db"))), c.moved);
        EXPECT_EQ(exists(QDir(setAside).filePath(QStringLiteral("marker"))), c.setAsideKept);
        // A cancelled clash never gets as far as the rename, so the flag says nothing in that
        // case.
        if (c.answers.first() != cancelClash)
            EXPECT_TRUE(setAsideWhenArriving);
        // A failure shows up twice, in the error handed back and among the thread's collected
        // errors.
        EXPECT_EQ(errors.containsErrorNamed(QStringLiteral("unableToCopyFile")), c.error != nullptr);
        ASSERT_FALSE(prompter.asked.isEmpty());
        EXPECT_EQ(prompter.asked[0].statement,
                  "An item named \"Accounts\" already exists in this location.  Do you want to replace it "
                  "with this document?");
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Replace", "Keep Both Files", "Cancel"}));
        // After a failed or cancelled move the document is still in its old place, so only a
        // completed one is undone.
        if (c.moved)
            ASSERT_TRUE(QDir().rename(destination, document));
    }
}

TEST_F(Relocation, TheMovePanelRefusesTheDocumentsOwnFolderAndFoldersWithoutPermission)
{
    const QString locked = mounts.path(QStringLiteral("Home"), QStringLiteral("Locked"));
    const QString open = mounts.path(QStringLiteral("Home"), QStringLiteral("Open"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QDir().mkpath(open));
    // Refuses write access to the one folder by simulation. Real permission bits would not stop a
    // test run as root.
    QVFileManagerPrivate::setAccessHook(
        [&](const QString &path, int mode) { return path == locked && (mode & W_OK) ? EACCES : 0; });
    // The chooser gives these in turn: the document's own folder, the locked folder twice, then
    // one that works. The own folder is refused without a question, so four panels come with only
    // two permission messages.
    folders = {mounts.fat(), locked, locked, open};

    QVError error;
    const QUrl moved = controller.moveDocumentToAppleNativeFilesystem(QUrl::fromLocalFile(document), &error);
    // The lambda refers to a local of this test, so the hook is taken away as soon as the move is
    // over.
    QVFileManagerPrivate::setAccessHook({});

    EXPECT_EQ(moved, QUrl::fromLocalFile(open + QStringLiteral("/Accounts.tlaccounts")));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(panels.size(), 4) << "the own folder refused, the locked folder twice";
    const QString permission = QStringLiteral(
        "\"Accounts\" couldn\u2019t be moved because you don\u2019t have permission to access \"Locked\".");
    EXPECT_EQ(statements(prompter), QStringList({permission, permission}));
    EXPECT_EQ(prompter.asked[0].message,
              "To view or change permissions, select \"Locked\" in your file manager, open its Properties "
              "and look at its Permissions.");
    EXPECT_TRUE(controller.movePanelShouldEnableURL(QUrl::fromLocalFile(mounts.fat())))
        << "nothing is being moved any more";
}

TEST_F(Relocation, AFailedMoveIsShownUnderMovingTheDocumentAndNothingOpens)
{
    const QString destination = QDir(mounts.native()).filePath(QStringLiteral("Accounts.tlaccounts"));
    prompter.answers = {moveDocument};
    folders = {mounts.native()};
    QString shown;
    // The text is copied out here because the handler empties the collection, leaving nothing to
    // read after the call.
    QVErrorController::setDisplayHandler([&](QVErrorController &errors, QObject *) {
        shown += QVErrorListText::errorsAsDocument(errors.errors())->toPlainText();
        errors.removeAllErrors();
    });
    // The failure strikes at the last step, where the document would take its new name, so nothing
    // may appear at the destination.
    FileStepRecorder steps(refuseRenamesOnto(destination));

    EXPECT_EQ(controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(document), false), nullptr);
    QVErrorController::setDisplayHandler({});
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(exists(QDir(document).filePath(QStringLiteral("Accounts.db"))));
    EXPECT_FALSE(exists(destination));
    const qsizetype scope = shown.indexOf(QStringLiteral("While moving the document:"));
    ASSERT_GE(scope, 0) << shown.toStdString();
    // The title is looked up by error name, so that a change in its wording does not break this
    // test.
    const QString copyTitle = QVErrorController::errorControllerForCurrentThread()
                                  .errorNamed(QStringLiteral("unableToCopyFile"))
                                  ->value(QStringLiteral("title"))
                                  .toString();
    // The search begins at the heading, and a title not found gives -1, so this passes only when
    // the title stands after the heading.
    EXPECT_GT(shown.indexOf(copyTitle, scope), scope) << shown.toStdString();
}

TEST_F(Relocation, ADocumentInABackupOfTheDiskIsExplainedNotOpened)
{
    QTemporaryDir disk;
    const QString backup = disk.filePath(QStringLiteral("Backups.backupdb/Mac/Latest/Accounts.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(backup).path()));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(backup));
    // Set after the package is made, since creating it needs write access. With the whole disk
    // read-only, the document has two reasons not to open, and only the backup is to be explained.
    QVFileManagerPrivate::setAccessHook([&](const QString &path, int mode) {
        return path.startsWith(disk.path()) && (mode & W_OK) ? EACCES : 0;
    });
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(backup), false), nullptr);
    QVFileManagerPrivate::setAccessHook({});
    EXPECT_TRUE(controller.documents().isEmpty());
    ASSERT_EQ(prompter.asked.size(), 1) << "no permission alert after it";
    EXPECT_EQ(prompter.asked[0].statement,
              "The document \"Accounts\" can't be opened because it's in a Time Machine backup.");
    EXPECT_EQ(prompter.asked[0].message,
              "Enter Time Machine and restore the document, then open the restored document.");
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{"Close"});
}

TEST_F(Relocation, ANewDocumentOnAFATDiskNeedsTheUserToGoOn)
{
    // The first path lies on the FAT disk and draws the advice; after Go Back the second, under
    // Home, is accepted without a question. Both lack the extension, which the resulting document
    // has.
    folders = {mounts.path(QStringLiteral("FATDISK"), QStringLiteral("Household")),
               mounts.path(QStringLiteral("Home"), QStringLiteral("Household"))};
    prompter.answers = {0}; // "Go Back"
    TLMAccountsDocument *made =
        controller.makeUntitledDocumentOfType(TLMDocumentController::accountsDocumentType);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->fileURL(), QUrl::fromLocalFile(mounts.path(QStringLiteral("Home"),
                                                               QStringLiteral("Household.tlaccounts"))));
    EXPECT_EQ(panels.size(), 2) << "the panel asks again after Go Back";
    EXPECT_EQ(statements(prompter), QStringList{"We strongly recommend selecting a different location."});
    // Showing the advice leaves a 1 stored under its key, which would reach later tests if the
    // fixture did not remove it.
    EXPECT_EQ(QVUserDefaults::integerForKey(localAdviceKey), 1);
}

} // namespace
