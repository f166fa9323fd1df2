// File > Backup... on an open document's window, driven through the real panel: the document's own
// name and places inside it are refused, another place gets a package that opens with the same
// accounts, a repeat replaces it, Cancel says nothing, and a copy that fails leaves an earlier
// backup as it was. Also which File items are on while the document loads or a sheet is up.

#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVPrintInfo.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFileSteps.h"
#include "support/TestLaunchedProgram.h"
#include "support/TestModalSteps.h"
#include "support/TestMountTable.h"
#include "support/TestPrompter.h"
#include "sync/QVServer.h"
#include "sync/TLMSyncServer.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Names of what lies directly in a folder, sorted so that lists can be compared. Hidden items
// count too, because a temporary copy left beside a backup would have a name that starts with a
// dot.
QStringList backupItemsIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file of a tree with its bytes, by relative path.
QMap<QString, QByteArray> contentsOf(const QString &tree)
{
    // The iterator promises no order, but the map sorts by path, so two readings of one tree
    // compare equal whenever names and bytes do. Folders are not entries of their own, so an empty
    // one goes unnoticed.
    QMap<QString, QByteArray> contents;
    QDirIterator files(tree, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. A
        // file that cannot be opened fails the test and is entered with no bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        contents.insert(QDir(tree).relativeFilePath(path), file.readAll());
    }
    return contents;
}

// Starts the program without a document, then opens a package holding the accounts Checking and
// Savings through the shared document controller. The tests work the real menus and dialogs;
// because a modal dialog blocks the call that opens it, the user's actions are handed over
// beforehand as steps that run while it is up.
class TLMAccountsDocumentBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the helper would only leave the helper; the wrapper makes it end
        // SetUp as well, and with it the test.
        ASSERT_NO_FATAL_FAILURE(TestLaunchWithoutDocument(controller));
        // `displays` counts the calls and `shown` the error names, so a display without any entry
        // would still be noticed by the tests that expect silence.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &entry : errors.actualErrors())
                shown << entry->name();
            ++displays;
            errors.removeAllErrors();
        });
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Other")));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(household));
        // The accounts go into the package's database before the document is opened, so it reads
        // them like any others.
        execOnFile(QDir(household).filePath(QStringLiteral("Accounts.db")),
                   "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
                   "('Checking',0,10001,28,'USD',0),('Savings',0,10002,28,'USD',0);");
        document = documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(household), true);
        ASSERT_NE(document, nullptr);
        // Opening ends only after the event loop has run. Until then Backup... and nearly all
        // other File items are off, so a test that began earlier could not choose them.
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    }
    void TearDown() override
    {
        // Asked first, while the display handler is still in place, so that errors on the way out
        // end in `shown`.
        EXPECT_TRUE(controller.applicationShouldTerminate());
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    }

    static TLMDocumentController &documents() { return TLMDocumentController::sharedDocumentController(); }
    TLMAccountsDocumentController *window() const
    {
        // Needs the document that SetUp opened. The cast gives null if the document has no window
        // controller or one of another type.
        return dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }
    QAction *fileItem(const QString &title) const
    {
        // Matches the whole title, dots included, so renaming a menu item means changing the tests
        // that ask for it. Null when no item has the title.
        for (QAction *item : controller.mainMenu().file_Menu()->actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }
    // The File menu as the user opens it: which items are on, by title.
    QStringList enabledFileItems() const
    {
        // Qt sends this signal just before a menu opens. Sending it by hand lets the items be set
        // for the present state without showing the menu; otherwise the test would read the state
        // of the last time.
        Q_EMIT controller.mainMenu().file_Menu()->aboutToShow();
        QStringList enabled;
        // A separator is an action too, enabled and without text, and would otherwise put an empty
        // title into the list.
        for (QAction *item : controller.mainMenu().file_Menu()->actions())
            if (!item->isSeparator() && item->isEnabled())
                enabled << item->text();
        return enabled;
    }
    QStringList enabledNewItems() const
    {
        Q_EMIT controller.mainMenu().file_New_Menu()->aboutToShow();
        QStringList enabled;
        for (QAction *item : controller.mainMenu().file_New_Menu()->actions())
            if (item->isEnabled())
                enabled << item->text();
        return enabled;
    }

    // Types the path into the backup panel's name field and presses Return.
    std::function<bool()> typeIntoPanel(const QString &path)
    {
        // Gives a step that answers false as long as the panel is not ready for typing and true
        // once the path has been entered. The path is captured by value because the step runs
        // later, inside the panel's own event loop.
        return [this, path] {
            QFileDialog *panel = window()->backupSavePanel();
            // An alert or the question about replacing can lie over the panel. The panel is then
            // visible but not the active modal widget, and the step has to wait until it is again.
            if (!panel || !panel->isVisible() || QApplication::activeModalWidget() != panel)
                return false;
            // This is the object name of the name field in Qt's own file dialog. A native dialog
            // has no such child, and the step would never be done.
            auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!field)
                return false;
            // A user types only once the panel is active and the field has focus; typed into a
            // field without focus, the dialog keeps partial paths it matched as its selection.
            panel->activateWindow();
            field->setFocus();
            if (!panel->isActiveWindow() || !field->hasFocus())
                return false;
            // The panel may already hold a name, and typed keys are added to what is there. The
            // paths typed are absolute, so the folder the panel shows does not matter.
            field->clear();
            QTest::keyClicks(field, path);
            QTest::keyClick(field, Qt::Key_Return);
            return true;
        };
    }
    // Sends one key to the panel itself rather than to its name field; Escape there rejects the
    // dialog. Nothing is typed, so the step does not wait for focus. The window controller is held
    // as a plain pointer and must live until the step has run.
    static std::function<bool()> pressInPanel(TLMAccountsDocumentController *window, Qt::Key key)
    {
        return [window, key] {
            QFileDialog *panel = window->backupSavePanel();
            if (!panel || QApplication::activeModalWidget() != panel)
                return false;
            QTest::keyClick(panel, key);
            return true;
        };
    }
    // Answers the panel's question whether to replace what has the name.
    static std::function<bool()> replace()
    {
        // The question is a message box over the panel and appears only when the chosen name
        // exists, so this step belongs right after the one that typed such a name.
        return [] {
            auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!question)
                return false;
            // Looked up by object name, so the wording on the button is free to change.
            question->findChild<QPushButton *>(QStringLiteral("replaceButton"))->click();
            return true;
        };
    }
    // Backup... chosen from the File menu while the steps run in its panel.
    void backUp(QList<std::function<bool()>> steps)
    {
        // Must exist before the item is triggered: `trigger` returns only when the panel has
        // closed, and the steps have to run in between.
        TestModalSteps user(std::move(steps));
        Q_EMIT controller.mainMenu().file_Menu()->aboutToShow();
        QAction *item = fileItem(QStringLiteral("Backup..."));
        // A failed ASSERT leaves this function but not the test that called it, which then goes on
        // to its own checks.
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        // A step still waiting here means that the panel closed sooner than the test planned, or
        // never reached the state the step needs.
        EXPECT_TRUE(user.done());
        EXPECT_EQ(window()->backupSavePanel(), nullptr);
    }
    // The names of the accounts of the document at the path, read as the program reads it.
    QStringList accountNamesOfDocumentAt(const QString &path)
    {
        TLMAccountsDocument backup;
        // Set before reading, so that the backup gets a working database of its own in the test's
        // folder, apart from that of the open document.
        backup.setWorkingDatabasePath(folder.filePath(QStringLiteral("backup-working.db")));
        QVDocumentStatus status;
        EXPECT_TRUE(backup.readFromURL(QUrl::fromLocalFile(path), QStringLiteral("Accounts"), &status));
        QStringList names;
        // The names are copied out before the document is closed, and its working file is removed
        // only after that, so the next call starts with none.
        for (const auto &account : backup.accounts())
            names << account->name();
        backup.close();
        QFile::remove(folder.filePath(QStringLiteral("backup-working.db")));
        return names;
    }

    ZARNController controller;
    QTemporaryDir folder;
    // This path and the next are built from `folder`, which must stay declared above them, as
    // members are initialised in the order of declaration.
    const QString household = folder.filePath(QStringLiteral("Household.tlaccounts"));
    // The same file name as the document in another folder: what makes a place forbidden is the
    // whole path, not the name.
    const QString backupPath = folder.filePath(QStringLiteral("Other/Household.tlaccounts"));
    TLMAccountsDocument *document = nullptr;
    TestPrompter prompter;
    QStringList shown;
    int displays = 0;
};

TEST_F(TLMAccountsDocumentBackup, TheOwnDocumentIsRefusedAnotherPlaceGetsACopyAndARepeatReplacesIt)
{
    // The document itself, then a place inside it: each refused with the alert, the panel again;
    // then another folder.
    backUp({typeIntoPanel(household), typeIntoPanel(household + QStringLiteral("/Inner")),
            typeIntoPanel(backupPath)});
    // Two alerts for three paths: the document and the place inside it are refused, the other
    // folder is not. That the third path could be typed at all shows that the panel comes back
    // after each alert.
    ASSERT_EQ(prompter.asked.size(), 2);
    // `as_const` keeps the loop from detaching the shared list, which would copy it.
    for (const QVPrompt &alert : std::as_const(prompter.asked)) {
        EXPECT_EQ(alert.statement, "You can't replace an open document with a backup.");
        EXPECT_EQ(alert.message, "Choose another name for your backup or try saving in a different folder.");
    }
    EXPECT_EQ(backupItemsIn(household), QStringList{"Accounts.db"}) << "nothing went into the document";
    EXPECT_EQ(accountNamesOfDocumentAt(backupPath), QStringList({"Checking", "Savings"}));
    // Hidden items are listed as well, so this also shows that no temporary copy stayed beside the
    // backup.
    EXPECT_EQ(backupItemsIn(folder.filePath("Other")), QStringList{"Household.tlaccounts"});

    // Again onto the same name, after the document changed: the new copy takes its place whole.
    document->accounts().first()->setName(QStringLiteral("Everyday"));
    // `setName` changes the account object; the write puts the new name into the document's
    // database, from where it has to reach the second backup.
    ASSERT_TRUE(document->accounts().first()->writeToSQLite3(document->database()));
    // An extra file in the earlier backup. Were the new copy written into the old package instead
    // of taking its place, this file would remain and the check for Accounts.db alone would fail.
    ASSERT_TRUE(QFile(QDir(backupPath).filePath("stale")).open(QIODevice::WriteOnly));
    backUp({typeIntoPanel(backupPath), replace()});
    EXPECT_EQ(accountNamesOfDocumentAt(backupPath), QStringList({"Everyday", "Savings"}));
    EXPECT_EQ(backupItemsIn(backupPath), QStringList{"Accounts.db"});
    EXPECT_EQ(backupItemsIn(folder.filePath("Other")), QStringList{"Household.tlaccounts"});

    // Escape cancels: nothing is said and nothing changes.
    backUp({pressInPanel(window(), Qt::Key_Escape)});
    EXPECT_EQ(displays, 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    // Still the two alerts from the beginning: neither the replacement nor the cancelled panel
    // added one.
    EXPECT_EQ(prompter.asked.size(), 2);
}

TEST_F(TLMAccountsDocumentBackup, ANameThatDiffersOnlyInLetterCaseIsAnotherPlaceAndGetsTheBackup)
{
    // This relies on a temporary folder whose file system tells upper from lower case. Where it
    // does not, both names would mean the open document itself.
    const QString otherCase = folder.filePath(QStringLiteral("HOUSEHOLD.tlaccounts"));
    backUp({typeIntoPanel(otherCase)});
    // No alert means that the check for the document's own place compares the letters exactly.
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(displays, 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    EXPECT_EQ(accountNamesOfDocumentAt(otherCase), QStringList({"Checking", "Savings"}));
    EXPECT_EQ(backupItemsIn(household), QStringList{"Accounts.db"}) << "the document is not the backup";
}

TEST_F(TLMAccountsDocumentBackup, AFailedCopyLeavesTheEarlierBackupAsItWasAndNoTemporaryCopy)
{
    backUp({typeIntoPanel(backupPath)});
    // Taken before the account is renamed. Bytes of the second backup that got into the package
    // would show as a difference, since that one would hold Everyday instead of Checking.
    const QMap<QString, QByteArray> earlier = contentsOf(backupPath);
    // Without this, two empty maps would compare equal and the test would pass with no backup
    // there at all.
    ASSERT_FALSE(earlier.isEmpty());
    document->accounts().first()->setName(QStringLiteral("Everyday"));
    ASSERT_TRUE(document->accounts().first()->writeToSQLite3(document->database()));

    // A prefix, not a folder: it matches items in Other whose names start with a dot, which is
    // where a copy is made before it takes its final name.
    const QString hiddenCopies = folder.filePath(QStringLiteral("Other/."));
    for (const auto failing :
         {QVFileManagerPrivate::FileStep::Sync, QVFileManagerPrivate::FileStep::Rename}) {
        SCOPED_TRACE(failing == QVFileManagerPrivate::FileStep::Sync ? "sync" : "rename");
        shown.clear();
        // Starts as true, so the false expected below can only come from the call.
        bool result = true;
        {
            FileStepRecorder steps([&](QVFileManagerPrivate::FileStep step, const QString &path) {
                if (step != failing)
                    return 0;
                // The failure is kept to the hidden copies and the backup's own path. File steps
                // elsewhere, such as those on the open document, return 0 and go through.
                return path.startsWith(hiddenCopies) || path == backupPath ? EIO : 0;
            });
            TestModalSteps user({typeIntoPanel(backupPath), replace()});
            // Called directly and not through the menu, because the menu item would not hand back
            // the result.
            result = window()->backupAccountsDocument();
            EXPECT_TRUE(user.done());
        }
        EXPECT_FALSE(result);
        // Exactly one name: a failed copy is reported once, whichever of the two steps broke it.
        // `shown` was emptied at the start of the round.
        EXPECT_EQ(shown, QStringList{"unableToCopyFile"});
        EXPECT_EQ(contentsOf(backupPath), earlier) << "byte for byte";
        EXPECT_EQ(backupItemsIn(folder.filePath("Other")), QStringList{"Household.tlaccounts"});
    }
}

TEST_F(TLMAccountsDocumentBackup, FileItemsAreOffWhileTheDocumentLoadsOrASheetIsUpButOpenRecentAndPageSetup)
{
    // The enabled items in menu order. The comparison is exact, so a new or moved File item that
    // is on for an open document has to be entered here too.
    const QStringList open = {"New",
                              "Open...",
                              "Open Recent",
                              "Close",
                              "Import",
                              "Export",
                              "Move To...",
                              "Rename...",
                              "Backup...",
                              "Page Setup...",
                              "Sync...",
                              "Merge with Document...",
                              "Show in Folder",
                              "Lock Document"};
    EXPECT_EQ(enabledFileItems(), open);
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(enabledNewItems(), (QStringList{"Accounts Document...", "Accounts Document from QIF File...",
                                              "Accounts Document from Quicken Document...",
                                              "Accounts Document from Quicken Essentials Document..."}));

    // A sheet on the window, which takes the keys from it; page setup asks for no key window.
    ZARNWindow sheet;
    window()->beginSheet(&sheet);
    // Makes sure the sheet is really attached; otherwise the short list below would be missing for
    // some other reason.
    ASSERT_TRUE(window()->windowHasAttachedSheet());
    EXPECT_EQ(enabledFileItems(), (QStringList{"Open Recent", "Page Setup..."}));
    EXPECT_EQ(enabledNewItems(), QStringList());
    // Ended before `sheet` leaves its scope, and the full list after it shows that the items come
    // back.
    window()->endSheet(&sheet);
    EXPECT_EQ(enabledFileItems(), open);

    // Still loading: the preferences item waits too.
    document->setOpeningState(TLMAccountsDocument::openingStateOpening);
    EXPECT_EQ(enabledFileItems(), QStringList{"Open Recent"});
    EXPECT_EQ(enabledNewItems(), QStringList());
    QMenu *applicationMenu = controller.mainMenu().tallomirMenu();
    // Found by its tag, so the check does not hang on the item's title.
    QAction *preferences = ZARNMainMenu::itemWithTag(applicationMenu, ZARNMainMenu::preferencesTag);
    Q_EMIT applicationMenu->aboutToShow();
    EXPECT_FALSE(preferences->isEnabled());
    // Set back for the checks that follow and so that TearDown ends the program with an open
    // document.
    document->setOpeningState(TLMAccountsDocument::openingStateOpen);
    Q_EMIT applicationMenu->aboutToShow();
    EXPECT_TRUE(preferences->isEnabled());
    // Show Hidden Accounts only with hidden accounts.
    QMenu *accountsList = controller.mainMenu().view_AccountsList_Menu();
    // Both accounts were inserted with hidden = 0, so there is nothing to show and the item has to
    // be off.
    Q_EMIT accountsList->aboutToShow();
    EXPECT_FALSE(
        ZARNMainMenu::itemWithTag(accountsList, ZARNMainMenu::accountsListHiddenAccountsTag)->isEnabled());
}

TEST_F(TLMAccountsDocumentBackup, APlaceOffALocalNativeFileSystemIsTakenOnlyWhenTheUserGoesOn)
{
    // /proc is no native file system: the advice is asked, and its answer decides.
    QVUserDefaults::removeObject(QStringLiteral("recommendedAppleFilesystems"));
    const QUrl place = QUrl::fromLocalFile(QStringLiteral("/proc/Household.tlaccounts"));
    // Each answer is the index of a button in the order of `buttonTitles` and is used up by one
    // question: 0 is Go Back, so the place is refused, and 1 is Continue, so it is taken.
    prompter.answers = {0, 1};
    EXPECT_FALSE(window()->panelValidateURL(place)) << "Go Back";
    EXPECT_TRUE(window()->panelValidateURL(place)) << "Continue";
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked.first().buttonTitles, QStringList({"Go Back", "Continue"}));
    // A folder of the test's own disk is taken without a word.
    EXPECT_TRUE(window()->panelValidateURL(QUrl::fromLocalFile(backupPath)));
    // Still two: the place on the test's disk raised no third question.
    EXPECT_EQ(prompter.asked.size(), 2);
}

TEST_F(TLMAccountsDocumentBackup, AFolderOnAFATDiskGetsTheSavingAdviceAndGoBackKeepsThePanelOpen)
{
    // Declared for the whole test, since the path typed into the panel comes from it.
    const TestMountTable mounts;
    const QString adviceKey = QStringLiteral("recommendedAppleFilesystems");
    QVUserDefaults::removeObject(adviceKey);
    // Two separate counts are cleared: the test ends by checking that the location advice was
    // counted and the backup volume advice was not.
    QVUserDefaults::removeObject(QStringLiteral("backupVolumeAdviceCount"));
    prompter.answers = {0}; // "Go Back"
    const QString onFAT = mounts.path(QStringLiteral("FATDISK"), QStringLiteral("Household.tlaccounts"));
    bool stillOpen = false;
    // The first step leads to the advice, which is answered with Go Back. The second notes whether
    // the panel is still up, which can only be seen while the panel runs; it returns true either
    // way, so that Escape follows. The result is checked once the panel has closed.
    backUp({typeIntoPanel(onFAT),
            [&] {
                stillOpen = window()->backupSavePanel() && window()->backupSavePanel()->isVisible();
                return true;
            },
            pressInPanel(window(), Qt::Key_Escape)});
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement, "We strongly recommend selecting a different location.");
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Go Back", "Continue"}));
    EXPECT_FALSE(QFileInfo::exists(onFAT));
    EXPECT_EQ(QVUserDefaults::integerForKey(adviceKey), 1);
    // An invalid value means that the key was never set, which a count read as 0 could not tell.
    EXPECT_FALSE(QVUserDefaults::objectForKey(QStringLiteral("backupVolumeAdviceCount")).isValid());
    // Taken away again, so that the count of 1 does not reach the tests that run after this one.
    QVUserDefaults::removeObject(adviceKey);
}

TEST_F(TLMAccountsDocumentBackup, PageSetupKeepsTheChosenOrientationAndShowInFolderOpensThePackagesFolder)
{
    // Handed over before the item is triggered, because the page setup dialog blocks that call.
    // The step answers false until a modal dialog with a "landscape" button is up.
    TestModalSteps user({[] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *landscape = dialog ? dialog->findChild<QRadioButton *>(QStringLiteral("landscape")) : nullptr;
        if (!landscape)
            return false;
        landscape->click();
        dialog->accept();
        return true;
    }});
    Q_EMIT controller.mainMenu().file_Menu()->aboutToShow();
    fileItem(QStringLiteral("Page Setup..."))->trigger();
    EXPECT_TRUE(user.done());
    // Landscape is stored as 1 in the document's print settings, so the choice outlives the
    // dialog.
    EXPECT_EQ(document->printInfo().value(QVPrintInfo::orientationKey).toInt(), 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();

    QStringList revealed;
    // Takes the place of opening a file viewer and only notes the path it is given.
    controller.hooks().revealInFileViewer = [&](const QString &path) { revealed << path; };
    fileItem(QStringLiteral("Show in Folder"))->trigger();
    // The folder that holds the package, not the package itself: for Household.tlaccounts in
    // `folder` the path is that of `folder`.
    EXPECT_EQ(revealed, QStringList{folder.path()});
}

TEST_F(TLMAccountsDocumentBackup, SyncWhoseSaveFailsShowsWhyAndLeavesTheWindowAsItWas)
{
    {
        // Nothing can be written into the package.
        FileStepRecorder steps([this](QVFileManagerPrivate::FileStep, const QString &path) {
            return path.startsWith(household) ? EIO : 0;
        });
        Q_EMIT controller.mainMenu().file_Menu()->aboutToShow();
        QAction *sync = fileItem(QStringLiteral("Sync..."));
        ASSERT_TRUE(sync->isEnabled());
        sync->trigger();
    }
    // From here on the checks show that Sync stopped at the failed save: the document is still
    // open and may be saved or synced, and no server, socket or window was started.
    EXPECT_FALSE(shown.isEmpty()) << "the save's errors";
    EXPECT_TRUE(window()->window()->isVisible());
    EXPECT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpen);
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_FALSE(documents().peerToPeerSyncing());
    EXPECT_TRUE(TLMSyncServer::sharedSyncServer().server().sockets().isEmpty()) << "nothing listens";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no Sync window";
}

} // namespace
