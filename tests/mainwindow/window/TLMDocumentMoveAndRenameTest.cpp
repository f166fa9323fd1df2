// File > Move To... and File > Rename... on an open document's window, driven through the real
// widgets: the program's file dialog attached to the window, and the rename sheet. The package
// moves, the window stays with its title following the package's name, and a failure is told on
// the window while the document stays where it was.

#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/window/TLMRenameDocumentSheet.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFileSteps.h"
#include "support/TestLaunchedProgram.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

QStringList movedItemsIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The user's steps inside a modal run that the test starts: every 20 ms the first step is tried
// until it answers that it was done. After ten seconds the rename sheet still up is cancelled, so
// that a fault fails the test instead of hanging it.
class UserSteps : public QObject
{
public:
    UserSteps(std::function<TLMRenameDocumentSheet *()> sheet, QList<std::function<bool()>> steps)
        : m_sheet(std::move(sheet)), m_steps(std::move(steps))
    {
        schedule();
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    void schedule()
    {
        QTimer::singleShot(20, this, [this] {
            if (m_steps.isEmpty())
                return;
            schedule();
            if (++m_tries > 500) {
                if (TLMRenameDocumentSheet *sheet = m_sheet())
                    sheet->RenameSheet_Cancel();
                return;
            }
            const std::function<bool()> step = m_steps.takeFirst();
            if (!step())
                m_steps.prepend(step);
        });
    }
    std::function<TLMRenameDocumentSheet *()> m_sheet;
    QList<std::function<bool()>> m_steps;
    int m_tries = 0;
};

class TLMDocumentMoveAndRename : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestLaunchWithoutDocument(controller));
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *parentWindow) {
            for (const auto &entry : errors.actualErrors())
                shown << entry->name();
            shownOn << parentWindow;
            errors.removeAllErrors();
        });
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Other")));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(household));
        // With an account, so that no sheet for a first one comes up over the window.
        execOnFile(QDir(household).filePath(QStringLiteral("Accounts.db")),
                   "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
        document = documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(household), true);
        ASSERT_NE(document, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    }
    void TearDown() override
    {
        EXPECT_TRUE(controller.applicationShouldTerminate());
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    }

    static TLMDocumentController &documents() { return TLMDocumentController::sharedDocumentController(); }
    TLMAccountsDocumentController *window() const
    {
        return dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }
    QAction *fileItem(const QString &title) const
    {
        for (QAction *item : controller.mainMenu().file_Menu()->actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }
    // The File menu as the user opens it, then the item chosen.
    void choose(const QString &title)
    {
        Q_EMIT controller.mainMenu().file_Menu()->aboutToShow();
        QAction *item = fileItem(title);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << title.toStdString();
        item->trigger();
    }
    // Types into the rename sheet's field, once it is up, replacing the selected name, and
    // presses `key`.
    std::function<bool()> typeIntoSheet(const QString &text, Qt::Key key = Qt::Key_Return)
    {
        return [this, text, key] {
            TLMRenameDocumentSheet *sheet = window()->renameSheet();
            if (!sheet || !sheet->isVisible() || !sheet->isRunning())
                return false;
            QLineEdit *field = sheet->renameSheet_Name_Field();
            if (!text.isNull()) {
                field->selectAll();
                QTest::keyClicks(field, text);
            }
            QTest::keyClick(field, key);
            return true;
        };
    }
    // Types the path into the move panel's name field and presses Return.
    void typeIntoMovePanel(const QString &path)
    {
        QTRY_VERIFY_WITH_TIMEOUT(window()->windowHasMovePanelAttached(), 5000);
        QFileDialog *panel = window()->movePanel();
        // A replace question that should not come would wait for ever: it is answered after a while.
        QTimer::singleShot(10000, panel, [] {
            if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                question->reject();
        });
        EXPECT_EQ(panel->parentWidget(), window()->window()) << "attached to the document's window";
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        // A user types only once the panel is active and the field has focus; typed into a field
        // without focus, the dialog keeps every partial path it matched as a selection of its own.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                panel->activateWindow();
                field->setFocus();
                return panel->isActiveWindow() && field->hasFocus();
            }(),
            5000);
        field->clear();
        QTest::keyClicks(field, path);
        QTest::keyClick(field, Qt::Key_Return);
    }

    ZARNController controller;
    QTemporaryDir folder;
    const QString household = folder.filePath(QStringLiteral("Household.tlaccounts"));
    TLMAccountsDocument *document = nullptr;
    QStringList shown;
    QList<QObject *> shownOn;
};

TEST_F(TLMDocumentMoveAndRename, RenamingHouseholdToHomeRenamesThePackageAndTheTitle)
{
    TLMAccountsDocumentWindow *mainWindow = window()->window();
    ASSERT_EQ(mainWindow->windowTitle(), "Household:  All Accounts");
    const QString home = folder.filePath(QStringLiteral("Home.tlaccounts"));
    const QString other = folder.filePath(QStringLiteral("Other.tlaccounts"));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(other));

    // A name taken by another document is refused in the sheet, which stays; Escape leaves
    // everything as it was.
    QString refusal;
    {
        UserSteps steps([this] { return window()->renameSheet(); },
                        {typeIntoSheet(QStringLiteral("Other")),
                         [&] {
                             refusal = window()->renameSheet()->renameSheet_Message_Field()->text();
                             return true;
                         },
                         typeIntoSheet(QString(), Qt::Key_Escape)});
        choose(QStringLiteral("Rename..."));
        EXPECT_TRUE(steps.done());
    }
    EXPECT_EQ(refusal, "The name \"Other\" is already taken. Please choose a different name.");
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(household));
    EXPECT_EQ(movedItemsIn(folder.path()),
              QStringList({"Household.tlaccounts", "Other", "Other.tlaccounts"}));

    // "Home", Return: the package is renamed, and the window's title and the name follow.
    {
        UserSteps steps([this] { return window()->renameSheet(); }, {typeIntoSheet(QStringLiteral("Home"))});
        choose(QStringLiteral("Rename..."));
        EXPECT_TRUE(steps.done());
    }
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(home));
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList({"Home.tlaccounts", "Other", "Other.tlaccounts"}));
    EXPECT_EQ(window()->window(), mainWindow) << "the same window";
    EXPECT_EQ(mainWindow->windowTitle(), "Home:  All Accounts");
    EXPECT_EQ(document->displayName(), "Home:  All Accounts");
    EXPECT_EQ(textOnFile(QDir(home).filePath("Accounts.db"), "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();

    // The sheet's own button cancels too.
    {
        UserSteps steps([this] { return window()->renameSheet(); }, {[this] {
                            TLMRenameDocumentSheet *sheet = window()->renameSheet();
                            if (!sheet || !sheet->isRunning())
                                return false;
                            EXPECT_EQ(sheet->renameSheet_Name_Field()->text(), "Home");
                            EXPECT_FALSE(sheet->renameSheet_Cancel_Button()->accessibleName().isEmpty());
                            QTest::mouseClick(sheet->renameSheet_Cancel_Button(), Qt::LeftButton);
                            return true;
                        }});
        choose(QStringLiteral("Rename..."));
        EXPECT_TRUE(steps.done());
    }
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(home));
}

TEST_F(TLMDocumentMoveAndRename, MovingToAnotherFolderKeepsTheWindowAndTitle)
{
    TLMAccountsDocumentWindow *mainWindow = window()->window();
    const QString moved = folder.filePath(QStringLiteral("Other/Household.tlaccounts"));

    // The move's rename fails: the failure is told on the window, and nothing moved.
    {
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            return step == QVFileManagerPrivate::FileStep::Rename && path == moved ? EIO : 0;
        });
        choose(QStringLiteral("Move To..."));
        typeIntoMovePanel(moved);
        QTRY_VERIFY_WITH_TIMEOUT(!window()->windowHasMovePanelAttached(), 5000);
    }
    EXPECT_EQ(shown, QStringList{"unableToMoveFile"});
    EXPECT_EQ(shownOn, QList<QObject *>{mainWindow});
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(household));
    EXPECT_EQ(movedItemsIn(folder.filePath("Other")), QStringList());
    shown.clear();

    // Through the panel again: the package moves, the window and its title stay.
    choose(QStringLiteral("Move To..."));
    typeIntoMovePanel(moved);
    QTRY_COMPARE_WITH_TIMEOUT(document->fileURL(), QUrl::fromLocalFile(moved), 5000);
    EXPECT_EQ(window()->window(), mainWindow);
    EXPECT_EQ(mainWindow->windowTitle(), "Household:  All Accounts");
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList{"Other"}) << "the old place is empty";
    EXPECT_EQ(movedItemsIn(moved), QStringList{"Accounts.db"});
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();

    // While a panel or sheet is on the window the document cannot move.
    choose(QStringLiteral("Move To..."));
    QTRY_VERIFY_WITH_TIMEOUT(window()->windowHasMovePanelAttached(), 5000);
    Q_EMIT controller.mainMenu().file_Menu()->aboutToShow();
    EXPECT_FALSE(fileItem(QStringLiteral("Move To..."))->isEnabled());
    EXPECT_FALSE(fileItem(QStringLiteral("Rename..."))->isEnabled());
    window()->movePanel()->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!window()->windowHasMovePanelAttached(), 5000);
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(moved));
}

} // namespace
