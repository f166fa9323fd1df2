// Reset Account Preferences over a real document window: the package's account preferences are
// deleted while the document is closed, the same document opens again, and the program keeps
// running although it quits when its document closes.

#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentWindows.h"
#include "app/ZARNController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char *accountWithPreferences =
    "INSERT INTO accounts (name,creator,number,version,hidden) VALUES ('Checking',0,10001,28,0);"
    "INSERT INTO accountPreferences (accountCreator,accountNumber,uniqueID,preferences,modifiedDate) "
    "VALUES (0,10001,'machine',x'00',0);";

} // namespace

TEST(ZARNControllerResetAccountPreferences, DeletesThemWhileClosedAndOpensTheSameDocument)
{
    // The shared preferences outlive this test, so the value is read before anything changes it
    // and is written back at the end.
    const bool savedQuit = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
    auto controller = std::make_unique<ZARNController>();
    controller->Preferences_Init();
    ASSERT_TRUE(controller->installDocumentController({QStringLiteral("tallomir")}));
    TLMDocumentWindows::install(*controller);
    // With this on, the close that the reset performs could end the program; that is the case
    // under test.
    controller->preferences()->setQuitWhenDocumentIsClosed(true);
    QTemporaryDir folder;
    const QString package = makePackage(folder, "Home", accountWithPreferences);
    const QString database = QDir(package).filePath("Accounts.db");
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    TLMAccountsDocument *document =
        documents.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
    ASSERT_NE(document, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);

    // Closing, deleting and reopening all happen within this call: the row count and the document
    // list are checked straight after it, with no wait.
    controller->resetAccountPreferences();
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM accountPreferences"), "0");
    ASSERT_EQ(documents.documents().size(), 1);
    // The reset closed the first document, so the front one is fetched anew and the old pointer is
    // not used again.
    TLMAccountsDocument *reopened = documents.frontDocument();
    EXPECT_EQ(reopened->fileURL(), QUrl::fromLocalFile(package));
    EXPECT_TRUE(controller->preferences()->quitWhenDocumentIsClosed()) << "the preference comes back";
    QTRY_COMPARE_WITH_TIMEOUT(reopened->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    // What follows a window's close runs later, from the event loop. Checking for termination
    // before it has run would prove nothing.
    QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
    EXPECT_FALSE(controller->hasTerminated()) << "the program still runs";

    // Turned off so that this last close does not itself start a quit; termination is asked for
    // explicitly below.
    controller->preferences()->setQuitWhenDocumentIsClosed(false);
    EXPECT_TRUE(documents.closeOpenDocument());
    EXPECT_TRUE(controller->applicationShouldTerminate());
    QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
    controller.reset();
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(savedQuit);
}

TEST(ZARNControllerResetAccountPreferences, ARefusedCloseKeepsThemAndThePreference)
{
    const bool savedQuit = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
    auto controller = std::make_unique<ZARNController>();
    controller->Preferences_Init();
    ASSERT_TRUE(controller->installDocumentController({QStringLiteral("tallomir")}));
    TLMDocumentWindows::install(*controller);
    controller->preferences()->setQuitWhenDocumentIsClosed(true);
    QTemporaryDir folder;
    const QString package = makePackage(folder, "Home", accountWithPreferences);
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    TLMAccountsDocument *document =
        documents.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
    ASSERT_NE(document, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    // Moved to the trash while open, the document will not close while no one can be asked to
    // move it out.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(".Trash-0")));
    const QString trashed = folder.filePath(".Trash-0/Home.tlaccounts");
    ASSERT_TRUE(QDir().rename(package, trashed));
    // The rename happened behind the document's back, so it has to be told its new place.
    document->setFileURL(QUrl::fromLocalFile(trashed));
    const QString database = QDir(trashed).filePath("Accounts.db");

    // The close comes before the delete, so a refusal leaves the row where it was.
    controller->resetAccountPreferences();
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM accountPreferences"), "1") << "nothing was deleted";
    EXPECT_EQ(documents.frontDocument(), document) << "the document stays open";
    EXPECT_TRUE(controller->preferences()->quitWhenDocumentIsClosed()) << "the preference comes back";

    // Closed without asking, as the program does when it must.
    documents.closeDocument(document);
    QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
    controller->preferences()->setQuitWhenDocumentIsClosed(false);
    EXPECT_TRUE(controller->applicationShouldTerminate());
    controller.reset();
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(savedQuit);
}

TEST(ZARNControllerResetAccountPreferences, AFailedDeleteIsReported)
{
    QTemporaryDir folder;
    // The database is there but the table is not, so the delete itself fails.
    const QString package = makePackage(folder, "Broken", "DROP TABLE accountPreferences;");
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // The error controller belongs to the thread and may hold earlier errors; emptied first, it
    // shows just what this call adds.
    errors.removeAllErrors();
    EXPECT_FALSE(ZARNController::deleteAccountPreferencesOfPackage(QUrl::fromLocalFile(package)));
    EXPECT_TRUE(errors.hasActualErrors());
    errors.removeAllErrors();
    // This package was never created, which tests a failure before any table is reached.
    const QString missing = folder.filePath("Missing.tlaccounts");
    EXPECT_FALSE(ZARNController::deleteAccountPreferencesOfPackage(QUrl::fromLocalFile(missing)));
    errors.removeAllErrors();
}
