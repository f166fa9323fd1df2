// Check for Updates with its real windows on the offscreen platform, fed by a stand-in for the
// network: the offer and its texts, the more-information address, the up-to-date and error
// windows, Skip and the background check, Cancel, and release notes that load nothing and open
// only web links.

#include "app/QVUpdateCheck.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVSystemVersion.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVUserDefaults.h"
#include "support/TestEventLoop.h"
#include "support/TestUpdateFeed.h"
#include "sync/updates/QVUpdateBundle.h"
#include "sync/updates/QVUpdateSkippedVersions.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

const QString feedAddress = QStringLiteral("https://updates.quorvex.example/tallomir.xml");
const QString pageAddress = QStringLiteral("https://www.quorvex.example/tallomir/updates");

// The version fills both the version element and the heading. The message is escaped HTML, so for
// 2.6 the reader gets a heading that shows as "Tallomir 2.6". All three arguments are put in at
// once, so a percent sign in extra is left alone. The extra elements come before the message.
QString item(const char *version, const char *build, const QString &extra = {})
{
    return QStringLiteral("<updateItem><version>%1</version><bundleVersion>%2</bundleVersion>%3"
                          "<message>&lt;h1&gt;Tallomir %1&lt;/h1&gt;</message></updateItem>")
        .arg(QLatin1String(version), QLatin1String(build), extra);
}

// feedLevel holds elements that belong to the whole feed, such as its moreInfoURL, and comes
// before the items.
QByteArray feed(const QStringList &items, const QString &feedLevel = {})
{
    return QStringLiteral("<updates>%1%2</updates>").arg(feedLevel, items.join(QString())).toUtf8();
}

// Records the addresses that would go to the browser. As a member of the fixture it is installed
// before SetUp and removed after TearDown, so a late result can't reach a real browser either.
class UpdateRecordingOpener : public QVURLOpener
{
public:
    UpdateRecordingOpener() { QVURLOpener::setShared(this); }
    ~UpdateRecordingOpener() override { QVURLOpener::setShared(nullptr); }
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// Tallomir 2.5 (300) on system 12.6.1, with the feed and the page at the addresses above.
class QVUpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from the values of this build and replaces the ones the tests depend on, so the
        // expected texts don't change with the build's own version.
        QVUpdateBundle bundle = QVUpdateBundle::ofThisBuild();
        bundle.shortVersion = QStringLiteral("2.5");
        bundle.version = 300;
        bundle.updatesURL = feedAddress;
        bundle.moreInfoURL = pageAddress;
        QVUpdateBundle::setCurrent(bundle);
        QVSetOperatingSystemVersionOverride({12, 6, 1});
        // A version skipped earlier would keep a background check from offering it.
        QVUserDefaults::removeObject(QVUpdateSkippedVersions::defaultsKey);
        // No keys count as held, whatever the keyboard is doing while the tests run. Alt changes
        // which items a check considers.
        savedModifiers = ZARNController::keyboardModifiers;
        ZARNController::keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    }
    void TearDown() override
    {
        // The windows belong to the shared check object and outlive the test, so one left open
        // would look like a result to the next test.
        for (ZARNWindow *window : {check->updateCheckWindow(), check->updateWindow(),
                                   check->noUpdatesWindow(), check->errorWindow()})
            window->hide();
        // A result still on its way lands before the next test starts.
        EXPECT_TRUE(settled());
        // Comes after the wait, since a result that lands during it can show this window again.
        // The restoring below also has to wait, so that such a result is still handled with this
        // test's versions and keys.
        check->noUpdatesWindowOKButton();
        ZARNController::keyboardModifiers = savedModifiers;
        QVUserDefaults::removeObject(QVUpdateSkippedVersions::defaultsKey);
        QVSetOperatingSystemVersionOverride({});
        QVUpdateBundle::resetCurrent();
    }
    // Changes a copy of the current bundle and sets it again, so the fields that change() doesn't
    // touch keep their values.
    void setBundle(const std::function<void(QVUpdateBundle &)> &change)
    {
        QVUpdateBundle bundle = QVUpdateBundle::current();
        change(bundle);
        QVUpdateBundle::setCurrent(bundle);
    }
    // Waits for `window` to show, and for the worker to have handed its result over.
    ::testing::AssertionResult shows(ZARNWindow *window)
    {
        // Returning an AssertionResult makes a failed ASSERT_TRUE name the window that was
        // missing.
        if (TestSpinEventLoop(10000, [&] { return window->isVisible(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << window->objectName().toStdString() << " never showed";
    }
    // Turns the event loop until every check started has had its result.
    bool settled()
    {
        // False when the time runs out with a check still pending, so callers have to test the
        // result.
        return TestSpinEventLoop(10000, [&] { return check->pendingChecks() == 0; });
    }
    // Runs a background check to its end.
    void runInBackground()
    {
        // A failed ASSERT in here leaves this helper but not the test that called it, which goes
        // on with its next line.
        check->checkForUpdatesInBackground();
        ASSERT_TRUE(settled());
    }
    // Looks through the four windows in turn and gives the text of the first label with that name.
    // A missing label gives, for example, "(no updateMessageField)", so the comparison fails with
    // a readable message and no null pointer is used.
    QString text(const char *name) const
    {
        for (ZARNWindow *window : {check->updateCheckWindow(), check->updateWindow(),
                                   check->noUpdatesWindow(), check->errorWindow()})
            if (auto *label = window->findChild<QLabel *>(QLatin1String(name)))
                return label->text();
        return QStringLiteral("(no %1)").arg(QLatin1String(name));
    }
    // Null when the window has no button of that name.
    QPushButton *button(ZARNWindow *window, const char *name) const
    {
        return window->findChild<QPushButton *>(QLatin1String(name));
    }

    // One object for the whole program: its windows and pending checks carry over between tests,
    // which is why TearDown settles it. The network and the opener below are made anew for each
    // test and are still there while TearDown waits.
    QVUpdateCheck *check = QVUpdateCheck::sharedUpdateCheck();
    TestUpdateFeed network;
    UpdateRecordingOpener opener;
    std::function<Qt::KeyboardModifiers()> savedModifiers;
};

} // namespace

TEST_F(QVUpdateCheckTest, OffersTheNewerVersionWithItsNotesAndOpensItsPage)
{
    // Both items are newer than the installed build 300, also 2.5 (305), which has the same short
    // version. The offer must be 2.6 (310).
    network.answer(feed({item("2.6", "310"), item("2.5", "305")}));
    check->checkForUpdates();
    EXPECT_TRUE(check->updateCheckWindow()->isVisible());
    EXPECT_TRUE(check->userInitiatedUpdateCheckInProgress());
    // The first check is still waiting for its result here. The request count below is read after
    // that result has come.
    check->checkForUpdates();
    ASSERT_TRUE(shows(check->updateWindow()));
    EXPECT_EQ(network.requests().size(), 1) << "a second check while one runs does nothing";
    EXPECT_FALSE(check->updateCheckWindow()->isVisible());
    EXPECT_FALSE(check->userInitiatedUpdateCheckInProgress());

    EXPECT_EQ(text("updateStatementField"), "A new version of Tallomir is available!");
    EXPECT_EQ(text("updateMessageField"),
              "Tallomir 2.6 (310) is now available.  You have version 2.5 (300).");
    EXPECT_EQ(check->updateWindow()->windowTitle(), "An update is available!");
    EXPECT_EQ(check->updateMessageWebView()->toPlainText(), "Tallomir 2.6");
    QLabel *icon = check->updateWindow()->findChild<QLabel *>("updateIconView");
    ASSERT_TRUE(icon);
    // A test program may have no window icon, so the label must lack a picture exactly when the
    // application does.
    EXPECT_EQ(icon->pixmap().isNull(), QApplication::windowIcon().isNull()) << "the application's icon shows";
    QPushButton *moreInfo = button(check->updateWindow(), "updateMoreInfoButton");
    ASSERT_TRUE(moreInfo);
    EXPECT_TRUE(moreInfo->isEnabled());
    moreInfo->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(pageAddress)});
    EXPECT_FALSE(check->updateWindow()->isVisible());
}

TEST_F(QVUpdateCheckTest, TheMoreInfoAddressIsTheFirstThereAndOnlyAWebPage)
{
    const QString itemPage = QStringLiteral("<moreInfoURL>https://www.quorvex.example/2.6</moreInfoURL>");
    const QString feedPage = QStringLiteral("<moreInfoURL>http://www.quorvex.example/feed</moreInfoURL>");
    // The first address present wins: the item's, then the feed's, then the build's. Its scheme is
    // tested after that choice, so a refused address isn't replaced by the next one. In the script
    // row the feed and the build both have a usable page, yet the result is empty.
    const struct
    {
        const char *name;
        QString itemLevel;
        QString feedLevel;
        QString buildSetting;
        const char *expected;
    } cases[] = {
        {"the item's own", itemPage, feedPage, pageAddress, "https://www.quorvex.example/2.6"},
        {"the feed's", {}, feedPage, pageAddress, "http://www.quorvex.example/feed"},
        {"the build's", {}, {}, pageAddress, "https://www.quorvex.example/tallomir/updates"},
        {"none", {}, {}, {}, ""},
        {"a script", "<moreInfoURL>javascript:alert(1)</moreInfoURL>", feedPage, pageAddress, ""},
        {"a file", {}, "<moreInfoURL>file:///etc/passwd</moreInfoURL>", pageAddress, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setBundle([&](QVUpdateBundle &bundle) { bundle.moreInfoURL = c.buildSetting; });
        network.answer(feed({item("2.6", "310", c.itemLevel)}, c.feedLevel));
        check->checkForUpdates();
        ASSERT_TRUE(shows(check->updateWindow()));
        // Reads the first character of the expected address, which is the terminating zero for an
        // empty string, so rows without a page give false.
        const bool hasPage = *c.expected;
        EXPECT_EQ(check->moreInfoURL(), QUrl(QLatin1String(c.expected)));
        EXPECT_EQ(check->updateMoreInfoButton()->isEnabled(), hasPage);
        EXPECT_EQ(check->updateWindow()->windowTitle(), hasPage ? "An update is available!" : "");
        // Closes the window before the next row; otherwise shows() would succeed at once on the
        // old one.
        button(check->updateWindow(), "updateWindowOKButton")->click();
        EXPECT_FALSE(check->updateWindow()->isVisible());
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(QVUpdateCheckTest, UpToDateAndUnreadableFeedsAnswerOnDemandOnly)
{
    // The last field is a pointer to the member function that returns the window this row expects.
    // Build 300 equals the installed one, so it is no update. An item without a bundleVersion is
    // passed over and counts as nothing new, not as an error, while XML that breaks off does count
    // as one.
    const struct
    {
        const char *name;
        QByteArray feed;
        QVError failure;
        ZARNWindow *(QVUpdateCheck::*window)() const;
    } cases[] = {
        {"up to date", feed({item("2.5", "300"), item("2.4", "200")}), {}, &QVUpdateCheck::noUpdatesWindow},
        {"no usable item",
         feed({"<updateItem><version>2.6</version></updateItem>"}),
         {},
         &QVUpdateCheck::noUpdatesWindow},
        {"does not parse", "<updates><updateItem>", {}, &QVUpdateCheck::errorWindow},
        {"download failure", {}, QVError("QNetworkReply", 3, "Host not found"), &QVUpdateCheck::errorWindow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A row with an error set makes the download fail; the others deliver their feed. The
        // setting holds for both the background check and the one on demand below.
        c.failure ? network.fail(c.failure) : network.answer(c.feed);
        runInBackground();
        for (ZARNWindow *window : {check->updateCheckWindow(), check->updateWindow(),
                                   check->noUpdatesWindow(), check->errorWindow()})
            EXPECT_FALSE(window->isVisible()) << "in the background: " << window->objectName().toStdString();

        check->checkForUpdates();
        // Calls the row's member function on the check object.
        ZARNWindow *window = (check->*c.window)();
        ASSERT_TRUE(shows(window));
        EXPECT_FALSE(check->updateWindow()->isVisible());
        // Return must reach the window's default button, so the window can be closed without the
        // mouse.
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(check->userInitiatedUpdateCheckInProgress());
    }
    // The labels keep their texts after their windows close, so they can be read here once for all
    // the rows.
    EXPECT_EQ(text("noUpdatesStatementField"), "You already have the newest version of Tallomir.");
    EXPECT_EQ(text("noUpdatesMessageField"), "Tallomir 2.5 (300) is the newest version available.");
    EXPECT_EQ(text("errorStatementField"), "Tallomir can't access the latest update information right now.");
    EXPECT_EQ(check->errorWindow()->objectName(), "errorWindow");

    // The window is already hidden, but click() still works on an enabled button.
    button(check->errorWindow(), "errorWindowMoreInfoButton")->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(pageAddress)});
    setBundle([](QVUpdateBundle &bundle) { bundle.moreInfoURL = QStringLiteral("file:///etc/passwd"); });
    // The network still fails as in the last row, so this check ends in the error window again,
    // now with an address that isn't a web page.
    check->checkForUpdates();
    ASSERT_TRUE(shows(check->errorWindow()));
    EXPECT_FALSE(button(check->errorWindow(), "errorWindowMoreInfoButton")->isEnabled());
}

TEST_F(QVUpdateCheckTest, AnHttpFeedIsNeverFetched)
{
    setBundle(
        [](QVUpdateBundle &bundle) { bundle.updatesURL = "http://updates.quorvex.example/tallomir.xml"; });
    // The answer is a valid feed with a newer version, so the error window can come from nothing
    // but the address.
    network.answer(feed({item("2.6", "310")}));
    check->checkForUpdates();
    ASSERT_TRUE(shows(check->errorWindow()));
    EXPECT_TRUE(network.requests().isEmpty());
}

TEST_F(QVUpdateCheckTest, CancelOrEscapeClosesTheProgressWindowAndTheResultStillComes)
{
    network.answer(feed({item("2.6", "310")}));
    check->checkForUpdates();
    ASSERT_TRUE(button(check->updateCheckWindow(), "cancelUpdateCheckButton"));
    // Escape hides the progress window but doesn't stop the check, so the offer below still
    // appears.
    QTest::keyClick(check->updateCheckWindow(), Qt::Key_Escape);
    EXPECT_FALSE(check->updateCheckWindow()->isVisible());
    ASSERT_TRUE(shows(check->updateWindow()));
    EXPECT_EQ(text("updateMessageField"),
              "Tallomir 2.6 (310) is now available.  You have version 2.5 (300).");
}

TEST_F(QVUpdateCheckTest, SkipKeepsABackgroundCheckQuietButNotOneOnDemand)
{
    // Both builds are above 300. After 2.6 is skipped, 2.5 (305) is still newer than the installed
    // one, which lets the second background run show that it isn't offered instead.
    network.answer(feed({item("2.6", "310"), item("2.5", "305")}));
    runInBackground();
    ASSERT_TRUE(check->updateWindow()->isVisible()) << "an update not skipped is offered in the background";
    EXPECT_TRUE(check->skipSkippedVersions());
    QPushButton *skip = button(check->updateWindow(), "updateWindowSkipButton");
    ASSERT_TRUE(skip);
    skip->click();
    EXPECT_FALSE(check->updateWindow()->isVisible());
    // Skipped versions are stored as a map from the short version to a list of builds, here 2.6
    // with the one build 310.
    EXPECT_EQ(QVUserDefaults::objectForKey(QVUpdateSkippedVersions::defaultsKey),
              QVariant(QVariantMap{{"2.6", QVariantList{qint64(310)}}}));

    runInBackground();
    EXPECT_FALSE(check->updateWindow()->isVisible()) << "nothing, even with 2.5 (305) in the feed";

    // A check on demand turns skipSkippedVersions off, so the skipped version is offered again.
    check->checkForUpdates();
    ASSERT_TRUE(shows(check->updateWindow()));
    EXPECT_FALSE(check->skipSkippedVersions());
    EXPECT_EQ(text("updateMessageField"),
              "Tallomir 2.6 (310) is now available.  You have version 2.5 (300).");
    // Build 310 is already in the stored list, which must not get it twice.
    skip->click();
    EXPECT_EQ(QVUserDefaults::objectForKey(QVUpdateSkippedVersions::defaultsKey),
              QVariant(QVariantMap{{"2.6", QVariantList{qint64(310)}}}))
        << "skipping again adds nothing";
}

TEST_F(QVUpdateCheckTest, TheBackgroundResultIsDroppedWhileACheckOnDemandRuns)
{
    network.answer(feed({item("2.6", "310")}));
    check->checkForUpdates();
    check->cancelUpdateCheckButton();
    // Hands over a background result directly. The event loop hasn't turned since the check on
    // demand began, so that check is still pending although its progress window was cancelled. The
    // versions differ to tell the results apart: 2.7 (320) must be dropped, although it is newer,
    // and 2.6 (310) must be the one shown.
    check->checkForUpdatesInBackground_Complete(QVUpdatesElement::parse(feed({item("2.7", "320")}), nullptr));
    EXPECT_FALSE(check->updateWindow()->isVisible());
    ASSERT_TRUE(shows(check->updateWindow()));
    EXPECT_EQ(text("updateMessageField"),
              "Tallomir 2.6 (310) is now available.  You have version 2.5 (300).");
}

TEST_F(QVUpdateCheckTest, AppStoreItemsCountWithAltHeld)
{
    // The newest version is in an appStoreUpdateItem. If such items weren't counted, the offer
    // would be 2.6 (310).
    network.answer(feed({item("2.6", "310"), "<appStoreUpdateItem><version>2.7</version><bundleVersion>320"
                                             "</bundleVersion><message>m</message></appStoreUpdateItem>"}));
    // Replaces the fixture's function before the check starts; TearDown puts the saved one back.
    ZARNController::keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
    check->checkForUpdates();
    ASSERT_TRUE(shows(check->updateWindow()));
    EXPECT_EQ(text("updateMessageField"),
              "Tallomir 2.7 (320) is now available.  You have version 2.5 (300).");
}

TEST_F(QVUpdateCheckTest, ReleaseNotesLoadNothingAndOpenOnlyWebLinks)
{
    QTemporaryDir folder;
    // The file really exists and has content, so an empty resource further down means that it
    // wasn't read, not that there was nothing to read.
    const QString picture = folder.filePath("picture.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a picture");
    file.close();
    // The path is filled in first and the whole text escaped afterwards, so that the HTML travels
    // through the XML feed as plain text.
    const QString notes =
        QStringLiteral("<p>Notes</p><img src=\"https://tracker.quorvex.example/pixel.png\">"
                       "<img src=\"%1\"><link rel=\"stylesheet\" href=\"https://cdn.quorvex.example/a.css\">"
                       "<a href=\"javascript:alert(1)\">script</a> <a href=\"file:///etc/passwd\">file</a> "
                       "<a href=\"https://www.quorvex.example/notes\">page</a>")
            .arg(QUrl::fromLocalFile(picture).toString())
            .toHtmlEscaped();
    network.answer(feed({item("2.6", "310", QStringLiteral("<message>%1</message>").arg(notes))}));
    check->checkForUpdates();
    ASSERT_TRUE(shows(check->updateWindow()));
    QTextBrowser *browser = check->updateMessageWebView();
    ASSERT_EQ(browser, check->updateWindow()->findChild<QTextBrowser *>("updateMessageWebView"));
    // Painting the browser makes it lay out its document, which is when pictures would be asked
    // for. Without this the checks below could pass because nothing had been drawn yet.
    browser->grab();
    // The feed itself is the one request allowed. The list would also hold the picture or the
    // style sheet if the notes had asked for them through the same network.
    EXPECT_EQ(network.requests(), QList<QUrl>{QUrl(feedAddress)}) << "the notes made no request";
    EXPECT_TRUE(browser->document()
                    ->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture))
                    .toByteArray()
                    .isEmpty())
        << "no file is read";

    // Taken before the links are followed, to show afterwards that none of them replaced the
    // notes.
    const QString shown = browser->toHtml();
    for (const char *link :
         {"javascript:alert(1)", "file:///etc/passwd", "https://www.quorvex.example/notes"})
        Q_EMIT browser->anchorClicked(QUrl(QLatin1String(link)));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://www.quorvex.example/notes")});
    EXPECT_EQ(browser->toHtml(), shown) << "the window stays on its notes";
    // The notes are set as text and have no address; a link opened inside the browser would have
    // given it one.
    EXPECT_TRUE(browser->source().isEmpty());
}

TEST_F(QVUpdateCheckTest, TheLaunchChecksInTheBackgroundWhenAskedAndTheMenuItemOnDemand)
{
    network.answer(feed({item("2.5", "300")}));
    for (const bool preference : {true, false}) {
        SCOPED_TRACE(preference ? "checking at launch" : "not checking at launch");
        // Clears the preferences in memory and on disk, so neither an earlier test nor the first
        // pass decides whether this launch checks.
        TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
        QFile::remove(TLMPreferencesFilePath());
        // The list of requests grows over both passes. The first pass goes from 0 to 1 at launch
        // and to 2 with the menu item; the second starts at 2 and must still have 2 after its
        // launch.
        const qsizetype before = network.requests().size();
        {
            ZARNController controller;
            ASSERT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
            // Empty hooks keep the launch from opening windows or documents that have nothing to
            // do with the check.
            controller.hooks().launchWindowOpen = [] {};
            controller.hooks().openDefaultDocument = [] {};
            controller.hooks().showWhatsNew = [] {};
            // Has to come before applicationDidFinishLaunching, which is where the background
            // check starts.
            QVUpdateCheck::install(controller);
            ASSERT_TRUE(controller.constructNecessaryFileStructure());
            controller.Preferences_Init();
            controller.preferences()->setCheckForUpdates(preference);
            ASSERT_TRUE(controller.Preferences_Save());
            ASSERT_TRUE(controller.applicationDidFinishLaunching());
            // Without this wait a quiet result couldn't be told from one that hasn't arrived.
            EXPECT_TRUE(settled());
            EXPECT_EQ(network.requests().size(), before + (preference ? 1 : 0));
            EXPECT_FALSE(check->noUpdatesWindow()->isVisible())
                << "a background check that finds nothing is quiet";

            QAction *menuItem = ZARNMainMenu::itemWithTag(controller.mainMenu().tallomirMenu(),
                                                          ZARNMainMenu::checkForUpdatesTag);
            ASSERT_TRUE(menuItem);
            EXPECT_EQ(menuItem->text(), "Check for Updates...");
            EXPECT_TRUE(menuItem->isEnabled());
            // The menu item must work in both passes, whatever the preference says about
            // launching.
            menuItem->trigger();
            ASSERT_TRUE(shows(check->noUpdatesWindow()));
            button(check->noUpdatesWindow(), "noUpdatesWindowOKButton")->click();
            EXPECT_TRUE(controller.applicationShouldTerminate());
        }
        // Leaves no saved preference behind for the tests that follow.
        TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
        QFile::remove(TLMPreferencesFilePath());
    }
}
