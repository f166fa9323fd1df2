// Speaking entries in the real window, the voice speaking into memory: the delays the commands
// queue (read from the queued steps, which the tests then run at once), the walk down the
// register, and a key press that stops it.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

namespace {

using Kind = TLMAccountsDocumentController::SpeechStepKind;
using Step = std::pair<Kind, int>;

// Checking with three entries on three days; Savings with one.
constexpr const char *spokenEntriesSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom) VALUES "
    "(0,10001,0,20001,20231201,100,2,2147483647,'Employer'),"
    "(0,10001,0,20002,20231202,-20,1,2147483647,'Grocer'),"
    "(0,10001,0,20003,20231203,-30,1,2147483647,'Garage'),"
    "(0,10002,0,20004,20231205,10,2,2147483647,'Interest');";

} // namespace

// Opens a window on the two accounts for each test and reads the speech queue directly. Nothing
// waits for the queue's own delays: a test looks at the pending steps, then runs the next one with
// runNextSpeechStep.
class TLMSpeakEntriesTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        QVSpeechEngine::setOutput(QVSpeechEngine::Output::memory);
        QVSpeechEngine::clearSpokenInMemory();
        // The preferences object is shared between tests, so the pause is put back in TearDown. It
        // is read before the window opens, so that TearDown has the real value even when opening
        // fails.
        savedPause = TLMPreferences::sharedPreferences()->pauseBetweenSpokenEntries();
        window = open(spokenEntriesSQL);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The window is null when opening failed: the assertion ends SetUp, but GoogleTest still
        // calls TearDown.
        if (window)
            window->stopSpeakingEntries();
        TLMPreferences::sharedPreferences()->setPauseBetweenSpokenEntries(savedPause);
        TLMWindowSetUpFixture::TearDown();
    }

    // Selects the account of that name and returns the register's list controller. A name that
    // matches nothing changes no selection, and the result is dereferenced unchecked, so a
    // register must be showing.
    TLMAccountEntryOutlineViewController &show(const QString &name)
    {
        for (const auto &account : document->accounts())
            if (account->name() == name)
                window->selectAccount(account.get(), std::monostate());
        return *window->entryOutlineViewController();
    }
    // Copies the kind and delay of the pending steps without running them, so that a test can
    // compare the whole queue, its order and its length at once.
    QList<Step> steps() const
    {
        QList<Step> result;
        for (const auto &step : window->pendingSpeechSteps())
            result.append({step.kind, step.intervalMilliseconds});
        return result;
    }
    static QStringList spoken()
    {
        QStringList texts;
        for (const QVSpeechEngine::Utterance &said : QVSpeechEngine::spokenInMemory())
            texts.append(said.text);
        return texts;
    }
    // The expected text comes from the entry itself, so the tests check which entry is read and
    // not how it is worded.
    static QString textOf(const TLMAccountEntryOutlineViewController &list, qsizetype index)
    {
        return list.entries().at(index)->asSpeakableString();
    }
    // Runs the walk's step once the entry has been read: the voice is cut short so that the step
    // does not have to wait for it.
    void runStepAfterVoice()
    {
        ZARNSpeechSynthesizer::shared().stopSpeaking();
        // The expected list borrows the delay of the actual first step, so any delay passes, but
        // the queue must hold exactly one speakNextEntry. With an empty queue value(0) gives a
        // default pair and the comparison fails cleanly.
        ASSERT_EQ(steps(), QList<Step>({{Kind::speakNextEntry, steps().value(0).second}}));
        ASSERT_TRUE(window->runNextSpeechStep());
    }

    CountingWindowController *window = nullptr;
    float savedPause = 0;
};

TEST_F(TLMSpeakEntriesTest, TheWalkSpeaksEachEntryAfterThePauseAndStepsOnePointFiveSecondsLater)
{
    // The pause is in seconds, the two delays in milliseconds. A pause of 0.4 gives 400 for the
    // text and 400 + 1500 = 1900 for the step after it.
    struct Case
    {
        float pause;
        int speakAfter;
        int stepAfter;
    };
    for (const Case &test : {Case{1.8f, 1800, 3300}, Case{0.0f, 0, 1500}, Case{0.4f, 400, 1900}}) {
        SCOPED_TRACE(test.pause);
        QVSpeechEngine::clearSpokenInMemory();
        TLMPreferences::sharedPreferences()->setPauseBetweenSpokenEntries(test.pause);
        TLMAccountEntryOutlineViewController &list = show(QStringLiteral("Checking"));
        ASSERT_EQ(list.entries().size(), 3);
        // Selecting the last row first makes the check for index 0 prove that the walk moved the
        // selection.
        list.selectEntryIndex(2);

        window->speakEntries_MenuItem();
        EXPECT_EQ(list.selectedEntryIndex(), 0) << "the walk starts at the first entry";
        // The first entry waits a fixed 2000 ms whatever the pause is, and its following step
        // comes 1500 ms later, at 3500.
        EXPECT_EQ(steps(), QList<Step>({{Kind::speakString, 2000}, {Kind::speakNextEntry, 3500}}));
        ASSERT_TRUE(window->runNextSpeechStep());
        EXPECT_EQ(spoken(), QStringList{textOf(list, 0)});

        // While the voice still speaks the step only asks again a quarter second later.
        ASSERT_TRUE(ZARNSpeechSynthesizer::shared().isSpeaking());
        ASSERT_TRUE(window->runNextSpeechStep());
        EXPECT_EQ(steps(), QList<Step>({{Kind::speakNextEntry, 250}}));

        // Each round moves to the next row and queues its text and the step after it. Running the
        // text here leaves the lone speakNextEntry that runStepAfterVoice expects in the next
        // round.
        for (qint64 next = 1; next < 3; ++next) {
            runStepAfterVoice();
            EXPECT_EQ(list.selectedEntryIndex(), next);
            EXPECT_EQ(steps(), QList<Step>({{Kind::speakString, test.speakAfter},
                                            {Kind::speakNextEntry, test.stepAfter}}));
            ASSERT_TRUE(window->runNextSpeechStep());
        }
        // The selection stands on index 2 of three entries, so this step finds no further row and
        // queues nothing.
        runStepAfterVoice();
        EXPECT_TRUE(steps().isEmpty()) << "the last entry ends the walk";
        EXPECT_EQ(list.selectedEntryIndex(), 2);
        EXPECT_EQ(spoken(), QStringList({textOf(list, 0), textOf(list, 1), textOf(list, 2)}));
    }
}

TEST_F(TLMSpeakEntriesTest, TheSelectionAndAWalkFromItQueueTheirOwnDelays)
{
    TLMAccountEntryOutlineViewController &list = show(QStringLiteral("Checking"));
    // Two selected rows make one speakStrings step that holds both texts, not a step for each row.
    list.selectEntryIndexes({1, 2});
    window->speakEntry_MenuItem();
    EXPECT_EQ(steps(), QList<Step>({{Kind::speakStrings, 300}}));
    ASSERT_TRUE(window->runNextSpeechStep());
    EXPECT_TRUE(ZARNSpeechSynthesizer::shared().isSpeakingList());
    // Waiting runs the event loop, for up to two seconds, until the first text of the list has
    // reached the memory.
    ASSERT_TRUE(QTest::qWaitFor([] { return !spoken().isEmpty(); }, 2000));
    EXPECT_EQ(spoken(), QStringList{textOf(list, 1)}) << "the list is read one after another";

    window->startSpeakingEntries_MenuItem();
    EXPECT_FALSE(ZARNSpeechSynthesizer::shared().isSpeaking()) << "a new walk silences the old text";
    EXPECT_EQ(steps(), QList<Step>({{Kind::speakString, 2000}, {Kind::speakNextEntry, 3500}}));
    ASSERT_TRUE(window->runNextSpeechStep());
    // The memory was not cleared, so the text of row 1 stands there twice: once from the list and
    // once from the walk, which began at the first of the selected rows 1 and 2.
    EXPECT_EQ(spoken(), QStringList({textOf(list, 1), textOf(list, 1)}))
        << "the walk starts at the selection";
    runStepAfterVoice();
    EXPECT_EQ(list.selectedEntryIndex(), 2);

    // Nothing to read: no selection, or a pane that is no register.
    window->stopSpeakingEntries();
    list.selectRows({});
    window->speakEntry_MenuItem();
    window->startSpeakingEntries_MenuItem();
    EXPECT_TRUE(steps().isEmpty());
    window->mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("schedule"));
    window->speakEntries_MenuItem();
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(TLMSpeakEntriesTest, AKeyPressOrASheetStopsTheWalkAtOnceAndNothingMoreIsSpoken)
{
    struct Case
    {
        const char *name;
        // Interrupts the walk while the first entry is being read; the list is passed for the case
        // that sends the key to its view.
        std::function<void(TLMAccountEntryOutlineViewController &)> stop;
    };
    const Case cases[] = {
        {"a key press", [](auto &list) { QTest::keyClick(list.outlineView(), Qt::Key_Shift); }},
        {"a sheet", [this](auto &) { window->Entry_Deposit(); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QVSpeechEngine::clearSpokenInMemory();
        TLMAccountEntryOutlineViewController &list = show(QStringLiteral("Checking"));
        window->speakEntries_MenuItem();
        ASSERT_TRUE(window->runNextSpeechStep());
        ASSERT_TRUE(ZARNSpeechSynthesizer::shared().isSpeaking());

        test.stop(list);
        EXPECT_FALSE(ZARNSpeechSynthesizer::shared().isSpeaking());
        EXPECT_TRUE(steps().isEmpty());
        // The queue is already empty here; the short wait lets events still under way run, which
        // must not add a text.
        QTest::qWait(50);
        EXPECT_EQ(spoken(), QStringList{textOf(list, 0)});
        // The text was cut off by the interruption and did not run to its end.
        EXPECT_TRUE(QVSpeechEngine::spokenInMemory().constFirst().stopped);
        EXPECT_EQ(list.selectedEntryIndex(), 0);
        // The sheet case leaves its sheet attached, so it is cancelled before the window is used
        // again or torn down.
        if (window->windowHasAttachedSheet())
            window->DepositSheet_Cancel();
    }
}

// With one entry the walk still queues a step after the text; running it finds no second row and
// empties the queue.
TEST_F(TLMSpeakEntriesTest, ARegisterOfOneEntrySpeaksItAndEnds)
{
    TLMAccountEntryOutlineViewController &list = show(QStringLiteral("Savings"));
    ASSERT_EQ(list.entries().size(), 1);
    window->speakEntries_MenuItem();
    ASSERT_TRUE(window->runNextSpeechStep());
    runStepAfterVoice();
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_EQ(spoken(), QStringList{textOf(list, 0)});
}
