// The help offer and the rating request over a real document: their thresholds of launches,
// product-folder date and age and entered entries (imported ones never count), the order between
// them, the wait while a sheet is up or the user is busy, and the user default set whichever button
// was clicked.

#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentWindows.h"
#include "app/ZARNController.h"
#include "foundation/dates/QVClock.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVUserDefaults.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/ZARNWindow.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Stands in for the current moment in every test of the fixture, so the folder ages in the tables
// below are exact offsets from it.
const QDateTime helpOfferNow(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
// More than six years before helpOfferNow. As a folder date it meets both the date and the age
// rules, and as the last user event it means a user long idle.
const QDateTime longAgo(QDate(2020, 1, 1), QTime(12, 0), QTimeZone::utc());

// Registers itself as the shared opener for as long as it lives, so a link chosen in an alert is
// recorded here. It has to be constructed before the alert is answered, and its destructor leaves
// null as the shared opener rather than restoring an earlier one.
class HelpOfferRecordingOpener : public QVURLOpener
{
public:
    HelpOfferRecordingOpener() { QVURLOpener::setShared(this); }
    ~HelpOfferRecordingOpener() override { QVURLOpener::setShared(nullptr); }
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// SetUp replaces process-wide state (clock, folder date, last user event, quit preference, three
// user defaults) and opens a package with one account. TearDown undoes this in an order that lets
// the closing document and the controller still run under the replacements.
class HelpOffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedQuit = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
        savedFolderDate = ZARNController::productFolderCreationDate;
        savedLastEvent = ZARNController::lastUserEventTimestamp;
        // Both functions read the fixture's members when called, so a test only assigns folderMade
        // or lastEvent and the next question sees the new value. They hold this, which is why
        // TearDown must put the saved functions back before the fixture goes.
        ZARNController::productFolderCreationDate = [this] { return folderMade; };
        ZARNController::lastUserEventTimestamp = [this] {
            return QVTimeIntervalSinceReferenceDate(lastEvent);
        };
        QVSetCurrentDateOverride([] { return helpOfferNow; });
        // A key that was absent is saved as an invalid QVariant, which TearDown later reads as an
        // order to remove the key again.
        for (const char *key : {"showedHelpOffer", "showedRatingPlea", "useCount"})
            saved[key] = QVUserDefaults::objectForKey(key);
        controller = std::make_unique<ZARNController>();
        controller->Preferences_Init();
        ASSERT_TRUE(controller->installDocumentController({QStringLiteral("tallomir")}));
        TLMDocumentWindows::install(*controller);
        // Account 0/1 is the one that the rows of setEntries name in accountCreator and
        // accountNumber.
        const QString package = makePackage(
            folder, "Home",
            "INSERT INTO accounts (name,creator,number,version,hidden) VALUES ('Checking',0,1,28,0);");
        document = TLMDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
            QUrl::fromLocalFile(package), true);
        ASSERT_NE(document, nullptr);
        // The call above returns before the document is fully open; this runs the event loop for
        // up to 2 seconds until it is.
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early, since TearDown still runs then, and in NoDocumentNoOffer,
        // which closes the document itself.
        if (document)
            EXPECT_TRUE(TLMDocumentController::sharedDocumentController().closeOpenDocument());
        EXPECT_TRUE(controller->applicationShouldTerminate());
        // Work queued by the closing window has to finish while the controller still exists, so
        // the reset comes after this wait.
        QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
        controller.reset();
        QVSetCurrentDateOverride(nullptr);
        ZARNController::productFolderCreationDate = savedFolderDate;
        ZARNController::lastUserEventTimestamp = savedLastEvent;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            it.value().isValid() ? QVUserDefaults::setObject(it.key(), it.value())
                                 : QVUserDefaults::removeObject(it.key());
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(savedQuit);
    }
    // The document's entries: `entered` by the user and `imported` from a bank's file.
    void setEntries(int entered, int imported)
    {
        // The recursive query counts from 1 to entered + imported and marks the rows after
        // `entered` with flags 8193 (8192 + 1) instead of 1. With 24 and 500 it makes 524 rows: 1
        // to 24 entered, 25 to 524 imported. The recursion yields its first row even for a total
        // of 0, so the final WHERE drops it. Deleting first makes each call replace the entries of
        // the one before.
        const QByteArray sql =
            QStringLiteral("DELETE FROM entries;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO entries (accountCreator,accountNumber,creator,number,entryFlags) "
                           "SELECT 0,1,0,i,CASE WHEN i<=%2 THEN 1 ELSE 8193 END FROM n WHERE %1>0;")
                .arg(entered + imported)
                .arg(entered)
                .toUtf8();
        ASSERT_EQ(QVsqlite3_exec(document->database(), sql.constData()), SQLITE_OK);
    }
    // Answers the alert that shows next with the button at `index`; records its statement.
    void answerSoon(const char *alertName, int index)
    {
        // Has to be called before the code that shows the alert: that code returns only after the
        // answer, so the timer must fire in the event loop that runs while the alert is up.
        QTimer::singleShot(20, controller.get(), [this, alertName, index] {
            auto *alert = controller->findChild<QVAlert *>(alertName);
            ASSERT_TRUE(alert);
            // Copied before the click, because the alert need not outlive it and the test compares
            // the texts afterwards.
            shownStatement = alert->statement();
            shownMessage = alert->message();
            alert->button(alert->buttonAtIndex(index));
        });
    }

    QTemporaryDir folder;
    std::unique_ptr<ZARNController> controller;
    // Not owned here. A test that closes the document must set this to null, or TearDown would try
    // to close it again.
    TLMAccountsDocument *document = nullptr;
    // Without a value, the product folder's date is unknown.
    std::optional<QDateTime> folderMade;
    QDateTime lastEvent = longAgo;
    QString shownStatement, shownMessage;
    bool savedQuit = false;
    std::function<std::optional<QDateTime>()> savedFolderDate;
    std::function<double()> savedLastEvent;
    QMap<QString, QVariant> saved;
};

} // namespace

TEST_F(HelpOffer, ThresholdsOfBothOffers)
{
    // Each row departs from the first in one condition, and neighbouring rows sit on both sides of
    // a limit. The help offer needs 5 launches, 25 entries, a folder dated 30 September 2015 or
    // later and 5 days old (432000 seconds). The rating request passes at 100 entries but not 99,
    // needs 30 November 2015 and 21 days (1814400 seconds), and does not ask for 5 launches.
    const struct
    {
        const char *name;
        int useCount;
        std::optional<QDateTime> made;
        int entered;
        int imported;
        bool help;
        bool rating;
    } cases[] = {
        {"all met", 5, longAgo, 100, 0, true, true},
        {"4 launches", 4, longAgo, 100, 0, false, true},
        {"24 entries", 5, longAgo, 24, 0, false, false},
        {"25 entries", 5, longAgo, 25, 0, true, false},
        {"99 entries", 5, longAgo, 99, 0, true, false},
        {"imported entries never count", 5, longAgo, 24, 500, false, false},
        {"folder made the day before the help date", 5, QDateTime(QDate(2015, 9, 29), QTime(12, 0)), 100, 0,
         false, false},
        {"folder made on the help date", 5, QDateTime(QDate(2015, 9, 30), QTime(12, 0)), 100, 0, true, false},
        {"folder made the day before the rating date", 5, QDateTime(QDate(2015, 11, 29), QTime(12, 0)), 100,
         0, true, false},
        {"folder made on the rating date", 5, QDateTime(QDate(2015, 11, 30), QTime(12, 0)), 100, 0, true,
         true},
        {"folder a second under 5 days old", 5, helpOfferNow.addSecs(-432000 + 1), 100, 0, false, false},
        {"folder 5 days old", 5, helpOfferNow.addSecs(-432000), 100, 0, true, false},
        {"folder a second under 21 days old", 5, helpOfferNow.addSecs(-1814400 + 1), 100, 0, true, false},
        {"folder 21 days old", 5, helpOfferNow.addSecs(-1814400), 100, 0, true, true},
        {"no folder date skips the date rules", 5, std::nullopt, 100, 0, true, true},
    };
    for (const auto &c : cases) {
        QVUserDefaults::setInteger("useCount", c.useCount);
        // Either flag would turn its answer to false by itself, so both are cleared to leave the
        // row's own values as the only cause.
        QVUserDefaults::removeObject("showedHelpOffer");
        QVUserDefaults::removeObject("showedRatingPlea");
        folderMade = c.made;
        setEntries(c.entered, c.imported);
        EXPECT_EQ(controller->shouldShowHelpOffer(), c.help) << c.name;
        EXPECT_EQ(controller->shouldShowRatingPlea(), c.rating) << c.name;
    }
    // The last row left 100 entries in the document, so an answer of 3 can only come from the
    // limit.
    EXPECT_EQ(ZARNController::enteredEntryCount(document->database(), 3), 3) << "counting stops at the limit";

    // The last row met the rules of both offers, so only these flags can make the answers false.
    QVUserDefaults::setBool("showedHelpOffer", true);
    QVUserDefaults::setInteger("showedRatingPlea", 1);
    EXPECT_FALSE(controller->shouldShowHelpOffer()) << "shown once";
    EXPECT_FALSE(controller->shouldShowRatingPlea()) << "asked once";
}

TEST_F(HelpOffer, OneOfferALaunchAndTheButtonsAnswer)
{
    HelpOfferRecordingOpener opener;
    // With the old folder and 150 entries this qualifies for both offers at once, so what appears
    // first shows their order.
    QVUserDefaults::setInteger("useCount", 9);
    folderMade = longAgo;
    setEntries(150, 0);
    const struct
    {
        const char *name;
        int button;
        QList<QUrl> opened;
    } helpCases[] = {
        {"OK", 0, {}},
        {"Send us a message", 1, {QUrl("mailto:" TALLOMIR_SUPPORT_EMAIL)}},
    };
    for (const auto &c : helpCases) {
        QVUserDefaults::removeObject("showedHelpOffer");
        // Cleared as well, so that a value still 0 after the call proves the rating request did
        // not follow the help offer in the same evaluation.
        QVUserDefaults::removeObject("showedRatingPlea");
        opener.opened.clear();
        answerSoon("helpOfferAlert", c.button);
        controller->evaluateWhetherToShowHelpOfferAndRatingPlea();
        EXPECT_EQ(shownStatement, "Good help isn't so hard to come by.") << c.name;
        EXPECT_TRUE(shownMessage.contains(TALLOMIR_SUPPORT_EMAIL)) << c.name;
        EXPECT_TRUE(QVUserDefaults::boolForKey("showedHelpOffer")) << c.name;
        EXPECT_EQ(QVUserDefaults::integerForKey("showedRatingPlea"), 0) << c.name << ": one offer a launch";
        EXPECT_EQ(opener.opened, c.opened) << c.name;
    }
    const struct
    {
        const char *name;
        int button;
        int opened;
    } ratingCases[] = {{"Rate", 0, 1}, {"No thanks", 1, 0}};
    // The help flag stays set from the loop above, which is what lets the evaluation move on to
    // the rating request.
    for (const auto &c : ratingCases) {
        QVUserDefaults::removeObject("showedRatingPlea");
        opener.opened.clear();
        answerSoon("ratingPleaAlert", c.button);
        controller->evaluateWhetherToShowHelpOfferAndRatingPlea();
        EXPECT_EQ(shownStatement, "These things are annoying so we'll only ask once.") << c.name;
        EXPECT_EQ(QVUserDefaults::integerForKey("showedRatingPlea"), 1) << c.name;
        EXPECT_EQ(opener.opened.size(), c.opened) << c.name;
    }
    // No answer is scheduled this time: both flags are set, so the call has to return without
    // putting up an alert.
    controller->evaluateWhetherToShowHelpOfferAndRatingPlea();
    EXPECT_FALSE(controller->findChild<QVAlert *>()) << "nothing more to show";
}

TEST_F(HelpOffer, WaitsForSheetsToCloseAndTheUserToPause)
{
    QVUserDefaults::setInteger("useCount", 9);
    QVUserDefaults::removeObject("showedHelpOffer");
    QVUserDefaults::removeObject("showedRatingPlea");
    folderMade = longAgo;
    setEntries(150, 0);
    ZARNWindow window;
    auto *sheet = new ZARNWindow(&window);
    // lastEvent is still longAgo here, so the attached sheet is the only thing that can hold the
    // offer back.
    window.QVsetAttachedSheet(sheet);
    controller->showHelpOffer();
    EXPECT_TRUE(controller->isOfferRetryPending()) << "a sheet is up";
    EXPECT_EQ(controller->offerRetryInterval(), 10000);
    EXPECT_FALSE(QVUserDefaults::boolForKey("showedHelpOffer"));

    window.QVsetAttachedSheet(nullptr);
    // With the sheet gone, half a second since the last event is what delays the offer.
    lastEvent = helpOfferNow.addMSecs(-500);
    controller->showHelpOffer();
    EXPECT_TRUE(controller->isOfferRetryPending()) << "the user is typing";
    EXPECT_FALSE(QVUserDefaults::boolForKey("showedHelpOffer"));

    // Five seconds of quiet are too few for the rating request, while the help offer below goes
    // ahead after one.
    lastEvent = helpOfferNow.addSecs(-5);
    controller->showRatingPlea();
    EXPECT_TRUE(controller->isOfferRetryPending()) << "the request waits 10 seconds of quiet";
    EXPECT_EQ(QVUserDefaults::integerForKey("showedRatingPlea"), 0);

    lastEvent = helpOfferNow.addSecs(-1);
    answerSoon("helpOfferAlert", 0);
    controller->showHelpOffer();
    EXPECT_TRUE(QVUserDefaults::boolForKey("showedHelpOffer"));
}

// The launches, folder and entries qualify before the document is closed, so the false answers
// come from its absence alone.
TEST_F(HelpOffer, NoDocumentNoOffer)
{
    QVUserDefaults::setInteger("useCount", 9);
    QVUserDefaults::removeObject("showedHelpOffer");
    QVUserDefaults::removeObject("showedRatingPlea");
    folderMade = longAgo;
    setEntries(150, 0);
    ASSERT_TRUE(TLMDocumentController::sharedDocumentController().closeOpenDocument());
    document = nullptr;
    EXPECT_FALSE(controller->shouldShowHelpOffer());
    EXPECT_FALSE(controller->shouldShowRatingPlea());
}
