// New documents made from the other finance program's documents: the file is read before anything
// is made, the save panel offers the file's name, and the document holds the file's accounts,
// entries and categories alone; a file that does not read makes no document and says why.

#include "app/TLMDocumentController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "importpreview/TLMQIFImportAccountsController.h"
#include "interchange/documents/TestForeignStores.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"
#include "widgets/windows/ZARNWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the import commands of a real document controller with scripted panels and checks the
// resulting database on disk. The fixture's chooser records each panel request and hands out the
// next path from a list, while the display handler gathers error names. A test therefore sets the
// answers, runs a command, then compares panels, error names, documents and launch windows. A
// derived fixture adds the options window for QIF files and puts back the separator preferences
// that window changes.
class NewDocumentFromImport : public testing::Test
{
protected:
    void SetUp() override
    {
        controller.hooks().launchWindowOpen = [this] { ++launchWindows; };
        controller.setFilePanelChooser([this](const TLMFilePanelRequest &request) {
            panels << request;
            // An empty path is what a cancelled panel gives, so a test that supplies too few
            // answers behaves like a user who backs out.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shown << error->name();
            // Taken out once their names are noted, so that the same errors are not counted again
            // at the next display.
            errors.removeAllErrors();
        });
    }
    // The handler is static and captures this fixture, so it must not outlive it.
    void TearDown() override { QVErrorController::setDisplayHandler(nullptr); }

    QTemporaryDir folder;
    TLMDocumentController controller;
    TestPrompter prompter;
    QList<TLMFilePanelRequest> panels;
    QStringList answers;
    QStringList shown;
    int launchWindows = 0;
};

TEST_F(NewDocumentFromImport, TheDocumentHoldsTheFilesAccountsEntriesAndCategoriesAlone)
{
    const QString store = folder.filePath("Home.quickendata");
    {
        // The builder's life ends with this block, before the import opens the file.
        TestForeignStore built(store);
        built.addAccount(1, QStringLiteral("Checking"));
        built.addAccount(2, QStringLiteral("Card"));
        built.addCategory(10, QStringLiteral("Travel"));
        built.addCategory(11, QStringLiteral("Train"), 10);
        built.addTransaction({.number = 1, .account = 1, .amount = -5.0, .note = QStringLiteral("ticket")});
        built.addCashFlow(1, 1, 11, QVariant(), -5.0, 0);
        built.addTransaction({.number = 2,
                              .account = 2,
                              .amount = -7.0,
                              .note = QStringLiteral("text amount"),
                              .created = 600000001.0});
        // SQLite keeps text that is no number as text even in a numeric column, so transaction 2
        // has an amount that cannot be read as one. Only that entry is refused; its account, Card,
        // still arrives.
        built.run("UPDATE ZTRANSACTION SET ZAMOUNT = 'seven' WHERE Z_PK = 2", {});
    }
    // The first answer goes to the open panel and the second to the save panel. The second has no
    // extension, yet the document is expected at Imported.tlaccounts.
    answers = {store, folder.filePath("Imported")};
    controller.newDocumentFromQEM();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].title, "Choose a Quicken Essentials for Mac document");
    EXPECT_EQ(panels[1].suggestedName, "Home.tlaccounts");
    ASSERT_EQ(controller.documents().size(), 1);
    const QString database = QDir(folder.filePath("Imported.tlaccounts")).filePath("Accounts.db");
    // The queries below look at the database on disk, so the document is saved first.
    ASSERT_TRUE(controller.documents().first()->save());
    EXPECT_EQ(
        textOnFile(database, "SELECT group_concat(name) FROM (SELECT name FROM accounts ORDER BY number)"),
        "Checking,Card");
    EXPECT_EQ(textOnFile(database, "SELECT group_concat(description) FROM entries"), "ticket");
    EXPECT_EQ(
        textOnFile(database, "SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)"),
        "Train,Travel");
    EXPECT_EQ(shown, QStringList{"unableToImport"}) << "the refused transaction is said, not dropped";
    EXPECT_TRUE(controller.documents().first()->canSaveOrSync());
    EXPECT_EQ(launchWindows, 0);
}

TEST_F(NewDocumentFromImport, AFileThatDoesNotReadOrACancelMakesNoDocument)
{
    const QString notes = folder.filePath("notes.quicken");
    // The text comes to 1100 bytes, longer than SQLite's 100-byte header, so the file is wrong in
    // content and not merely too short.
    ASSERT_TRUE(writeTestFile(notes, QByteArray("not a database at all\n").repeated(50)));
    const struct
    {
        const char *name;
        QStringList answers;
        // Error names expected from the row: none after a cancel, since backing out is not a
        // failure.
        QStringList shown;
    } rows[] = {{"Cancelled", {}, {}}, {"NotADatabase", {notes}, {"unableToImport"}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one controller and one fixture, so what the previous row recorded is
        // wiped before each command.
        answers = row.answers;
        shown.clear();
        panels.clear();
        launchWindows = 0;
        controller.newDocumentFromQuicken();
        EXPECT_TRUE(controller.documents().isEmpty());
        EXPECT_EQ(panels.size(), 1) << "no save panel";
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(launchWindows, 1);
    }
    // A document is a folder on disk, so listing folders alone leaves out notes.quicken but would
    // still show a half-made document.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

} // namespace

namespace {

class NewDocumentFromQIF : public NewDocumentFromImport
{
protected:
    void TearDown() override
    {
        // The hook is static and a test's lambda may hold references to locals that are gone by
        // now, so it must not be called again.
        TLMQIFImportAccountsController::setShownHookForAll(nullptr);
        // The options keep their choices in the preferences; later tests start from the old ones.
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setQIFImportDecimalSeparator(decimal);
        preferences.setQIFImportThousandsSeparator(thousands);
        // The override replaces the base version, which has to be called by name or the error
        // display handler would stay set.
        NewDocumentFromImport::TearDown();
    }

    // Both values are read while the fixture is constructed, before the test body can change them.
    const QString decimal = TLMPreferences::sharedPreferences()->QIFImportDecimalSeparator();
    const QString thousands = TLMPreferences::sharedPreferences()->QIFImportThousandsSeparator();
};

TEST_F(NewDocumentFromQIF, TheOptionsRefuseOneSeparatorForBothAndOKBuildsTheDocument)
{
    const QString qif = folder.filePath("Checking.qif");
    // One listed category, Food, and two bank transactions: -1,234.50 under Food:Dining, and 10
    // without a category.
    ASSERT_TRUE(
        writeTestFile(qif, "!Type:Cat\nNFood\nE\n^\n!Type:Bank\nD1/2/24\nT-1,234.50\nPShop\nLFood:Dining\n^\n"
                           "D1/3/24\nT10\nPWork\n^\n"));
    int shownTimes = 0;
    // Runs when the options window is shown. A comma for both separators makes OK refuse with a
    // message and leaves the window up; with a point for decimals the second click is accepted.
    TLMQIFImportAccountsController::setShownHookForAll([&](TLMQIFImportAccountsController &options) {
        ++shownTimes;
        options.importOptions_DecimalSeparator_ComboBox()->setCurrentText(QStringLiteral(","));
        options.importOptions_ThousandsSeparator_ComboBox()->setCurrentText(QStringLiteral(","));
        options.importOptions_OK_Button()->click();
        EXPECT_EQ(options.importOptions_Message_Field()->text(),
                  "The decimal separator and the thousands separator can't be the same.");
        options.importOptions_DecimalSeparator_ComboBox()->setCurrentText(QStringLiteral("."));
        options.importOptions_OK_Button()->click();
    });
    answers = {qif, folder.filePath("Imported")};
    controller.newDocumentFromQIF();
    EXPECT_EQ(shownTimes, 1);
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].title, "Choose a QIF or QMTF file");
    EXPECT_EQ(panels[1].suggestedName, "Checking.tlaccounts");
    ASSERT_EQ(controller.documents().size(), 1);
    ASSERT_TRUE(controller.documents().first()->save());
    const QString database = QDir(folder.filePath("Imported.tlaccounts")).filePath("Accounts.db");
    // The file names no account, so the new one gets a numbered name.
    EXPECT_EQ(textOnFile(database, "SELECT group_concat(name) FROM accounts"), "Account 1");
    // With these separators -1,234.50 loses its comma and becomes -1234.5, while 10 reads back as
    // 10.0, the way SQLite writes a real number.
    EXPECT_EQ(
        textOnFile(database, "SELECT group_concat(amount) FROM (SELECT amount FROM entries ORDER BY amount)"),
        "-1234.5,10.0");
    // Food:Dining yields two categories, and its parent is the Food already listed, not a second
    // one.
    EXPECT_EQ(
        textOnFile(database, "SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)"),
        "Dining,Food");
    EXPECT_EQ(TLMPreferences::sharedPreferences()->QIFImportThousandsSeparator(), ",");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
}

TEST_F(NewDocumentFromQIF, CancelledOptionsMakeNoDocument)
{
    const QString qif = folder.filePath("Checking.qif");
    ASSERT_TRUE(writeTestFile(qif, "!Type:Bank\nD1/2/24\nT-1\n^\n"));
    // Closing the window without OK counts as cancelling. The second answer stays unused, because
    // the save panel is not reached.
    TLMQIFImportAccountsController::setShownHookForAll(
        [](TLMQIFImportAccountsController &options) { options.importOptions_Window()->close(); });
    answers = {qif, folder.filePath("Imported")};
    controller.newDocumentFromQIF();
    EXPECT_EQ(panels.size(), 1) << "no save panel";
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_EQ(launchWindows, 1);
}

} // namespace
