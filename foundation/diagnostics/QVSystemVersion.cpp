// The running system's version (the kernel's release) and version arithmetic.

#include "foundation/diagnostics/QVSystemVersion.h"

#include "foundation/numbers/QVLenientNumbers.h"

#include <QStringList>

#include <atomic>
#include <mutex>
#include <sys/utsname.h>

namespace {

// Guards overrideVersion(). Both are statics inside functions, built on first use, so they also
// work when called while other files' globals are still being set up.
std::mutex &versionMutex()
{
    static std::mutex mutex;
    return mutex;
}

QVOperatingSystemVersionValue &overrideVersion()
{
    static QVOperatingSystemVersionValue version;
    return version;
}

QVOperatingSystemVersionValue kernelVersion()
{
    // uname runs on the first call only, and later calls share its result, including {0, 0, 0} if
    // it failed. The language makes this initialisation safe across threads.
    static const QVOperatingSystemVersionValue version = [] {
        utsname name{};
        if (uname(&name) != 0)
            return QVOperatingSystemVersionValue{};
        // "6.1.0-18-amd64": the release's leading dotted numbers.
        QString release = QString::fromLocal8Bit(name.release);
        // The parser splits at any punctuation, dashes included, so the suffix has to go first: in
        // "6.1-rc3" the text "rc3" would otherwise be read as the patch number.
        const qsizetype dash = release.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            release.truncate(dash);
        return QVOperatingSystemVersionFromString(release);
    }();
    return version;
}

int compareInts(int32_t a, int32_t b)
{
    // Compares rather than subtracts, because the difference of two distant int32_t values can
    // overflow.
    return a > b ? 1 : (a < b ? -1 : 0);
}

} // namespace

QVOperatingSystemVersionValue QVOperatingSystemVersion()
{
    {
        std::lock_guard lock(versionMutex());
        // A zero major version means that no override is set, so an override such as {0, 5, 0} has
        // no effect.
        if (overrideVersion().majorVersion != 0)
            return overrideVersion();
    }
    return kernelVersion();
}

void QVSetOperatingSystemVersionOverride(QVOperatingSystemVersionValue version)
{
    std::lock_guard lock(versionMutex());
    overrideVersion() = version;
}

int32_t QVSystemVersionBCDFromVersion(QVOperatingSystemVersionValue version)
{
    // Each part has to fit its own four bits or it would spill into its neighbour, hence the
    // remainder and the clamps. 10.15.7 gives 0x1000 | 0x000 | 0xF0 | 0x7 = 0x10F7, and 6.1.0
    // gives 0x0610. Distinct versions can share a code: a minor of 15 and one of 20 both become
    // 0xF.
    const int32_t major = std::abs(version.majorVersion) % 100;
    const int32_t minor = std::clamp(version.minorVersion, 0, 15);
    const int32_t patch = std::clamp(version.patchVersion, 0, 15);
    return ((major / 10) << 12) | ((major % 10) << 8) | (minor << 4) | patch;
}

int32_t QVSystemVersionBCD()
{
    return QVSystemVersionBCDFromVersion(QVOperatingSystemVersion());
}

int32_t QVSystemVersionZero()
{
    return 0;
}

QVOperatingSystemVersionValue QVMakeOperatingSystemVersion(int32_t major, int32_t minor, int32_t patch)
{
    return {major, minor, patch};
}

QVOperatingSystemVersionValue QVOperatingSystemVersionFromString(const QVariant &text)
{
    if (text.typeId() != QMetaType::QString)
        return {};
    return QVOperatingSystemVersionFromString(text.toString());
}

QVOperatingSystemVersionValue QVOperatingSystemVersionFromString(const QString &text)
{
    // Empty parts are kept, so that a number's position decides its field: "10..3" splits into
    // "10", "" and "3", and the 3 stays the patch.
    QStringList parts;
    QString current;
    for (const QChar c : text) {
        if (c.isPunct()) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last part has no punctuation after it to end it, so it is added here.
    parts.append(current);
    int32_t numbers[3] = {0, 0, 0};
    // Parts after the third are ignored, and missing ones stay 0: "6.1" leaves the patch at 0.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        numbers[i] = QVLenientIntValue(parts.at(i));
    return {numbers[0], numbers[1], numbers[2]};
}

QString QVStringFromOperatingSystemVersion(QVOperatingSystemVersionValue version)
{
    // A zero patch is left out: {10, 4, 0} gives "10.4" and {10, 4, 2} gives "10.4.2".
    if (version.patchVersion <= 0)
        return QStringLiteral("%1.%2").arg(version.majorVersion).arg(version.minorVersion);
    return QStringLiteral("%1.%2.%3")
        .arg(version.majorVersion)
        .arg(version.minorVersion)
        .arg(version.patchVersion);
}

QString QVOperatingSystemVersionString()
{
    return QVStringFromOperatingSystemVersion(QVOperatingSystemVersion());
}

int QVCompareOperatingSystemVersions(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b)
{
    // The first field that differs decides, so 10.9.5 comes before 10.10.0 (9 is below 10) and the
    // patch is not looked at. The four predicates below test only the sign of this result.
    if (int c = compareInts(a.majorVersion, b.majorVersion))
        return c;
    if (int c = compareInts(a.minorVersion, b.minorVersion))
        return c;
    return compareInts(a.patchVersion, b.patchVersion);
}

bool QVOperatingSystemVersionIsGreater(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b)
{
    return QVCompareOperatingSystemVersions(a, b) > 0;
}

bool QVOperatingSystemVersionIsGreaterOrEqual(QVOperatingSystemVersionValue a,
                                              QVOperatingSystemVersionValue b)
{
    return QVCompareOperatingSystemVersions(a, b) >= 0;
}

bool QVOperatingSystemVersionIsLess(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b)
{
    return QVCompareOperatingSystemVersions(a, b) < 0;
}

bool QVOperatingSystemVersionIsLessOrEqual(QVOperatingSystemVersionValue a, QVOperatingSystemVersionValue b)
{
    return QVCompareOperatingSystemVersions(a, b) <= 0;
}

QString QVKernelOSVersionString()
{
    // Asks the kernel on each call, so a version override does not change this text.
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return QString::fromLocal8Bit(name.version);
}

void QVRecommendOSUpgradeForSandboxedFeatures()
{
    // Only systems below the oldest supported one needed this advice.
}
