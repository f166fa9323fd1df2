// The delegate's opening of documents: the launch's last or default document, a missing one, the
// first launch's conversion of an earlier version's file and the move offered after it, and the
// system's deferred opens.

#include "TestSourcePaths.h"
#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "model/preferences/TLMPreferences.h"
#include "store/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

TLMDocumentController &documentController()
{
    return TLMDocumentController::sharedDocumentController();
}

// A launch of the program with its document controller, from preferences that name `location`.
struct Launch
{
    ZARNController controller;
    int launchWindows = 0;

    explicit Launch(const QString &location)
    {
        TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
        QFile::remove(TLMPreferencesFilePath());
        EXPECT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
        controller.hooks().launchWindowOpen = [this] { ++launchWindows; };
        // Stored where the launch reads it.
        if (!location.isEmpty()) {
            EXPECT_TRUE(controller.constructNecessaryFileStructure());
            controller.Preferences_Init();
            controller.preferences()->setAccountsFileLocation(location);
            EXPECT_TRUE(controller.Preferences_Save());
        }
    }
    ~Launch()
    {
        EXPECT_TRUE(controller.applicationShouldTerminate());
        TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
        QFile::remove(TLMPreferencesFilePath());
    }
    Launch(const Launch &) = delete;
    Launch &operator=(const Launch &) = delete;
};

QString documentIDOf(const QString &package)
{
    return textOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")),
                      "SELECT documentID FROM general");
}

} // namespace

TEST(ZARNControllerOpening, LaunchWithADeletedLastDocument)
{
    QTemporaryDir folder;
    const QString gone = makePackage(folder, "Gone");
    ASSERT_TRUE(QDir(gone).removeRecursively());
    TestPrompter prompter;
    Launch launch(gone);

    ASSERT_TRUE(launch.controller.applicationDidFinishLaunching());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement,
              "The document \"Gone\" can't be opened because it can't be found.");
    EXPECT_EQ(prompter.asked[0].message,
              QStringLiteral("The document was located at %1 the last time it was opened.").arg(gone));
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{"OK"});
    EXPECT_EQ(launch.launchWindows, 1) << "then the launch window";
    EXPECT_TRUE(documentController().documents().isEmpty());
}

TEST(ZARNControllerOpening, LaunchWithoutALastDocumentOpensTheDefaultOne)
{
    const QString package = QDir(TLMApplicationSupportFolder()).filePath("Accounts.tlaccounts");
    QDir(package).removeRecursively();
    TestPrompter prompter;
    QString made;
    {
        Launch launch{QString()};
        ASSERT_TRUE(launch.controller.applicationDidFinishLaunching());
        ASSERT_EQ(documentController().documents().size(), 1) << "made where it was absent";
        EXPECT_EQ(documentController().frontDocument()->fileURL(), QUrl::fromLocalFile(package));
        EXPECT_EQ(launch.launchWindows, 0);
        made = documentIDOf(package);
        EXPECT_FALSE(made.isEmpty());
        // It starts with the built-in records of every new document.
        const QString database = QDir(package).filePath("Accounts.db");
        EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM filters WHERE accountCreator=2147483647"), "2");
        EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM summaries WHERE accountCreator=0"), "16");
        EXPECT_EQ(textOnFile(database, "SELECT min(number) FROM categories"), "2020");
        EXPECT_EQ(QDir(TLMApplicationSupportFolder())
                      .entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << "nothing left beside it";
    }
    EXPECT_TRUE(documentController().documents().isEmpty()) << "quit closed it";
    {
        Launch launch{QString()};
        ASSERT_TRUE(launch.controller.applicationDidFinishLaunching());
        ASSERT_EQ(documentController().documents().size(), 1);
        EXPECT_EQ(documentIDOf(package), made) << "the second launch opens the same package";
    }
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST(ZARNControllerOpening, TheFirstLaunchConvertsTheAccountsFileOfAnEarlierVersion)
{
    const QString product = TLMApplicationSupportFolder();
    ASSERT_TRUE(QDir().mkpath(product));
    const QString legacy = QDir(product).filePath("Accounts.plist");
    const QString package = QDir(product).filePath("Accounts.tlaccounts");
    QDir(package).removeRecursively();
    QFile::remove(legacy);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALLOMIR_SOURCE_DIR "/tests/store/fixtures/Old.plist"), legacy));
    const QByteArray bytes = readTestFile(legacy);
    TestPrompter prompter;
    prompter.answers = {1}; // the offer to move the new document: Cancel
    {
        Launch launch{QString()};
        ASSERT_TRUE(launch.controller.applicationDidFinishLaunching());

        // No question where the new document goes: the product folder is its first place.
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].statement, "Where would you like to keep your Accounts document?");
        ASSERT_EQ(documentController().documents().size(), 1);
        EXPECT_EQ(documentController().frontDocument()->fileURL(), QUrl::fromLocalFile(package));
        EXPECT_EQ(documentController().firstDocumentFilePath(), QString()) << "taken";
        EXPECT_EQ(launch.launchWindows, 0);
        EXPECT_EQ(
            textOnFile(QDir(package).filePath("Accounts.db"), "SELECT group_concat(name) FROM accounts"),
            "Checking,Savings");
    }
    EXPECT_EQ(readTestFile(legacy), bytes);
    QFile::remove(legacy);
    QDir(package).removeRecursively();
}

TEST(ZARNControllerOpening, MoveAfterConversion)
{
    enum class Target { itself, existingItem, existingItemAndTheMoveFails, cancelled };
    const struct
    {
        const char *name;
        Target target;
        bool moved;
    } cases[] = {
        {"the document itself stays where it is", Target::itself, false},
        {"an existing item is replaced", Target::existingItem, true},
        {"a failed move keeps the existing item", Target::existingItemAndTheMoveFails, false},
        {"cancelled", Target::cancelled, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        const QString original = makePackage(folder, "Accounts");
        const QString existing = folder.filePath("Existing.tlaccounts");
        ASSERT_TRUE(QDir().mkpath(existing));
        ASSERT_TRUE(writeTestFile(QDir(existing).filePath("keep"), "existing"));
        TestPrompter prompter;
        ZARNController controller;
        ASSERT_NE(documentController().openDocumentWithContentsOfURL(QUrl::fromLocalFile(original), true),
                  nullptr);
        const QString chosen = c.target == Target::itself      ? original
                               : c.target == Target::cancelled ? QString()
                                                               : folder.filePath("Existing");
        documentController().setFilePanelChooser([&](const TLMFilePanelRequest &) { return chosen; });
        // The document's move onto the chosen name fails; putting the existing item back does not.
        std::optional<FileStepRecorder> failingMove;
        int movesOntoTheName = 0;
        if (c.target == Target::existingItemAndTheMoveFails)
            failingMove.emplace([&](QVFileManagerPrivate::FileStep step, const QString &path) {
                return step == QVFileManagerPrivate::FileStep::Rename && path == existing &&
                               movesOntoTheName++ == 0
                           ? EIO
                           : 0;
            });

        controller.offerToMoveFirstAccountsDocument();
        failingMove.reset();
        ASSERT_EQ(prompter.asked.size(), 1) << c.name;
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Continue", "Cancel"})) << c.name;
        TLMAccountsDocument *document = documentController().frontDocument();
        ASSERT_NE(document, nullptr) << c.name;
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(c.moved ? existing : original)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(QDir(c.moved ? existing : original).filePath("Accounts.db"))) << c.name;
        EXPECT_EQ(QFileInfo::exists(QDir(existing).filePath("keep")), !c.moved) << c.name;
        EXPECT_EQ(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            c.moved ? 1 : 2)
            << c.name << ": nothing set aside is left";
        documentController().setFilePanelChooser({});
        EXPECT_TRUE(controller.applicationShouldTerminate());
    }
}

TEST(ZARNControllerOpening, DeferredOpenWaitsForTheDocument)
{
    QTemporaryDir folder;
    const QString first = makePackage(folder, "First");
    const QString second = makePackage(folder, "Second");
    TestPrompter prompter;
    ZARNController controller;
    TLMAccountsDocument *held =
        documentController().openDocumentWithContentsOfURL(QUrl::fromLocalFile(first), true);
    ASSERT_NE(held, nullptr);

    // Not yet open in its window: the request waits.
    ASSERT_TRUE(controller.application_openFile(second));
    EXPECT_EQ(controller.pendingOpenFilePath(), second);
    QTest::qWait(3 * ZARNController::deferredOpenMilliseconds);
    EXPECT_EQ(documentController().documents(), QList<TLMAccountsDocument *>{held});

    // The same file: nothing is reopened.
    held->setOpeningState(TLMAccountsDocument::openingStateOpen);
    controller.deferredOpenFile(first);
    EXPECT_EQ(documentController().documents(), QList<TLMAccountsDocument *>{held});

    // Once open, the waiting request closes it and opens the other.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<TLMAccountsDocument *> documents = documentController().documents();
            return documents.size() == 1 && documents.first()->fileURL() == QUrl::fromLocalFile(second);
        },
        2000));
    EXPECT_TRUE(controller.applicationShouldTerminate());
}
