// The advice before opening from, or saving to, a volume off the native file systems: which of the
// three user defaults a volume counts in, the counting and "never again", the answers of the two
// buttons, and the message, whose volume names are text from the mount table.

#include "widgets/windows/QVLocationAdvice.h"
#include "platform/QVUserDefaults.h"
#include "support/TestMountTable.h"
#include "support/TestPrompter.h"

#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The order counts, because the tests pick keys by index: 0 for a disk with a foreign format, 1
// for an SMB share and 2 for shares over other protocols.
const QStringList adviceKeys{QStringLiteral("recommendedAppleFilesystems"),
                             QStringLiteral("recommendedAppleSMBFlavors"),
                             QStringLiteral("recommendedAppleFilesharing")};

// Clears the three defaults before and after each test, because a leftover count or a stored -1
// would change what the next test is asked.
class QVLocationAdvice : public ::testing::Test
{
protected:
    void SetUp() override { clearDefaults(); }
    void TearDown() override { clearDefaults(); }
    static void clearDefaults()
    {
        for (const QString &key : adviceKeys)
            QVUserDefaults::removeObject(key);
    }
    // Neither object is passed to the advice functions, which take only a URL; existing during the
    // test is enough to put the mount table and the prompter in use.
    TestMountTable mounts;
    TestPrompter prompter;
};

// Gives the message as the user reads it, with tags taken out, entities decoded and runs of blanks
// shown as one.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

using Advice = std::function<bool(const QUrl &)>;

// One run of the advice: the default stored beforehand, the scripted button and tick, and then the
// answer, whether a prompt appeared and what is stored afterwards.
struct AdviceCase
{
    const char *name;
    bool opening;
    QVariant stored; // invalid: absent
    qint64 button;
    bool ticked;
    bool expectedAnswer;
    bool shown;
    qint64 expectedStored;
};

TEST_F(QVLocationAdvice, CountsEachShowingAndStopsForGoodOnceTheBoxIsTicked)
{
    // A stored -1 means never ask again and answers yes without a prompt. Otherwise button 0
    // answers no, button 1 answers yes, and the count goes up by one, so 2 becomes 3. A ticked box
    // stores -1 in place of the count whichever button was clicked, as SavingTickedBoxGoBack
    // shows.
    const AdviceCase cases[] = {
        {"OpeningNeverAgainAnswersYesUnasked", true, -1, 0, false, true, false, -1},
        {"SavingNeverAgainAnswersYesUnasked", false, -1, 0, false, true, false, -1},
        {"OpeningFirstTimeMoveDocument", true, QVariant(), 0, false, false, true, 1},
        {"OpeningFirstTimeOpenAnyway", true, QVariant(), 1, false, true, true, 1},
        {"OpeningTickedBox", true, QVariant(), 1, true, true, true, -1},
        {"OpeningThirdTime", true, 2, 0, false, false, true, 3},
        {"SavingFirstTimeGoBack", false, QVariant(), 0, false, false, true, 1},
        {"SavingFirstTimeContinue", false, QVariant(), 1, false, true, true, 1},
        {"SavingTickedBoxGoBack", false, QVariant(), 0, true, false, true, -1},
    };
    const QString key = adviceKeys[0];
    for (const AdviceCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearDefaults();
        // An invalid variant leaves the key absent, which must count as no showings so far and
        // lead to a stored 1.
        if (c.stored.isValid())
            QVUserDefaults::setInteger(key, c.stored.toLongLong());
        prompter.asked.clear();
        // Assigned afresh for each case, because the cases that never ask leave their scripted
        // answer unused and it would otherwise reach the next one.
        prompter.answers = {c.button};
        prompter.dontShowThisAgainTicks = {c.ticked};
        const QUrl url = QUrl::fromLocalFile(mounts.path(QStringLiteral("FATDISK"), "Household.tlaccounts"));
        const Advice advice =
            c.opening ? Advice(QVAdviseVolumeBeforeOpening) : Advice(QVAdviseVolumeBeforeSaving);
        EXPECT_EQ(advice(url), c.expectedAnswer);
        EXPECT_EQ(prompter.asked.size(), c.shown ? 1 : 0);
        EXPECT_EQ(QVUserDefaults::integerForKey(key), c.expectedStored);
        prompter.dontShowThisAgainTicks.clear();
    }
}

TEST_F(QVLocationAdvice, OpeningAndSavingAskWithTheirOwnStatementAndButtons)
{
    const QUrl url = QUrl::fromLocalFile(mounts.path(QStringLiteral("FATDISK"), "Household.tlaccounts"));
    // One answer for each of the two prompts below, both choosing the button that goes on
    // regardless.
    prompter.answers = {1, 1};
    EXPECT_TRUE(QVAdviseVolumeBeforeOpening(url));
    EXPECT_TRUE(QVAdviseVolumeBeforeSaving(url));
    ASSERT_EQ(prompter.asked.size(), 2);
    const QVPrompt &opening = prompter.asked[0];
    // The statement names the document without its extension.
    EXPECT_EQ(opening.statement, "We strongly recommend moving \"Household\" to a different location.");
    EXPECT_EQ(opening.buttonTitles, QStringList({"Move Document", "Open Anyway"}));
    // Return lands on the cautious button, so going on takes a deliberate choice.
    EXPECT_EQ(opening.returnButton, 0);
    EXPECT_TRUE(opening.title.isEmpty());
    const QVPrompt &saving = prompter.asked[1];
    EXPECT_EQ(saving.statement, "We strongly recommend selecting a different location.");
    EXPECT_EQ(saving.buttonTitles, QStringList({"Go Back", "Continue"}));
    EXPECT_EQ(saving.returnButton, 0);
    // The box is offered unticked both times.
    EXPECT_NE(opening.dontShowThisAgain, nullptr);
    EXPECT_NE(saving.dontShowThisAgain, nullptr);
}

TEST_F(QVLocationAdvice, EachKindOfVolumeHasItsOwnDefaultAndMessage)
{
    struct VolumeCase
    {
        const char *name;
        QString volume;
        QString key;
        QString message;
    };
    const VolumeCase cases[] = {
        {"FATDisk", QStringLiteral("FATDISK"), adviceKeys[0],
         "The volume \"FATDISK\" isn't formatted for ext4, XFS or Btrfs. Linux provides basic support"},
        {"SMBShare", QStringLiteral("Share"), adviceKeys[1],
         "The volume \"Share\" is shared with SMB (Windows file sharing), a flavor of the SMB protocol"},
        {"NFSShare", QStringLiteral("Exports"), adviceKeys[2],
         "The volume \"Exports\" is shared with a protocol besides SMB. Linux provides basic support"},
    };
    for (const VolumeCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearDefaults();
        prompter.asked.clear();
        // No answer is scripted here, and what the prompter then gives counts as going back, hence
        // false.
        EXPECT_FALSE(
            QVAdviseVolumeBeforeSaving(QUrl::fromLocalFile(mounts.path(c.volume, "New.tlaccounts"))));
        ASSERT_EQ(prompter.asked.size(), 1);
        // The message is HTML: its double blanks show as one.
        const QString text = plainText(prompter.asked[0].message);
        EXPECT_TRUE(text.startsWith(c.message)) << text.toStdString();
        EXPECT_TRUE(text.endsWith("if at all possible.\n\nLearn more about where to store your data"))
            << text.toStdString();
        // The link's address is lost in the plain text, so it is looked for in the HTML itself.
        EXPECT_TRUE(prompter.asked[0].message.contains(
            "https://www.quorvex.example/support/redirect_wheretosavedocuments.html"));
        // Showing the advice for one kind of volume must count in that kind's key alone. The other
        // two were cleared above and still read 0.
        for (const QString &key : adviceKeys)
            EXPECT_EQ(QVUserDefaults::integerForKey(key), key == c.key ? 1 : 0) << key.toStdString();
    }
}

// Uses its own mount table instead of the fixture, so it also clears the default itself. If the
// label went into the HTML unescaped, its tag would vanish and the name would read as a bare x.
TEST(QVLocationAdviceMessage, AVolumeLabelMadeOfTagsShowsAsText)
{
    const TestMountTable mounts({{QStringLiteral("<b>x"), QStringLiteral("vfat")}});
    TestPrompter prompter;
    QVUserDefaults::removeObject(adviceKeys[0]);
    EXPECT_FALSE(QVAdviseVolumeBeforeSaving(QUrl::fromLocalFile(mounts.path("<b>x", "New.tlaccounts"))));
    // Cleared before the ASSERT, because a failed ASSERT leaves the test at once and would skip a
    // later cleanup.
    QVUserDefaults::removeObject(adviceKeys[0]);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(plainText(prompter.asked[0].message).startsWith("The volume \"<b>x\" isn't formatted"));
}

} // namespace
