// Sounds: which calls sound, what they answer, and the alert volume read from the user defaults.

#include "foundation/diagnostics/QVSoundPlay.h"
#include "foundation/diagnostics/QVSafeBeep.h"
#include "platform/QVUserDefaults.h"

#include <gtest/gtest.h>

namespace {

// The fixture and the tests use this one key, so what a test stores is what TearDown removes.
const QString volumeKey = QStringLiteral("com.apple.sound.beep.volume");

class QVSoundPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Beeps are counted here instead of sounded. The lambda holds this, so it must not outlive
        // the fixture, and TearDown takes it away again.
        QVSetBeepFunction([this] { ++beeps; });
    }
    void TearDown() override
    {
        QVSetBeepFunction({});
        QVUserDefaults::removeObject(volumeKey);
    }
    int beeps = 0;
};

} // namespace

TEST_F(QVSoundPlayTest, AnswersAndSounds)
{
    EXPECT_FALSE(QVSoundPlay(QVariant(12)));
    EXPECT_FALSE(QVSoundPlay(QVariant()));
    EXPECT_EQ(beeps, 0);
    // A missing file still counts as played.
    EXPECT_TRUE(QVSoundPlay(QStringLiteral("/nonexistent/Alert.aiff")));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(QVSoundPlayWithVolume(QString(), 1.0f));
    // A silent volume plays nothing audible, and still answers yes.
    EXPECT_TRUE(QVSoundPlayWithVolume(QStringLiteral("/tmp/a.aiff"), 0.0f));
    EXPECT_EQ(beeps, 1);
    // QVSoundPlay takes no volume of its own, so the stored alert volume decides: 0.0 adds no beep
    // and the count stays at 1.
    QVUserDefaults::setObject(volumeKey, 0.0);
    EXPECT_TRUE(QVSoundPlay(QStringLiteral("/tmp/a.aiff")));
    EXPECT_EQ(beeps, 1);
}

TEST_F(QVSoundPlayTest, AlertVolumeIsClamped)
{
    // With nothing stored the volume is full, which holds only while no earlier test leaves the
    // key behind.
    EXPECT_EQ(QVSystemAlertVolume(), 1.0f);
    const struct
    {
        const char *name;
        QVariant stored;
        float volume;
    } cases[] = {
        {"above one", 1.5, 1.0f},
        {"below zero", -0.2, 0.0f},
        {"between", 0.25, 0.25f},
        {"as text", QStringLiteral("0.5"), 0.5f},
        {"not a number", QStringLiteral("loud"), 1.0f},
    };
    for (const auto &c : cases) {
        // Each case overwrites the one before. Text that is no number falls back to 1.0, not to
        // silence.
        QVUserDefaults::setObject(volumeKey, c.stored);
        EXPECT_FLOAT_EQ(QVSystemAlertVolume(), c.volume) << c.name;
    }
    EXPECT_EQ(QVOutputDeviceVolume(), 1.0f);
}
