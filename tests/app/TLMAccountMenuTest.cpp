// The Account menu's items that add, edit and remove accounts and folders in the running program:
// each goes to the window of the front document.

#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentWindows.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/accountactions/TLMFolderEditSheet.h"
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens a package holding one account, then fires the menu's add and edit items by tag and looks
// at the sheet each one puts up in that document's window. A sheet is cancelled before the next
// item is triggered, and the document is asked whether it can save once the sheets are gone. The
// controller lives in an inner block, so it is destroyed before the process-wide preference and
// the static hooks are set back for later tests.
TEST(TLMAccountMenu, ItemsGoToTheFrontDocumentsWindow)
{
    const bool quit = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
    // The preferences object is shared by the whole process, so the value read above goes back at
    // the end; this test closes its document itself and has to carry on afterwards.
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
    QTemporaryDir folder;
    const QString package = makePackage(
        folder, "Home", "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    {
        ZARNController controller;
        ASSERT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
        TLMDocumentWindows::install(controller);
        TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
        TLMAccountsDocument *document =
            documents.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
        ASSERT_NE(document, nullptr);
        // The state is polled with the event loop running for up to two seconds, since opening may
        // still be going on when the call above returns.
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
        auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        QMenu *menu = controller.mainMenu().account_Menu();

        ZARNMainMenu::itemWithTag(menu, ZARNMainMenu::accountAddTag)->trigger();
        ASSERT_NE(window->accountEditSheet(), nullptr);
        EXPECT_TRUE(window->accountEditSheet()->accountEditSheet()->isVisible());
        // The package already holds Checking, so the name offered for a second account carries the
        // number 2.
        EXPECT_EQ(window->accountEditSheet()->accountEditSheet_Name_Field()->text(), "Account 2");
        window->AccountEditSheet_Cancel();

        // Editing acts on the selected account, so one is chosen first; the window must then
        // report that same object as the one being edited.
        window->selectAccount(document->accounts().first().get(), std::monostate());
        ZARNMainMenu::itemWithTag(menu, ZARNMainMenu::accountEditTag)->trigger();
        EXPECT_TRUE(window->accountEditSheet()->accountEditSheet()->isVisible());
        EXPECT_EQ(window->editAccount(), document->accounts().first().get());
        window->AccountEditSheet_Cancel();
        // Both account sheets have been cancelled by now, and neither may leave the document
        // unable to save.
        EXPECT_TRUE(document->canSaveOrSync());

        ZARNMainMenu::itemWithTag(menu, ZARNMainMenu::folderAddTag)->trigger();
        ASSERT_NE(window->folderEditSheet(), nullptr);
        EXPECT_TRUE(window->folderEditSheet()->isVisible());
        EXPECT_EQ(window->folderEditSheet()->folderEditSheet_Name_Field()->text(), "Folder");
        window->folderEditSheet_Cancel();
        ZARNMainMenu::itemWithTag(menu, ZARNMainMenu::smartFolderAddTag)->trigger();
        ASSERT_NE(window->smartFolderEditSheet(), nullptr);
        EXPECT_TRUE(window->smartFolderEditSheet()->isVisible());
        EXPECT_EQ(window->editSmartFolder()->name(), "Smart Folder");
        window->smartFolderEditSheet_Cancel();
        EXPECT_TRUE(document->canSaveOrSync());
        ASSERT_TRUE(documents.closeOpenDocument());
        EXPECT_TRUE(controller.applicationShouldTerminate());
        // Nothing of this program's windows is left for the next test.
        QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
    }
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quit);
    // Later documents of this run get no window unless their test gives them one.
    TLMAccountsDocument::setWindowControllerFactory(nullptr);
    TLMAccountsDocumentController::setDocumentCloser(nullptr);
}

} // namespace
