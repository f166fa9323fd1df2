// Version texts, order, the 16-bit code and the running version.

#include "foundation/diagnostics/QVSystemVersion.h"

#include <gtest/gtest.h>

TEST(QVSystemVersion, ParseFormatCompare)
{
    // A zero patch is left out of the text, while 7 is written.
    EXPECT_EQ(QVStringFromOperatingSystemVersion({10, 15, 0}), QStringLiteral("10.15"));
    EXPECT_EQ(QVStringFromOperatingSystemVersion({10, 15, 7}), QStringLiteral("10.15.7"));
    EXPECT_EQ(QVOperatingSystemVersionFromString(QStringLiteral("12.6.1")),
              QVMakeOperatingSystemVersion(12, 6, 1));
    EXPECT_EQ(QVOperatingSystemVersionFromString(QStringLiteral("11")),
              QVMakeOperatingSystemVersion(11, 0, 0));
    // The variant holds a number, not text, so the answer is 0.0.0 and not 12.0.0.
    EXPECT_EQ(QVOperatingSystemVersionFromString(QVariant(12)), QVMakeOperatingSystemVersion(0, 0, 0));
    // Each part is read as its leading number, sign included ("+" is no punctuation).
    EXPECT_EQ(QVOperatingSystemVersionFromString(QStringLiteral("13.+4")),
              QVMakeOperatingSystemVersion(13, 4, 0));
    // The first part that differs decides: minor 5 beats 4 although patch 0 is below 9.
    EXPECT_EQ(QVCompareOperatingSystemVersions({11, 5, 0}, {11, 4, 9}), 1);
    EXPECT_EQ(QVCompareOperatingSystemVersions({11, 4, 9}, {11, 5, 0}), -1);
    EXPECT_TRUE(QVOperatingSystemVersionIsLessOrEqual({11, 4, 9}, {11, 4, 9}));
    EXPECT_FALSE(QVOperatingSystemVersionIsGreater({11, 4, 9}, {11, 4, 9}));
}

TEST(QVSystemVersion, BCDCodeAndInjectedRunningVersion)
{
    EXPECT_EQ(QVSystemVersionBCDFromVersion({10, 7, 0}), 0x1070);
    // The major version keeps its decimal digits, and minor and patch take one hex digit each: 10,
    // 15, 7 gives 10, F, 7. Parts above 15 stop at F, so 20 and 30 give FF.
    EXPECT_EQ(QVSystemVersionBCDFromVersion({10, 15, 7}), 0x10F7);
    EXPECT_EQ(QVSystemVersionBCDFromVersion({10, 20, 30}), 0x10FF);

    EXPECT_GT(QVOperatingSystemVersion().majorVersion, 0); // the kernel's release
    // The override outlasts this test unless it is taken back, hence the empty one at the end.
    QVSetOperatingSystemVersionOverride({12, 6, 1});
    EXPECT_EQ(QVOperatingSystemVersionString(), QStringLiteral("12.6.1"));
    EXPECT_EQ(QVSystemVersionBCD(), 0x1261);
    QVSetOperatingSystemVersionOverride({});
}
