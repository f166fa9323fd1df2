// The running system's version, its 16-bit code, and the parsing, comparing and formatting of
// versions. On Linux the running version is the kernel's release; tests may fix it. No behaviour
// of the program is gated on it here: each macOS version gate has one Linux meaning in its code.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

struct QVOperatingSystemVersionValue
{
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t patchVersion = 0;
    bool operator==(const QVOperatingSystemVersionValue &) const = default;
};

int32_t QVSystemVersionBCD();
int32_t QVSystemVersionZero();
QVOperatingSystemVersionValue QVOperatingSystemVersion();
QVOperatingSystemVersionValue QVMakeOperatingSystemVersion(int32_t major, int32_t minor, int32_t patch);
// Any value that is not text gives {0, 0, 0}.
QVOperatingSystemVersionValue QVOperatingSystemVersionFromString(const QVariant &text);
QVOperatingSystemVersionValue QVOperatingSystemVersionFromString(const QString &text);
QString QVStringFromOperatingSystemVersion(QVOperatingSystemVersionValue version);
QString QVOperatingSystemVersionString();
int QVCompareOperatingSystemVersions(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b);
bool QVOperatingSystemVersionIsGreater(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b);
bool QVOperatingSystemVersionIsGreaterOrEqual(QVOperatingSystemVersionValue a,
                                              QVOperatingSystemVersionValue b);
bool QVOperatingSystemVersionIsLess(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b);
bool QVOperatingSystemVersionIsLessOrEqual(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b);

// The 0xMMmb code of a version: major as two BCD digits, minor and patch capped at 15.
int32_t QVSystemVersionBCDFromVersion(QVOperatingSystemVersionValue version);

// The kernel's build text (uname's version field); empty when it cannot be read.
[[nodiscard]] QString QVKernelOSVersionString();

// Advice for systems too old for sandboxed features; no supported system needs it.
void QVRecommendOSUpgradeForSandboxedFeatures();

// Fixes the running version; a zero major version restores the real one. For tests.
void QVSetOperatingSystemVersionOverride(QVOperatingSystemVersionValue version);
