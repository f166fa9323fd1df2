// The document object itself: what a new document holds, the class-wide default file name, the
// display name that follows the window, menu validation, and the generator's reset callback.

#include "store/document/TLMAccountsDocument.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/TestAccountsDocumentWindow.h"
#include "support/TestClock.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <climits>

namespace {

using TLMAccountsDocumentTest = TestErrorScopes;

TEST_F(TLMAccountsDocumentTest, NewDocumentStartsOpeningWithItsDefaults)
{
    // At 23:30 in New York on 15 March, UTC is already at 03:30 on 16 March. The date filter
    // checks below expect the 15th, so the default must be the local day and not the UTC one.
    TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(23, 30), QTimeZone("America/New_York")));
    TLMAccountsDocument document;

    EXPECT_EQ(document.openingState(), 0);
    // The single creator sits at index 0, and that index is what the ids of this document carry as
    // their creator.
    EXPECT_EQ(document.creatorsController().creators().size(), 1u);
    const QVUIID first = document.nextIdee();
    EXPECT_EQ(first.creator, 0);
    EXPECT_EQ(first.number, 10000);
    EXPECT_EQ(document.autosaveInterval(), 60);
    EXPECT_TRUE(document.canSaveOrSync());
    EXPECT_EQ(document.workingDatabaseModifiedDateBeforeUserInteraction(), 0);
    EXPECT_EQ(document.lastModifiedDate(), 0);

    EXPECT_EQ(document.allAccountsFilterType(), 0);
    // A null and an empty QString compare equal, so this accepts either.
    EXPECT_EQ(document.allAccountsFilterData(), QString());
    EXPECT_EQ(document.allAccountsResolvedFilterType(), 82);
    EXPECT_EQ(document.allAccountsTaxDeductibleFilterType(), 92);
    EXPECT_EQ(document.allAccountsReconciledFilterType(), 102);
    EXPECT_EQ(document.allAccountsDateFilterType(), 60);
    // Dates are integers of the form year, month, day: 15 March 2026 is 20260315. Both ends of the
    // range start on the same day.
    EXPECT_EQ(document.allAccountsDateFilterStartDate(), 20260315);
    EXPECT_EQ(document.allAccountsDateFilterEndDate(), 20260315);
    // The null creator alone marks an id as null, so the number isn't checked.
    EXPECT_EQ(document.currentAccountIdee().creator, QVUIIDNullCreator);
    EXPECT_EQ(document.currentSubAccountIdee().creator, QVUIIDNullCreator);

    // A private working path in the session's folder, made fresh for every document.
    const QFileInfo working(document.workingDatabasePath());
    EXPECT_EQ(working.absolutePath(), QDir(QVTemporaryDirectory()).absolutePath());
    // QFileInfo splits the name at its last dot: the fixed part is before it, and the 36
    // characters after it differ from one document to the next.
    EXPECT_EQ(working.completeBaseName(), QStringLiteral("workingDatabase"));
    EXPECT_EQ(working.suffix().size(), 36);
    // Constructing the document only picks a path; no file is made there yet.
    EXPECT_FALSE(working.exists());
    EXPECT_NE(TLMAccountsDocument().workingDatabasePath(), document.workingDatabasePath());
}

TEST_F(TLMAccountsDocumentTest, TakesNoneOfTheFrameworksSavingServices)
{
    TLMAccountsDocument document;
    EXPECT_FALSE(document.autosavesInPlace());
    EXPECT_FALSE(document.autosavesDrafts());
    EXPECT_FALSE(document.preservesVersions());
    EXPECT_FALSE(document.canConcurrentlyReadDocumentsOfType(QStringLiteral("tlaccounts")));
    EXPECT_FALSE(document.fileHasChangedSinceLastRecorded());
    // The framework's change count is ignored: even a reported change leaves the document
    // unedited.
    document.updateChangeCount(QVDocumentChangeType::changeDone);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.windowNibName(), QStringLiteral("AccountsDocument"));
    EXPECT_EQ(document.defaultDraftName(), QStringLiteral("Accounts"));
}

// The name is static and so outlives any document. The test ends on the default again, which keeps
// its own value from reaching later tests.
TEST_F(TLMAccountsDocumentTest, DefaultSavePanelFileNameGoesBackToAccounts)
{
    EXPECT_EQ(TLMAccountsDocument::defaultSavePanelFileName(), QStringLiteral("Accounts"));
    TLMAccountsDocument::setDefaultSavePanelFileName(QStringLiteral("Checking 2025"));
    EXPECT_EQ(TLMAccountsDocument::defaultSavePanelFileName(), QStringLiteral("Checking 2025"));
    // A null name clears the override rather than giving an empty file name.
    TLMAccountsDocument::setDefaultSavePanelFileName(QString());
    EXPECT_EQ(TLMAccountsDocument::defaultSavePanelFileName(), QStringLiteral("Accounts"));
}

TEST_F(TLMAccountsDocumentTest, DisplayNameIsTheFilesUntilAWindowControllerTitlesIt)
{
    TLMAccountsDocument document;
    EXPECT_EQ(document.displayName(), QStringLiteral("Accounts"));
    // The display name is the file name without its folder or extension.
    document.setFileURL(QUrl::fromLocalFile(QStringLiteral("/home/pat/Family Money.tlaccounts")));
    EXPECT_EQ(document.displayName(), QStringLiteral("Family Money"));

    // Without a factory there is no window, and the document stays headless.
    document.makeWindowControllers();
    EXPECT_EQ(document.windowController(), nullptr);

    // The same call as before now gives a window controller, merely because a factory object
    // exists. It has to be constructed before makeWindowControllers() is called.
    TestWindowControllerFactory factory;
    document.makeWindowControllers();
    auto *controller = dynamic_cast<TestWindowController *>(document.windowController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->nibName, QStringLiteral("AccountsDocument"));
    EXPECT_EQ(controller->document(), &document);
    EXPECT_EQ(document.displayName(), QStringLiteral("Window Title"));

    // With a controller present the given name is discarded. The call makes the controller update
    // its title instead, here to "Title 1", and the document keeps that as the last name it took.
    document.setDisplayName(QStringLiteral("Ignored"));
    EXPECT_EQ(controller->titleUpdates, 1);
    EXPECT_EQ(document.displayName(), QStringLiteral("Title 1"));
    // Changed on the controller directly, without going through setDisplayName(). The document
    // reads it live but doesn't keep it, which is why the name falls back to "Title 1" and not
    // "Retitled" once the controller is removed.
    controller->title = QStringLiteral("Retitled");
    EXPECT_EQ(document.displayName(), QStringLiteral("Retitled"));

    // Once the window goes, the name the document last took from it stays.
    std::ignore = document.removeWindowController(controller);
    EXPECT_EQ(document.displayName(), QStringLiteral("Title 1"));
}

struct MenuCase
{
    // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    const char *action;
    bool modalWindow;
    bool attachedSheet;
    // In the move cases this is the opposite of the expected result, so a document that wrongly
    // passed the question on would fail the test.
    bool delegateAnswer;
    bool expected;
    // Whether the application's delegate should be consulted at all, checked apart from the
    // answer.
    bool delegateAsked;
};

class TLMAccountsDocumentMenus : public ::testing::TestWithParam<MenuCase>
{
};

// Moving is decided by the document and refused under a modal window or an attached sheet. Other
// actions get the delegate's answer as it is, even with both of those up.
TEST_P(TLMAccountsDocumentMenus, MoveIsTheDocumentsOthersTheDelegates)
{
    const MenuCase &c = GetParam();
    TestApplication application;
    application.modalWindow = c.modalWindow;
    application.delegateAnswer = c.delegateAnswer;
    TestWindowControllerFactory factory;
    TLMAccountsDocument document;
    document.makeWindowControllers();
    // The cast result is used unchecked: it relies on the factory above having supplied a
    // TestWindowController, otherwise this dereferences null.
    dynamic_cast<TestWindowController *>(document.windowController())->attachedSheet = c.attachedSheet;

    EXPECT_EQ(document.validateMenuItem({QString::fromLatin1(c.action), 0}), c.expected);
    EXPECT_EQ(!application.askedActions.isEmpty(), c.delegateAsked);
}

const MenuCase menuCases[] = {
    {"MoveWithNothingUp", "moveDocument", false, false, false, true, false},
    {"MoveUnderModalWindow", "moveDocument", true, false, true, false, false},
    {"MoveUnderSheet", "moveDocument", false, true, true, false, false},
    {"OtherItemEnabledByDelegate", "depositEntry_MenuItem", true, true, true, true, true},
    {"OtherItemDisabledByDelegate", "depositEntry_MenuItem", false, false, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentMenus, ::testing::ValuesIn(menuCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A document whose working database is open, with the new document's creator already stored.
class TLMAccountsDocumentReset : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so errors raised while the package is created already
        // fall within its scope.
        TestErrorScopes::SetUp();
        const QString package = folder.filePath(QStringLiteral("Reset.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        document.setFileURL(QUrl::fromLocalFile(package));
        ASSERT_NE(document.database(), nullptr);
        // Stores the creator at index 0, so that the tests can compare the table before and after
        // a generator runs out.
        ASSERT_TRUE(document.creatorsController().writeToSQLite3(document.database()));
    }

    // Declared before the document and therefore destroyed after it: the package is removed once
    // the document is gone.
    QTemporaryDir folder;
    TLMAccountsDocument document;
};

TEST_F(TLMAccountsDocumentReset, OwnGeneratorGetsANewCreatorAndCountsFrom10000)
{
    // A copy, not a reference, because the list of creators grows during the test and may move its
    // elements.
    const std::array<uint8_t, 16> firstCreator = document.creatorsController().creators().at(0);
    // INT_MAX is still handed out as a valid number. The id after it can't count further, so it
    // comes under a new creator, index 1, and numbering starts over: 1/10000, then 1/10001.
    document.ideeGenerator().setCounter(INT_MAX);
    EXPECT_EQ(document.nextIdee().number, INT_MAX);

    const QVUIID next = document.nextIdee();
    const QVUIID after = document.nextIdee();
    EXPECT_EQ(next.creator, 1);
    EXPECT_EQ(next.number, 10000);
    EXPECT_EQ(after.creator, 1);
    EXPECT_EQ(after.number, 10001);

    // The table holds the list: the first creator still at 0, the new one at 1.
    auto stored = QVUIIDCreatorsController::initWithSQLite3(document.database());
    // Reads the table into a separate controller, so the checks below are about what was stored
    // and not about the document's memory.
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->creators().size(), 2u);
    EXPECT_EQ(stored->creators().at(0), firstCreator);
    EXPECT_EQ(stored->creators().at(1), document.creatorsController().creators().at(1));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentReset, OtherGeneratorsLeaveTheTableAlone)
{
    const QString before = TestTableDump(document.database(), "creators");
    // Set up like the document's own generator at its limit, with the same creator index, counter
    // and delegate. Only the identity of the generator tells the two apart.
    QVUIIDGenerator other(0, INT_MAX);
    other.setDelegate(&document);
    std::ignore = other.nextID();

    EXPECT_EQ(TestTableDump(document.database(), "creators"), before);
    EXPECT_EQ(document.creatorsController().creators().size(), 1u);
    // The document's own counter wasn't touched either: its first id is still 10000.
    EXPECT_EQ(document.nextIdee().number, 10000);
}

} // namespace
