// The shared speech queue and the speaking field, speaking into memory: the order of a list and the
// pause between its texts, stopping a list, and what typing, deleting and pasting speak.

#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct SpeechIntoMemory : ::testing::Test
{
    void SetUp() override
    {
        // Utterances are recorded with their text and times. The record is shared by the tests, so
        // each begins by emptying it.
        QVSpeechEngine::setOutput(QVSpeechEngine::Output::memory);
        QVSpeechEngine::clearSpokenInMemory();
    }
    // The synthesizer is shared by the whole process. Stopping it here, even after a failed
    // assertion, keeps one test's speech out of the next.
    void TearDown() override { ZARNSpeechSynthesizer::shared().stopSpeaking(); }

    static QStringList spokenTexts()
    {
        QStringList texts;
        for (const QVSpeechEngine::Utterance &said : QVSpeechEngine::spokenInMemory())
            texts.append(said.text);
        return texts;
    }
    static bool silent() { return !QVSpeechEngine::isAnySpeaking(); }
};

} // namespace

TEST_F(SpeechIntoMemory, AListIsSpokenInOrderWithTheDefaultPauseBetweenTexts)
{
    ZARNSpeechSynthesizer &synthesizer = ZARNSpeechSynthesizer::shared();
    synthesizer.speakStrings({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    EXPECT_TRUE(synthesizer.isSpeakingList());
    // Both conditions are needed, as the list being done and the engine being silent are separate
    // states. The 15 seconds are only an upper limit; the wait ends as soon as both hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !synthesizer.isSpeakingList() && silent(); }, 15000));

    const QList<QVSpeechEngine::Utterance> said = QVSpeechEngine::spokenInMemory();
    EXPECT_EQ(spokenTexts(), QStringList({"one", "two", "three"}));
    ASSERT_EQ(said.size(), 3);
    // Starts at 1 because each pass measures the gap between a text and the one before it: three
    // texts have two pauses.
    for (qsizetype i = 1; i < said.size(); ++i) {
        const qint64 pause = said[i].startedAt - said[i - 1].endedAt;
        // Never shorter than the pause; a busy machine may fire the timer late, but not by a
        // whole second pause more.
        EXPECT_GE(pause, 1800) << i;
        EXPECT_LE(pause, 2600) << i;
        EXPECT_FALSE(said[i - 1].stopped);
    }
}

TEST_F(SpeechIntoMemory, StoppingAListSilencesItAtOnceAndNothingFollows)
{
    ZARNSpeechSynthesizer &synthesizer = ZARNSpeechSynthesizer::shared();
    synthesizer.speakStrings(
        {QStringLiteral("the first of three texts"), QStringLiteral("two"), QStringLiteral("three")}, 0.1);
    // Stopping must hit the first text while it is being spoken; only then can its record be
    // marked as stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return synthesizer.isSpeaking(); }, 2000));
    synthesizer.stopSpeaking();
    EXPECT_FALSE(synthesizer.isSpeaking());
    EXPECT_TRUE(silent());
    // Much longer than the short pause given to speakStrings(), so a list that was still running
    // would have time to begin "two" and show up in the record.
    QTest::qWait(600);
    EXPECT_EQ(spokenTexts(), QStringList({"the first of three texts"}));
    EXPECT_TRUE(QVSpeechEngine::spokenInMemory().constFirst().stopped);

    synthesizer.speakStrings({});
    EXPECT_FALSE(synthesizer.isSpeakingList()) << "an empty list does nothing";
}

TEST_F(SpeechIntoMemory, AFieldSpeaksTypedDigitsAndSeparatorsOnly)
{
    struct Case
    {
        const char *name;
        std::function<void(ZARNSpeakingTextField &)> edit;
        QStringList spoken;
    };
    // Returns an edit for the table below that fills the clipboard and presses the paste key, so
    // the field gets the text the way a user would paste it. Only the pointer is captured, which
    // is fine for string literals because they live as long as the program.
    const auto paste = [](const char *text) {
        return [text](ZARNSpeakingTextField &field) {
            QApplication::clipboard()->setText(QString::fromLatin1(text));
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        };
    };
    // Typed characters are spoken one by one, so "1.5" gives three utterances, while a pasted "12"
    // is a single one. An empty list means the edit must stay silent.
    const Case cases[] = {
        {"typing 1.5",
         [](ZARNSpeakingTextField &f) { QTest::keyClicks(&f, QStringLiteral("1.5")); },
         {"1", "point", "5"}},
        {"a comma", [](ZARNSpeakingTextField &f) { QTest::keyClicks(&f, QStringLiteral(",")); }, {"comma"}},
        {"letters", [](ZARNSpeakingTextField &f) { QTest::keyClicks(&f, QStringLiteral("ab")); }, {}},
        {"deletions",
         [](ZARNSpeakingTextField &f) {
             QTest::keyClick(&f, Qt::Key_Backspace);
             QTest::keyClick(&f, Qt::Key_Home);
             QTest::keyClick(&f, Qt::Key_Delete);
         },
         {}},
        {"pasted letters", paste("abc"), {}},
        {"pasted digits out of order", paste("21"), {}},
        {"pasted digits in order", paste("12"), {"12"}},
        {"a program's own change", [](ZARNSpeakingTextField &f) { f.setText(QStringLiteral("99")); }, {}},
    };
    QWidget window;
    auto *field = new ZARNSpeakingTextField(&window);
    field->setObjectName(QStringLiteral("amount"));
    field->setSpeakableCharacters(QStringLiteral("0123456789.,"));
    window.show();
    QApplication::setActiveWindow(&window);
    for (const Case &c : cases) {
        QVSpeechEngine::clearSpokenInMemory();
        // Set after the record is emptied, so if the program's own "7" were spoken, it would
        // appear in the comparison. It also gives the deletion case something to delete.
        field->setText(QStringLiteral("7"));
        field->setSpeaks(true);
        c.edit(*window.findChild<ZARNSpeakingTextField *>(QStringLiteral("amount")));
        // An empty queue isn't enough, since the last item may have left it and still be in the
        // middle of being spoken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->itemsToSpeak().isEmpty() && silent(); }, 10000));
        EXPECT_EQ(spokenTexts(), c.spoken) << c.name;
    }

    QVSpeechEngine::clearSpokenInMemory();
    field->setSpeaks(false);
    QTest::keyClicks(field, QStringLiteral("42"));
    // Nothing is expected here, so there is no event to wait for; the short pause gives unwanted
    // speech a chance to begin.
    QTest::qWait(50);
    EXPECT_TRUE(spokenTexts().isEmpty()) << "speaking off";
}

TEST_F(SpeechIntoMemory, TypedTextWaitsWhileTheProgramSpeaks)
{
    QWidget window;
    auto *field = new ZARNSpeakingTextField(&window);
    field->setSpeakableCharacters(QStringLiteral("0123456789.,"));
    field->setSpeaks(true);
    window.show();
    QApplication::setActiveWindow(&window);
    ZARNSpeechSynthesizer::shared().speakString(QStringLiteral("the register"));
    QTest::keyClicks(field, QStringLiteral("34"));
    // Checked straight after typing, while "the register" is still being spoken: each digit waits
    // as an item of its own, in the order typed.
    EXPECT_EQ(field->itemsToSpeak(), QStringList({"3", "4"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->itemsToSpeak().isEmpty() && silent(); }, 10000));
    const QList<QVSpeechEngine::Utterance> said = QVSpeechEngine::spokenInMemory();
    ASSERT_EQ(spokenTexts(), QStringList({"the register", "3", "4"}));
    EXPECT_FALSE(said[0].stopped) << "the digits waited for the end";
    // The first digit may start at the very moment the program's text ends, but not earlier.
    EXPECT_GE(said[1].startedAt, said[0].endedAt);
}
