// Application folders in the XDG data home, and the version text.

#include "foundation/files/TLMApplicationFolders.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/files/QVKitPaths.h"

#include <QDir>
#include <QStandardPaths>

QString TLMContainerDataFolder()
{
    // Set up once, by a thread-safe static: a change to the environment after the first call has
    // no effect on the answer.
    static const QString folder = [] {
        QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (home.isEmpty())
            home = QDir::homePath() + QStringLiteral("/.local/share");
        // cleanPath drops doubled and trailing slashes, so the one added here stands alone:
        // "/data//share/" becomes "/data/share/".
        return QDir::cleanPath(home) + QLatin1Char('/');
    }();
    return folder;
}

QString TLMMakerApplicationSupportFolder()
{
    return QVMakerSupportDirectory();
}

QString TLMApplicationSupportFolder()
{
    return TLMMakerApplicationSupportFolder() + QStringLiteral("/Tallomir 2");
}

QString TLMBackupsFolder()
{
    return TLMApplicationSupportFolder() + QStringLiteral("/Backups");
}

QString TLMPreferencesFilePath()
{
    return TLMApplicationSupportFolder() + QStringLiteral("/Tallomir 2 Preferences");
}

bool TLMMakeApplicationFolders(QVError *error)
{
    // Parents come before the folders inside them. The first failure ends the loop and leaves the
    // folders already made in place, so a later call can simply run through the list again.
    for (const QString &folder :
         {TLMMakerApplicationSupportFolder(), TLMApplicationSupportFolder(), TLMBackupsFolder()}) {
        if (!QVMakePrivateFolder(folder, error))
            return false;
    }
    return true;
}

QString TLMAppVersionString()
{
    return TLMAppVersionString(QStringLiteral(TALLOMIR_VERSION), QStringLiteral(TALLOMIR_BUNDLE_VERSION));
}

QString TLMAppVersionString(const QString &shortVersion, const QString &bundleVersion)
{
    // toInt answers 0 for text that is not a whole number: "2.1" with "310" gives "2.1 (310)", but
    // with "31.2" gives "2.1 (0)".
    return QVFormat(QStringLiteral("%@ (%i)"), shortVersion, bundleVersion.toInt());
}
