// The delegate's opening of documents: the launch's last or default document, a missing one, the
// first launch's conversion of an earlier version's file and the move offered after it, and the
// system's deferred opens.

#include "TestSourcePaths.h"
#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentWindows.h"
#include "app/ZARNController.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMPackageCheckAhead.h"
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
    // Raised by the hook in place of opening the launch window, so a test can tell whether the
    // launch fell back to it.
    int launchWindows = 0;

    explicit Launch(const QString &location)
    {
        // The preferences object and its file are shared by the whole test program. Both are
        // emptied, so that only `location` can influence this launch.
        TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
        QFile::remove(TLMPreferencesFilePath());
        EXPECT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
        controller.hooks().launchWindowOpen = [this] { ++launchWindows; };
        // Stored where the launch reads it.
        if (!location.isEmpty()) {
            // The folders must exist before the preferences are saved into them. Saving matters
            // because applicationDidFinishLaunching reads the location from the file; an empty
            // `location` skips all this and imitates a first launch.
            EXPECT_TRUE(controller.constructNecessaryFileStructure());
            controller.Preferences_Init();
            controller.preferences()->setAccountsFileLocation(location);
            EXPECT_TRUE(controller.Preferences_Save());
        }
    }
    ~Launch()
    {
        // Terminating closes the open documents, which has to happen before the preferences are
        // wiped. Tests rely on it when they expect no documents after the Launch's scope.
        EXPECT_TRUE(controller.applicationShouldTerminate());
        TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
        QFile::remove(TLMPreferencesFilePath());
    }
    // The hook holds this, so a copy would go on counting into the first object.
    Launch(const Launch &) = delete;
    Launch &operator=(const Launch &) = delete;
};

// Read from the database file itself. A package made anew gets another ID, so equal IDs mean the
// same document.
QString documentIDOf(const QString &package)
{
    return textOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")),
                      "SELECT documentID FROM general");
}

} // namespace

TEST(ZARNControllerOpening, LaunchWithADeletedLastDocument)
{
    QTemporaryDir folder;
    // Made and then removed, so the path is a proper package path with nothing behind it.
    const QString gone = makePackage(folder, "Gone");
    ASSERT_TRUE(QDir(gone).removeRecursively());
    TestPrompter prompter;
    Launch launch(gone);

    // The launch still succeeds: a missing last document is reported in one alert and is not a
    // failure to start.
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

// A damaged document that did not open, the user having left its alert or the document being
// beyond repair, is not the one the next launch opens without asking: the last document that
// opened stays the last.
TEST(ZARNControllerOpening, ADamagedDocumentThatDidNotOpenIsNotTheLastDocument)
{
    QTemporaryDir folder;
    const QString household = makePackage(folder, "Household");
    // The package is given a row in `folders` before that table is damaged in the file, so the
    // harm lies in one table while the rest can be read.
    const QString damaged =
        makePackage(folder, "Damaged",
                    "UPDATE general SET appVersion='" TALLOMIR_VERSION "';"
                    "INSERT INTO folders (name,creator,number) VALUES ('Archive',0,10009)");
    ASSERT_TRUE(corruptTableOnFile(QDir(damaged).filePath("Accounts.db"), "folders"));
    // Lacks a whole table, which leads to the refusal without repair, unlike the damaged table
    // above.
    const QString broken = makePackage(folder, "Broken", "DROP TABLE creators");
    const struct
    {
        const char *name;
        QString path;
        // What the prompter answers, in order, to the questions asked while the document is
        // opened.
        QList<qint64> answers;
    } cases[] = {
        {"Escape at the damage alert", damaged, {2}},
        {"damaged beyond repair", broken, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestPrompter prompter;
        prompter.answers = c.answers;
        // Each case starts over with a launch that opens Household, so Household is the last
        // document before the damaged one is tried.
        Launch launch(household);
        ASSERT_TRUE(launch.controller.applicationDidFinishLaunching());
        ASSERT_EQ(documentController().documents().size(), 1);
        TLMPreferences *preferences = launch.controller.preferences();
        // The bookmark holds the path as UTF-8 bytes here, which is why it can be compared and set
        // as text.
        ASSERT_EQ(QString::fromUtf8(preferences->lastAccountsFileBookmark()), household);

        // Null says that no document came of it. The bookmark must be written only after an
        // opening succeeds, or the next launch would meet the same damage without being asked.
        EXPECT_EQ(documentController().openDocumentWithContentsOfURL(QUrl::fromLocalFile(c.path), true),
                  nullptr);

        EXPECT_FALSE(prompter.asked.isEmpty());
        EXPECT_NE(preferences->accountsFileLocation(), c.path);
        EXPECT_EQ(QString::fromUtf8(preferences->lastAccountsFileBookmark()), household);

        // Where it was the last document already, nothing is left to open it again.
        preferences->setAccountsFileLocation(c.path);
        preferences->setLastAccountsFileBookmark(c.path.toUtf8());
        // Given again, because the first attempt may have used the answers up.
        prompter.answers = c.answers;
        EXPECT_EQ(documentController().openDocumentWithContentsOfURL(QUrl::fromLocalFile(c.path), true),
                  nullptr);
        // An empty location reads back as the program's own folder, which names no document.
        EXPECT_EQ(preferences->accountsFileLocation(), TLMApplicationSupportFolder());
        EXPECT_TRUE(preferences->lastAccountsFileBookmark().isEmpty());
    }
}

TEST(ZARNControllerOpening, LaunchWithoutALastDocumentOpensTheDefaultOne)
{
    const QString package = QDir(TLMApplicationSupportFolder()).filePath("Accounts.tlaccounts");
    // The application's folder is shared with other tests. A package left there would be opened,
    // and the check that an absent one is made would prove nothing.
    QDir(package).removeRecursively();
    TestPrompter prompter;
    // Kept outside the two blocks, so the ID seen in the first launch can be compared with that of
    // the second.
    QString made;
    {
        // The braces are needed: with parentheses, Launch launch(QString()) would declare a
        // function.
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
        // Lists names that begin with a dot, hidden ones included, to catch a temporary package
        // left over from making the new one.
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
        // An equal ID proves that the second launch opened the document; one made again in the
        // same place would carry a new ID.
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
    // The conversion needs an old file and no new package in the product folder, so whatever an
    // earlier test left of either is removed first.
    QDir(package).removeRecursively();
    QFile::remove(legacy);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALLOMIR_SOURCE_DIR "/tests/store/fixtures/Old.plist"), legacy));
    // Kept to show at the end that the conversion only reads the old file and leaves it byte for
    // byte as it was.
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
    // Without this, a later test that launches with no location would find the old file and
    // convert it.
    QFile::remove(legacy);
    QDir(package).removeRecursively();
}

TEST(ZARNControllerOpening, TheConvertedDocumentShowsTheAccountTheEarlierVersionHadSelected)
{
    const QString product = TLMApplicationSupportFolder();
    ASSERT_TRUE(QDir().mkpath(product));
    const QString legacy = QDir(product).filePath("Accounts.plist");
    const QString package = QDir(product).filePath("Accounts.tlaccounts");
    QDir(package).removeRecursively();
    QFile::remove(legacy);
    // Checking, the file's first account, hidden: the lists of the new document put it last.
    QByteArray file = readTestFile(QStringLiteral(TALLOMIR_SOURCE_DIR "/tests/store/fixtures/Old.plist"));
    // The text to replace includes the fixture's tabs and line breaks and has to match exactly.
    // Otherwise replace changes nothing, and the check after it stops the test.
    file.replace("<integer>9</integer>\n\t\t\t<key>number</key>\n\t\t\t<integer>1</integer>",
                 "<integer>9</integer>\n\t\t\t<key>hidden</key>\n\t\t\t<true/>\n\t\t\t<key>number</key>"
                 "\n\t\t\t<integer>1</integer>");
    ASSERT_TRUE(file.contains("<key>hidden</key>"));
    {
        // The block ends the QFile's life, which flushes and closes it before the launch reads the
        // file.
        QFile out(legacy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    TestPrompter prompter;
    prompter.answers = {1}; // the offer to move the new document: Cancel
    const bool quit = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
    {
        Launch launch{QString()};
        // Supplies the window controllers that the checks below look into; the launches without
        // this call are tested by their documents alone.
        TLMDocumentWindows::install(launch.controller);
        // What an older preferences file kept: the number of the account it had selected, Savings.
        TLMPreferences::updateData().insert(QStringLiteral("2.5"),
                                            QVariantMap{{QStringLiteral("selectedAccountNumber"), 2}});
        // With Checking hidden and so listed last, the number 2 and the second place mean
        // different accounts: number 2 is Savings, the second in the list is Checking. The result
        // shows that the kept value is matched by number.
        ASSERT_TRUE(launch.controller.applicationDidFinishLaunching());
        ASSERT_EQ(documentController().documents().size(), 1);
        TLMAccountsDocument *document = documentController().frontDocument();
        // The window picks its account as the document opens, so the account is read only after
        // that has ended.
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
        auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->currentAccount(), nullptr);
        EXPECT_EQ(window->currentAccount()->name(), QStringLiteral("Savings"));
        // The Launch closes the document at the end of this block, so the preference must be off
        // before then. It comes after the launch because the launch loads the preferences itself.
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
    }
    // The closed window leaves work for the event loop; it has to be done before the factory and
    // the closer are taken away.
    QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quit);
    TLMPreferences::updateData().clear();
    // Both are static and were put in place for a controller that is gone by now, so they are
    // cleared for the tests that follow.
    TLMAccountsDocument::setWindowControllerFactory(nullptr);
    TLMAccountsDocumentController::setDocumentCloser(nullptr);
    QFile::remove(legacy);
    QDir(package).removeRecursively();
}

TEST(ZARNControllerOpening, MoveAfterConversion)
{
    // What the file panel answers in each case, with one variant in which the move itself fails.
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
        // Marks the existing item: the file is still there afterwards unless the item was
        // replaced.
        ASSERT_TRUE(writeTestFile(QDir(existing).filePath("keep"), "existing"));
        TestPrompter prompter;
        ZARNController controller;
        ASSERT_NE(documentController().openDocumentWithContentsOfURL(QUrl::fromLocalFile(original), true),
                  nullptr);
        // "Existing" is given without its extension, as a user would type it, and the document is
        // expected at Existing.tlaccounts. An empty string is what a cancelled panel returns.
        const QString chosen = c.target == Target::itself      ? original
                               : c.target == Target::cancelled ? QString()
                                                               : folder.filePath("Existing");
        documentController().setFilePanelChooser([&](const TLMFilePanelRequest &) { return chosen; });
        // The document's move onto the chosen name fails; putting the existing item back does not.
        std::optional<FileStepRecorder> failingMove;
        // Counts the renames onto the existing name: the first is the document's move, the second
        // puts the item that was set aside back.
        int movesOntoTheName = 0;
        if (c.target == Target::existingItemAndTheMoveFails)
            failingMove.emplace([&](QVFileManagerPrivate::FileStep step, const QString &path) {
                // The counter comes last in the condition, so it rises only for renames onto that
                // name. The first one gets EIO; later ones, and other steps, get 0 and go ahead.
                return step == QVFileManagerPrivate::FileStep::Rename && path == existing &&
                               movesOntoTheName++ == 0
                           ? EIO
                           : 0;
            });

        controller.offerToMoveFirstAccountsDocument();
        // Ends the interception before the checks and the closing of the document, which do file
        // work of their own.
        failingMove.reset();
        ASSERT_EQ(prompter.asked.size(), 1) << c.name;
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Continue", "Cancel"})) << c.name;
        TLMAccountsDocument *document = documentController().frontDocument();
        ASSERT_NE(document, nullptr) << c.name;
        // The open document must follow its package: the new address after a move, the old one
        // when nothing was moved or the move failed.
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(c.moved ? existing : original)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(QDir(c.moved ? existing : original).filePath("Accounts.db"))) << c.name;
        EXPECT_EQ(QFileInfo::exists(QDir(existing).filePath("keep")), !c.moved) << c.name;
        // A completed move leaves one item, the document under the chosen name; otherwise the
        // original and the existing item make two. Hidden names are listed too, so an item still
        // set aside would raise the count.
        EXPECT_EQ(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            c.moved ? 1 : 2)
            << c.name << ": nothing set aside is left";
        // The chooser refers to `chosen`, which ends with this pass, so it is removed before then.
        documentController().setFilePanelChooser({});
        // Closes the document, so that the next case's front document is its own.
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
    // Opened directly, without a launch or document windows. Its state stays short of open until
    // the test sets it by hand, which is what keeps the request waiting.
    TLMAccountsDocument *held =
        documentController().openDocumentWithContentsOfURL(QUrl::fromLocalFile(first), true);
    ASSERT_NE(held, nullptr);

    // Not yet open in its window: the request waits.
    ASSERT_TRUE(controller.application_openFile(second));
    EXPECT_EQ(controller.pendingOpenFilePath(), second);
    // Its package's full check began with the request, not with the open.
    std::future<bool> check =
        TLMPackageCheckAhead::take(QDir(second).filePath(QStringLiteral("Accounts.db")));
    // A valid future shows that a check of this very database had been started. take hands it
    // over, and get waits for its result.
    ASSERT_TRUE(check.valid());
    EXPECT_TRUE(check.get());
    // Long enough for the deferred open to come round several times, so it has really tried and
    // put itself off again.
    QTest::qWait(3 * ZARNController::deferredOpenMilliseconds);
    EXPECT_EQ(documentController().documents(), QList<TLMAccountsDocument *>{held});

    // The same file: nothing is reopened.
    held->setOpeningState(TLMAccountsDocument::openingStateOpen);
    // Asking for the file that is already open keeps the same document object, and the request for
    // Second outlives it.
    controller.deferredOpenFile(first);
    EXPECT_EQ(documentController().documents(), QList<TLMAccountsDocument *>{held});

    // Once open, the waiting request closes it and opens the other.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<TLMAccountsDocument *> documents = documentController().documents();
            // Both conditions are needed: one document shows that First was closed, and the
            // address shows that the one left is Second.
            return documents.size() == 1 && documents.first()->fileURL() == QUrl::fromLocalFile(second);
        },
        2000));
    EXPECT_TRUE(controller.applicationShouldTerminate());
}
