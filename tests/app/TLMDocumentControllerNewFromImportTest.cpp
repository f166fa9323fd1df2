// New documents made from the other finance program's documents: the file is read before anything
// is made, the save panel offers the file's name, and the document holds the file's accounts,
// entries and categories alone; a file that does not read makes no document and says why.

#include "app/TLMDocumentController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "interchange/documents/TestForeignStores.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NewDocumentFromImport : public testing::Test
{
protected:
    void SetUp() override
    {
        controller.hooks().launchWindowOpen = [this] { ++launchWindows; };
        controller.setFilePanelChooser([this](const TLMFilePanelRequest &request) {
            panels << request;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shown << error->name();
            errors.removeAllErrors();
        });
    }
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
        built.run("UPDATE ZTRANSACTION SET ZAMOUNT = 'seven' WHERE Z_PK = 2", {});
    }
    answers = {store, folder.filePath("Imported")};
    controller.newDocumentFromQEM();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].title, "Choose a Quicken Essentials for Mac document");
    EXPECT_EQ(panels[1].suggestedName, "Home.tlaccounts");
    ASSERT_EQ(controller.documents().size(), 1);
    const QString database = QDir(folder.filePath("Imported.tlaccounts")).filePath("Accounts.db");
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
    ASSERT_TRUE(writeTestFile(notes, QByteArray("not a database at all\n").repeated(50)));
    const struct
    {
        const char *name;
        QStringList answers;
        QStringList shown;
    } rows[] = {{"Cancelled", {}, {}}, {"NotADatabase", {notes}, {"unableToImport"}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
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
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
