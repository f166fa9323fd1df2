// Quitting with a document open: a document that cannot be saved refuses and the program keeps
// running, its errors shown once (none when its volume has gone), and SIGTERM takes the Quit item's
// path after every document window has ended the editing of its fields; the Quit key works in the
// sheet of a new document's first account, which cannot be cancelled. Also what becoming active
// and the end of the process do.

#include "accounts/TLMAccountEditSheetServices.h"
#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVNotificationCenter.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFileSteps.h"
#include "support/TestPrompter.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class ZARNControllerQuitting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TLMAccountsDocumentController::install();
        ASSERT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
        controller.setPendingOpenFilePath(QStringLiteral("/nothing"));
        ASSERT_TRUE(controller.applicationDidFinishLaunching());
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            if (!errors.hasActualErrors())
                return;
            QStringList names;
            for (const auto &entry : errors.actualErrors())
                names << entry->name();
            shown << names.join(QLatin1Char(','));
            errors.removeAllErrors();
        });
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")),
                   "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
                   "('Checking',0,10001,28,'USD',0);");
        document = documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
        ASSERT_NE(document, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    }
    void TearDown() override
    {
        ZARNController::removeSystemQuitRequests();
        // A document that refused to close goes without its check.
        for (TLMAccountsDocument *held : documents().documents())
            documents().closeDocument(held);
        // What a closed window does next (the launch window) is not this test's.
        TLMAccountsDocumentController::cancelPendingAfterClose();
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    }

    static TLMDocumentController &documents() { return TLMDocumentController::sharedDocumentController(); }
    QString packageDatabase() const { return QDir(package).filePath(QStringLiteral("Accounts.db")); }

    ZARNController controller;
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Household.tlaccounts"));
    TLMAccountsDocument *document = nullptr;
    TestPrompter prompter;
    QStringList shown;
};

TEST_F(ZARNControllerQuitting, ADocumentThatCannotBeSavedRefusesTheQuitAndItsErrorsShowOnce)
{
    // The package's database cannot be replaced: the save fails and its errors are shown.
    {
        FileStepRecorder failing(refuseRenamesOnto(packageDatabase()));
        controller.Quit();
    }
    EXPECT_FALSE(controller.hasTerminated()) << "the program keeps running";
    EXPECT_EQ(documents().documents(), QList<TLMAccountsDocument *>{document});
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.first().isEmpty());

    // The package and its volume have gone: the document has its own alert; the quit says nothing.
    shown.clear();
    document->setDocumentVolumePath(folder.filePath(QStringLiteral("Volumes/Gone")));
    ASSERT_TRUE(QDir(package).removeRecursively());
    controller.Quit();
    EXPECT_FALSE(controller.hasTerminated());
    EXPECT_EQ(documents().documents().size(), 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

TEST_F(ZARNControllerQuitting, SIGTERMSavesTextTypedButNotYetCommittedAndQuits)
{
    TLMAccountsDocumentController *window =
        dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    ASSERT_NE(window, nullptr);
    // A field whose value reaches the account when its editing ends, as the window's fields do.
    auto *field = new QLineEdit(window->window());
    window->window()->layout()->addWidget(field);
    TLMAccountsDocument *held = document;
    QObject::connect(field, &QLineEdit::editingFinished, field, [held, field] {
        const auto &account = held->accounts().first();
        account->setName(field->text());
        EXPECT_TRUE(account->writeToSQLite3(held->database()));
    });
    QApplication::setActiveWindow(window->window());
    field->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 2000);
    QTest::keyClicks(field, QStringLiteral("Everyday"));

    ZARNController::installSystemQuitRequests();
    ASSERT_EQ(::raise(SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(controller.hasTerminated(), 5000);
    EXPECT_TRUE(documents().documents().isEmpty());
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT name FROM accounts"), "Everyday");
    EXPECT_EQ(textOnFile(packageDatabase(), "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

TEST_F(ZARNControllerQuitting, QuitWorksInTheFirstAccountsSheetAndSavesTheDocumentWithoutAccounts)
{
    documents().closeDocument(document);
    TLMAccountsDocumentController::cancelPendingAfterClose();
    const QString empty = folder.filePath(QStringLiteral("New.tlaccounts"));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(empty));
    document = documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(empty), true);
    ASSERT_NE(document, nullptr);
    TLMAccountsDocumentController *window =
        dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    ASSERT_NE(window, nullptr);
    // A document without accounts asks for its first at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [window] {
            return window->accountEditSheet() && window->accountEditSheet()->accountEditSheet()->isVisible();
        },
        2000));
    ZARNWindow *sheet = window->accountEditSheet()->accountEditSheet();
    QApplication::setActiveWindow(sheet);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 2000));
    QLineEdit *name = window->accountEditSheet()->accountEditSheet_Name_Field();
    name->setFocus();
    EXPECT_FALSE(window->accountEditSheet()->accountEditSheet_Cancel_Button()->isEnabled());
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible()) << "the very first account cannot be cancelled";

    // The item answers in the sheet with its key: the platform's Quit key, which the offscreen
    // platform leaves empty.
    ASSERT_EQ(sheet->actions().size(), 1);
    QAction *quit = sheet->actions().first();
    if (quit->shortcut().isEmpty())
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTest::keyClick(name, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller.hasTerminated(); }, 5000));
    EXPECT_TRUE(documents().documents().isEmpty());
    const QString database = QDir(empty).filePath(QStringLiteral("Accounts.db"));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM accounts"), "0");
    EXPECT_EQ(textOnFile(database, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

} // namespace

namespace {

TEST(ZARNControllerActivation,
     BecomingActiveLooksAtTheRegionSettingsOnlyOnceLaunchedAndTheEndWritesThePreferencesOnce)
{
    ZARNController controller;
    int announced = 0;
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        TLMLanguageAndRegionSettingsDidChangeNotification, nullptr,
        [&](const QVNotification &) { ++announced; });
    controller.applicationWillBecomeActive();
    EXPECT_EQ(announced, 0) << "before the launch has finished";

    controller.setPendingOpenFilePath(QStringLiteral("/nothing"));
    ASSERT_TRUE(controller.applicationDidFinishLaunching());
    EXPECT_EQ(announced, 1);
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const int dateFormat = preferences->dateFormat();
    preferences->setDateFormat(dateFormat == 0 ? 1 : 0);
    controller.applicationWillBecomeActive();
    EXPECT_EQ(announced, 2);
    controller.applicationWillBecomeActive();
    EXPECT_EQ(announced, 2) << "nothing changed since";
    preferences->setDateFormat(dateFormat);
    QVNotificationCenter::defaultCenter().removeObserver(token);

    // The end writes the preferences file, once.
    QFile::remove(TLMPreferencesFilePath());
    controller.applicationWillTerminate();
    EXPECT_TRUE(controller.hasTerminated());
    EXPECT_TRUE(QFile::exists(TLMPreferencesFilePath()));
    ASSERT_TRUE(QFile::remove(TLMPreferencesFilePath()));
    controller.applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(TLMPreferencesFilePath()));
}

} // namespace
