/*
 * Drives the logging mode through the user defaults and compares the captured log lines. Loading
 * puts the stored number into the global TLMLoggingLevel, and a mode above zero also logs the
 * mode, the system version and the program version. The tests share the loggingMode key and that
 * global, so the fixture resets both after each test. The last test checks how QVLog fills its
 * placeholders.
 */
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVSystemVersion.h"
#include "platform/QVUserDefaults.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

namespace {

class Logging : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QVUserDefaults::removeObject(QStringLiteral("loggingMode"));
        TLMLoggingLevel = 0;
    }
};

TEST_F(Logging, StartUpLinesFollowTheStoredMode)
{
    struct Case
    {
        const char *name;
        std::optional<int> stored;
        int level;
        const char *modeLine; // null: nothing is logged
    };
    const std::vector<Case> cases = {
        {"absent", std::nullopt, 0, nullptr},
        {"none", 0, 0, nullptr},
        {"some", 1, 1, "Logging mode:  Some"},
        {"all", 2, 2, "Logging mode:  All"},
        {"out of range is clamped", 7, 2, "Logging mode:  All"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            QVUserDefaults::setInteger(QStringLiteral("loggingMode"), *c.stored);
        else
            QVUserDefaults::removeObject(QStringLiteral("loggingMode"));
        // The capture begins just before the load, so the lines compared are those of this case
        // alone.
        TestLogCapture log;
        TLMLogging::load();
        EXPECT_EQ(TLMLoggingLevel, c.level);
        if (!c.modeLine) {
            EXPECT_TRUE(log.lines().isEmpty());
            continue;
        }
        const QStringList expected{
            QString::fromUtf8(c.modeLine),
            QStringLiteral("OS version:  ") + QVStringFromOperatingSystemVersion(QVOperatingSystemVersion()),
            QStringLiteral("Tallomir version:  %1 (%2)")
                .arg(QStringLiteral(TALLOMIR_VERSION), QStringLiteral(TALLOMIR_BUNDLE_VERSION))};
        EXPECT_EQ(log.lines(), expected);
    }
}

TEST_F(Logging, SetLoggingModeTakesEffectAtOnceAndIsKept)
{
    TLMLogging::setLoggingMode(1);
    EXPECT_EQ(TLMLoggingLevel, 1);
    // Zeroing the level makes sure that the next check can pass only if load finds the stored
    // mode.
    TLMLoggingLevel = 0;
    TLMLogging::load();
    EXPECT_EQ(TLMLoggingLevel, 1);
}

TEST_F(Logging, ArgumentsAreNeverFormats)
{
    TestLogCapture log;
    // The argument holds placeholders itself. Were the filled text scanned again, the 3 could land
    // inside the file name.
    QVLog(QStringLiteral("Opening %@ (%i)"), QStringLiteral("100% %@ %s %n.db"), 3);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Opening 100% %@ %s %n.db (3)")});
}

} // namespace
