// The application's delegate: the questions of a new version, the stored document location, the
// folders and the alert when one cannot be had, the launch's counters and the preferences file
// written at quit.

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "app/ZARNSystemClockWatch.h"
#include "checks/addresses/TLMContactsPickerServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVPropertyList.h"
#include "platform/QVUserDefaults.h"
#include "support/TestPrompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// The tests call the controller's launch, question and folder steps directly and watch them
// through substitutes: a prompter that records questions and supplies button indexes, hooks that
// take the place of opening, revealing and badge counting, and an observer that counts
// notifications. Preferences, user defaults and the support folders are shared across the process,
// so what one test leaves behind can reach the next. This helper empties the given preferences and
// removes their file, which makes the following launch a first run; the launch test calls it again
// at its end to leave nothing stored.
void startFresh(TLMPreferences &preferences)
{
    preferences.initWithDictionary(QVariantMap());
    QFile::remove(TLMPreferencesFilePath());
}

} // namespace

// The picker comes with the controller's construction and goes with its destruction, so the inner
// block is what ends its life before the last check. The first check also fails if an earlier
// controller is still alive.
TEST(ZARNController, InstallsTheContactsPickerForTheCheckAddressWindowsWhileItLives)
{
    ASSERT_EQ(TLMSharedContactsPicker(), nullptr);
    {
        ZARNController controller;
        EXPECT_NE(TLMSharedContactsPicker(), nullptr);
    }
    EXPECT_EQ(TLMSharedContactsPicker(), nullptr);
}

TEST(ZARNController, QuestionsOfANewVersion)
{
    // The cases sit on both sides of two limits: the first question is asked at 1000 but no longer
    // at 1001, the second still at 1012 but not at 1013.
    const struct
    {
        const char *name;
        int highest;
        int questions;
    } cases[] = {
        {"from 1000: both", 1000, 2},
        {"from 1001: the second", 1001, 1},
        {"from 1012: the second", 1012, 1},
        {"from 1013: none", 1013, 0},
    };
    for (const auto &c : cases) {
        ZARNController controller;
        controller.Preferences_Init();
        TLMPreferences &preferences = *controller.preferences();
        // Both start as true, so that a single No to the second question can be seen to turn both
        // off.
        preferences.setShowMatchingItemsInEntryDetailMenus(true);
        preferences.setAutomaticallyPopUpEntryDetailMenus(true);
        TestPrompter prompter;
        // Answers are button indexes, 0 for Yes and 1 for No, used in the order of asking. From
        // 1000 they are Yes, then No. From 1001 the only question takes the leading 1, and the
        // other answer stays unused.
        prompter.answers = {c.questions == 2 ? 0 : 1, 1};
        controller.askNewVersionQuestions(c.highest);
        ASSERT_EQ(prompter.asked.size(), c.questions) << c.name;
        for (const QVPrompt &asked : prompter.asked) {
            EXPECT_EQ(asked.buttonTitles, QStringList({"Yes", "No"})) << c.name;
            EXPECT_TRUE(asked.title.isEmpty()) << c.name;
        }
        if (c.questions == 2) {
            EXPECT_TRUE(prompter.asked[0].statement.startsWith("Would you like Tallomir to enter decimal"));
            EXPECT_TRUE(preferences.automaticallyEnterDecimalSeparator()) << "Yes";
        }
        if (c.questions >= 1) {
            EXPECT_FALSE(preferences.showMatchingItemsInEntryDetailMenus()) << c.name << ": No";
            EXPECT_FALSE(preferences.automaticallyPopUpEntryDetailMenus()) << c.name;
        }
    }
}

TEST(ZARNController, LaunchCountsAndQuitWritesThePreferences)
{
    TestPrompter prompter;
    ZARNController controller;
    startFresh(*TLMPreferences::sharedPreferences());
    QStringList opened;
    controller.hooks().openURLOrFilePath = [&](const QString &path) { opened << path; };
    // The count is kept in the user defaults and may not start at zero, so the launch is measured
    // against the value before it.
    const qint64 uses = QVUserDefaults::integerForKey("useCount");
    int announced = 0;
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        TLMLanguageAndRegionSettingsDidChangeNotification, nullptr,
        [&](const QVNotification &) { ++announced; });

    ASSERT_TRUE(controller.applicationDidFinishLaunching());
    EXPECT_TRUE(prompter.asked.isEmpty()) << "a first run asks nothing";
    EXPECT_EQ(controller.initState(), ZARNController::launchedInitState);
    EXPECT_EQ(QVUserDefaults::integerForKey("useCount"), uses + 1);
    EXPECT_EQ(opened, QStringList({QString()})) << "no stored location: the open goes on without a path";
    const QList<QAction *> fileItems = controller.mainMenu().file_Menu()->actions();
    // Looked up by its title, so the test does not depend on the item's position in the menu.
    const auto moveTo = std::find_if(fileItems.begin(), fileItems.end(),
                                     [](const QAction *item) { return item->text() == "Move To..."; });
    ASSERT_NE(moveTo, fileItems.end());
    EXPECT_FALSE((*moveTo)->isEnabled()) << "until the document can be moved";
    EXPECT_TRUE(controller.isSystemTimeChangePending());
    EXPECT_EQ(controller.millisecondsToNextSystemTimeChange(),
              ZARNController::firstSystemTimeChangeDelayMilliseconds);
    EXPECT_TRUE(controller.systemClockWatch().isRunning());

    // The clock set forward past midnight: the badge follows at once, the next step is at the
    // following midnight.
    int badgeUpdates = 0;
    // Set after the launch, so the counter starts at zero and shows just the clock changes that
    // follow.
    controller.hooks().pendingScheduledEntryCounts = [&] {
        ++badgeUpdates;
        return QList<int>();
    };
    // Three whole days change the date at whatever hour the test runs. Run on the 10th at 15:00,
    // the clock reads the 13th at 15:00 and the next step is due on the 14th at 00:00.
    const QDateTime later = QDateTime::currentDateTime().addDays(3);
    // The override refers to a local variable, so it has to be removed before this test returns.
    QVSetCurrentDateOverride([&] { return later; });
    QVNotificationCenter::defaultCenter().postNotification(NSSystemClockDidChangeNotification);
    EXPECT_EQ(badgeUpdates, 1);
    EXPECT_EQ(controller.nextSystemTimeChangeDate(), QDateTime(later.date().addDays(1), QTime(0, 0)));
    QVNotificationCenter::defaultCenter().postNotification(NSSystemTimeZoneDidChangeNotification);
    EXPECT_EQ(badgeUpdates, 1) << "the same day";
    EXPECT_TRUE(controller.isSystemTimeChangePending());
    QVSetCurrentDateOverride(nullptr);
    // The one announcement is the launch's own.
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(controller.Internationalize()) << "unchanged settings announce nothing";
    EXPECT_EQ(announced, 1);
    QVNotificationCenter::defaultCenter().removeObserver(token);
    // The empty suffix stands for the support folder itself. A single group or other permission
    // bit on either folder fails the check.
    for (const char *folder : {"", "/Backups"})
        EXPECT_FALSE(QFileInfo(TLMApplicationSupportFolder() + folder).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
            << "private: " << folder;

    ASSERT_TRUE(controller.Preferences_Save());
    // Read back from the file, so the values checked are those really written, not those in
    // memory.
    const QVariantMap written = QVPropertyListFromFile(TLMPreferencesFilePath()).toMap();
    EXPECT_EQ(written.value("version").toInt(), 7);
    EXPECT_EQ(written.value("highestBundleVersion").toInt(), ZARNController::bundleVersion());
    EXPECT_GT(ZARNController::bundleVersion(), ZARNController::whatsNewBuild);
    EXPECT_EQ(written.value("appVersion").toString(),
              QStringLiteral(TALLOMIR_VERSION " (%1)").arg(ZARNController::bundleVersion()));

    // The next launch is neither a first run nor an update: no questions, and the location stored
    // in another letter case still means none.
    ZARNController next;
    ASSERT_TRUE(next.applicationDidFinishLaunching());
    EXPECT_TRUE(prompter.asked.isEmpty());
    QVariantMap stored = next.preferences()->asDictionary();
    // The upper-case path differs from the support folder in case alone and gives a null path,
    // while /srv/books below comes back unchanged.
    stored.insert("accountsFileLocation", TLMApplicationSupportFolder().toUpper());
    next.preferences()->initWithDictionary(stored);
    EXPECT_TRUE(next.lastAccountsFilePath().isNull());
    stored.insert("accountsFileLocation", QStringLiteral("/srv/books"));
    next.preferences()->initWithDictionary(stored);
    EXPECT_EQ(next.lastAccountsFilePath(), "/srv/books");
    startFresh(*next.preferences());
}

TEST(ZARNController, AFileInPlaceOfTheProductFolder)
{
    const QString product = TLMApplicationSupportFolder();
    ASSERT_TRUE(QDir(product).removeRecursively());
    // The folder above must exist, or the file standing in the product folder's place could not be
    // created.
    ASSERT_TRUE(QDir().mkpath(TLMMakerApplicationSupportFolder()));
    {
        // The block closes the file, so its text is on disk before the controller meets it.
        QFile file(product);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ZARNController controller;
    QStringList revealed;
    controller.hooks().revealInFileViewer = [&](const QString &path) { revealed << path; };
    TestPrompter prompter;
    // Index 1 picks "Go to Tallomir 2", which reveals the path; the construction still returns
    // false.
    prompter.answers = {1};
    EXPECT_FALSE(controller.constructNecessaryFileStructure());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement, "The \"Tallomir 2\" folder can't be created.");
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Quit", "Go to Tallomir 2"}));
    EXPECT_TRUE(prompter.asked[0].message.contains(product));
    EXPECT_EQ(revealed, QStringList({product}));
    EXPECT_FALSE(controller.applicationDidFinishLaunching()) << "the program cannot run";
    EXPECT_NE(controller.initState(), ZARNController::launchedInitState);
    QFile file(product);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me") << "the file is left alone";
    file.close();
    // With the obstacle gone the same controller succeeds, which also puts the folder back for
    // whatever runs next.
    ASSERT_TRUE(QFile::remove(product));
    EXPECT_TRUE(controller.constructNecessaryFileStructure());
}
