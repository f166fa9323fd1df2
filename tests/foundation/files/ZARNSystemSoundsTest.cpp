// The alert sounds of the system, computer and user folders: a later folder's sound takes the place
// of one of the same name, other files and unreadable folders add nothing, and the list is sorted.

#include "foundation/files/ZARNSystemSounds.h"

#include "foundation/files/QVKitPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds sound folders in a temporary directory and puts them in place of the standard ones, then
// compares the resulting list of paths. The sound files are empty, so the expected lists rest on
// names, folder order and file type, not on audio content. The replaced folder list outlives a
// single test, so TearDown resets it.
class SoundFolders : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT, so the replaced folders can't leak into the test that
    // expects the standard ones.
    void TearDown() override { ZARNSetSystemSoundFoldersForTesting({}); }

    QString folder(const QString &name)
    {
        // The trailing slash lets the tests form a path by appending a bare file name.
        const QString path = root.filePath(name) + u'/';
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    static void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
};

} // namespace

TEST_F(SoundFolders, AUserSoundTakesTheSystemSoundsPlaceOnce)
{
    const QString system = folder(QStringLiteral("system")), computer = folder(QStringLiteral("computer")),
                  user = folder(QStringLiteral("user"));
    touch(system + QStringLiteral("Bell.oga"));
    touch(system + QStringLiteral("alarm 10.wav"));
    touch(system + QStringLiteral("readme.txt"));
    touch(computer + QStringLiteral("Alarm 2.FLAC"));
    touch(user + QStringLiteral("bell.OGA"));
    // A directory with a sound's extension: the name alone must not get it listed.
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("folder.wav")));
    ZARNSetSystemSoundFoldersForTesting({system, computer, user});

    // "bell.OGA" replaces "Bell.oga", so names are matched without regard to case. "Alarm 2"
    // precedes "alarm 10" because digits count as numbers; with case ignored, comparing character
    // by character would put 10 first.
    EXPECT_EQ(ZARNSystemSoundPaths(),
              (QStringList{computer + QStringLiteral("Alarm 2.FLAC"), system + QStringLiteral("alarm 10.wav"),
                           user + QStringLiteral("bell.OGA")}));
}

TEST_F(SoundFolders, AFolderThatCannotBeReadAddsNothing)
{
    const QString system = folder(QStringLiteral("system"));
    touch(system + QStringLiteral("Bell.oga"));
    const QString notAFolder = root.filePath(QStringLiteral("file.wav"));
    touch(notAFolder);
    // The unusable folders come first, so giving up at the first failure would lose Bell.oga. The
    // plain file has a sound's extension, yet isn't listed itself.
    ZARNSetSystemSoundFoldersForTesting({root.filePath(QStringLiteral("missing")), notAFolder, system});

    EXPECT_EQ(ZARNSystemSoundPaths(), QStringList{system + QStringLiteral("Bell.oga")});
}

TEST(ZARNSystemSoundFolders, ReadTheSystemComputerAndUserFoldersInOrder)
{
    // The order carries meaning: since later folders win, the user's sounds override the other
    // two.
    EXPECT_EQ(ZARNSystemSoundFolders(),
              (QStringList{QStringLiteral("/usr/share/sounds/freedesktop/stereo/"),
                           QStringLiteral("/usr/local/share/sounds/"),
                           QVProgramHomeDirectory() + QStringLiteral("/.local/share/sounds/")}));
}
