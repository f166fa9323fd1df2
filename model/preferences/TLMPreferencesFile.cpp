/*
 * Loading tries several paths and stops at the first file whose root is a dictionary, while saving
 * writes to a single path. Preferences found at an older location therefore reach the current one
 * at the next save with the default path. The older file stays in place, passed by as long as the
 * current one can be read.
 */
#include "model/preferences/TLMPreferencesFile.h"

#include "foundation/collections/QVNSDictionaryAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "platform/QVPropertyList.h"
#include "platform/QVPropertyListValue.h"

#include <QFileInfo>

namespace TLMPreferencesFile {

QStringList candidatePaths()
{
    const QString older = QVProgramHomeDirectory() + QStringLiteral("/Library/Preferences/Quorvex/");
    return {TLMPreferencesFilePath(), older + QStringLiteral("Tallomir 2 Preferences"),
            older + QStringLiteral("Tallomir Preferences")};
}

QString load(TLMPreferences &preferences, const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        QString reason;
        const QVariant root = QVPropertyListFromFile(path, &reason);
        if (QVPropertyListKindOf(root) != QVPropertyListKind::Dictionary) {
            QVLog(QStringLiteral("The preferences at %@ are passed over:  %@"), path,
                  reason.isEmpty() ? QStringLiteral("not a dictionary") : reason);
            continue;
        }
        preferences.initWithDictionary(root.toMap());
        return path;
    }
    return QString();
}

// A null path means the default; one that is empty but not null is used as given. The raised build
// number stays in `preferences` even when the write fails.
bool save(TLMPreferences &preferences, QVError *error, const QString &path)
{
    const int build = QStringLiteral(TALLOMIR_BUNDLE_VERSION).toInt();
    // The number only rises: with 310 stored, build 305 leaves 310. This comes before
    // asDictionary, so the dictionary is taken after the raise.
    if (build > preferences.highestBundleVersion())
        preferences.setHighestBundleVersion(build);
    QVariantMap dictionary = preferences.asDictionary();
    dictionary.insert(QStringLiteral("appVersion"), TLMAppVersionString());
    const QByteArray data = QVNSDictionaryAdditions::data(dictionary);
    // Returns before the write, so that empty data cannot replace a good file.
    if (data.isEmpty()) {
        QVSetError(error,
                   QVError(QVErrorDomain, 0, QStringLiteral("The preferences have no property-list form.")));
        return false;
    }
    // The file holds the path of the last document: it is the user's alone.
    return QVNSFileManagerAdditions::writeDataAtomicallyToPath(
        data, path.isNull() ? TLMPreferencesFilePath() : path, 0600, error);
}

} // namespace TLMPreferencesFile
