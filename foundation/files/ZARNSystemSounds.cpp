/*
 * Gathers the sound files of a list of folders into one sorted list of paths. The folders come
 * from a process-wide override when that is not empty, else from three built-in places, and their
 * order is the precedence: they are read in turn, and a later sound takes over the entry of an
 * equal file name. Nothing is cached, so each call reads the folders again; the override has no
 * lock.
 */
#include "foundation/files/ZARNSystemSounds.h"

#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/ZARNStringOrdering.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QStringList &testFolders()
{
    static QStringList folders;
    return folders;
}

bool isSoundFile(const QString &path)
{
    static const QStringList kTypes = {QStringLiteral("wav"),  QStringLiteral("oga"),  QStringLiteral("ogg"),
                                       QStringLiteral("flac"), QStringLiteral("aiff"), QStringLiteral("aif"),
                                       QStringLiteral("caf"),  QStringLiteral("mp3"),  QStringLiteral("m4a")};
    const QFileInfo info(path);
    // The suffix is what follows the last dot, so "bell.old.WAV" passes, while a folder named
    // "bell.wav" does not.
    return info.isFile() && kTypes.contains(info.suffix(), Qt::CaseInsensitive);
}

QStringList soundsIn(const QString &folder)
{
    // Received but not passed on: one unreadable folder must not keep the sounds of the others
    // from being listed.
    QVError error;
    const QStringList contents = QVNSFileManagerAdditions::contentsOfDirectoryAtPath(folder, true, &error);
    QStringList sounds;
    std::copy_if(contents.begin(), contents.end(), std::back_inserter(sounds), isSoundFile);
    return sounds;
}

} // namespace

QStringList ZARNSystemSoundFolders()
{
    if (!testFolders().isEmpty())
        return testFolders();
    return {QStringLiteral("/usr/share/sounds/freedesktop/stereo/"),
            QStringLiteral("/usr/local/share/sounds/"),
            QVProgramHomeDirectory() + QStringLiteral("/.local/share/sounds/")};
}

void ZARNSetSystemSoundFoldersForTesting(const QStringList &folders)
{
    testFolders() = folders;
}

QStringList ZARNSystemSoundPaths()
{
    const QStringList folders = ZARNSystemSoundFolders();
    QStringList paths;
    for (qsizetype index = 0; index < folders.size(); ++index) {
        for (const QString &sound : soundsIn(folders[index])) {
            // The first folder's sounds go in without a search, so "Bell.oga" and "bell.oga" there
            // both stay listed; a later "BELL.oga" then replaces only the one listed first.
            if (index == 0) {
                paths.append(sound);
                continue;
            }
            // A later folder's sound replaces one of the same file name, letter case ignored.
            const QString name = QFileInfo(sound).fileName();
            // The extension is part of the name compared: "bell.wav" is added beside "bell.oga",
            // not in its place.
            const auto same = std::find_if(paths.begin(), paths.end(), [&](const QString &listed) {
                return QFileInfo(listed).fileName().compare(name, Qt::CaseInsensitive) == 0;
            });
            if (same != paths.end())
                *same = sound;
            else
                paths.append(sound);
        }
    }
    // The comparison takes the whole path, folder included, not the file name alone.
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return ZARNUnicodeCompare(a, b) < 0; });
    return paths;
}
