// Speech into memory: what is synthesized, how long speaking lasts, cutting off and stopping, and
// the end being reported.

#include "platform/QVSpeechEngine.h"

#include "tests/support/TestEventLoop.h"

#include <gtest/gtest.h>

namespace {

// Speech goes to a memory output that records each utterance with its samples and its start and
// end times, so length and cutting off can be measured without a sound device. The output, device,
// log handler and record are static and shared by all engines. The fixture therefore selects
// memory and clears the record before each of its tests, and the last test, which switches to real
// sound, puts the settings back. Endings are awaited by running the event loop.
struct MemorySpeech : ::testing::Test
{
    void SetUp() override
    {
        QVSpeechEngine::setOutput(QVSpeechEngine::Output::memory);
        QVSpeechEngine::clearSpokenInMemory();
    }
};

} // namespace

TEST_F(MemorySpeech, SynthesizesTextsIntoSamplesOfEachVoice)
{
    const QVector<qint16> one = QVSpeechEngine::synthesize(QStringLiteral("one"));
    const QVector<qint16> sentence = QVSpeechEngine::synthesize(QStringLiteral("one two three four five"));
    ASSERT_FALSE(one.isEmpty());
    EXPECT_GT(sentence.size(), one.size() * 2) << "longer text, longer sound";
    // Samples are signed 16-bit, up to 32767, so a peak above 1000 is well clear of rounding
    // noise.
    EXPECT_TRUE(std::any_of(one.begin(), one.end(), [](qint16 sample) { return std::abs(sample) > 1000; }))
        << "audible, not silence";
    EXPECT_FALSE(QVSpeechEngine::synthesize(QStringLiteral("eins"), QStringLiteral("de")).isEmpty());
    EXPECT_TRUE(QVSpeechEngine::synthesize(QString()).isEmpty());
    // An unknown voice gives no samples, rather than speech in some default voice.
    EXPECT_TRUE(QVSpeechEngine::synthesize(QStringLiteral("one"), QStringLiteral("no-such-voice")).isEmpty());
}

TEST_F(MemorySpeech, SpeaksForAsLongAsTheSoundLastsThenReportsTheEnd)
{
    QVSpeechEngine engine;
    int finished = 0;
    engine.setFinishedHandler([&finished] { ++finished; });
    ASSERT_TRUE(engine.speak(QStringLiteral("one")));
    EXPECT_TRUE(engine.isSpeaking());
    EXPECT_TRUE(QVSpeechEngine::isAnySpeaking());
    // Waits at most five seconds for the handler. Returning on the first call alone does not show
    // that the speech has lasted long enough; the recorded times below do.
    ASSERT_TRUE(TestSpinEventLoop(5000, [&finished] { return finished == 1; }));
    EXPECT_FALSE(engine.isSpeaking());

    const QList<QVSpeechEngine::Utterance> said = QVSpeechEngine::spokenInMemory();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0].text, QStringLiteral("one"));
    EXPECT_FALSE(said[0].stopped);
    // Samples divided by the rate give seconds, and the factor 1000 makes them milliseconds: 11025
    // samples at a rate of 22050 last 500. The comparison allows 50 milliseconds for timer delays.
    const qint64 lasts = qint64(said[0].samples.size()) * 1000 / said[0].sampleRate;
    EXPECT_NEAR(double(said[0].endedAt - said[0].startedAt), double(lasts), 50.0);
    EXPECT_FALSE(engine.speak(QString())) << "an empty text says nothing";
}

TEST_F(MemorySpeech, StoppingAndCuttingOffSilenceAtOnceWithoutAnEnd)
{
    QVSpeechEngine first, second;
    int firstFinished = 0;
    first.setFinishedHandler([&firstFinished] { ++firstFinished; });
    // Long enough to be still under way when the second engine starts.
    ASSERT_TRUE(first.speak(QStringLiteral("a rather long sentence to be cut off")));
    ASSERT_TRUE(second.speak(QStringLiteral("two")));
    EXPECT_FALSE(first.isSpeaking()) << "one output: the newer speech cuts the older off";
    EXPECT_TRUE(second.isSpeaking());
    first.stop();
    EXPECT_TRUE(second.isSpeaking()) << "stopping an engine that is silent changes nothing";
    second.stop();
    EXPECT_FALSE(QVSpeechEngine::isAnySpeaking());

    const QList<QVSpeechEngine::Utterance> said = QVSpeechEngine::spokenInMemory();
    // Both utterances stay in the record in the order they began, though neither was spoken to its
    // end.
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].stopped);
    EXPECT_TRUE(said[1].stopped);
    // The end time is the moment of the stop, not the end the sound would have reached.
    EXPECT_LT(said[1].endedAt - said[1].startedAt, 50);
    // Runs the loop with no condition, to give an end still pending from the cut-off speech time
    // to arrive and be counted.
    TestSpinEventLoop(800);
    EXPECT_EQ(firstFinished, 0) << "nothing finishes after a stop";
}

TEST(SoundSpeech, WithoutASoundOutputItSaysSoOnceAndSpeaksNothing)
{
    QStringList logged;
    QVSpeechEngine::setLogHandler([&logged](const QString &line) { logged.append(line); });
    QVSpeechEngine::setOutput(QVSpeechEngine::Output::sound);
    QVSpeechEngine::setSoundDevice(QStringLiteral("tallomir-no-such-sound-device"));
    QVSpeechEngine engine;
    EXPECT_FALSE(engine.speak(QStringLiteral("one")));
    EXPECT_FALSE(engine.isSpeaking());
    // The second attempt fails as well but must not add to the log, which is why one line is
    // expected for two calls.
    EXPECT_FALSE(engine.speak(QStringLiteral("two")));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Speech is off: no sound output could be opened")));

    // These settings outlive the test. The log handler refers to the local list, so it is cleared
    // before that list is destroyed.
    QVSpeechEngine::setSoundDevice(QString());
    QVSpeechEngine::setLogHandler(nullptr);
    QVSpeechEngine::setOutput(QVSpeechEngine::Output::memory);
}
