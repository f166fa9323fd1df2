/*
 * Checks how preferences travel between memory and disk: which candidate file a load accepts, what
 * a save writes, who may read the result and what a failed write leaves behind. The load,
 * permission and failure tests pass explicit paths in a temporary folder. The save test uses the
 * default path instead, so it has to create the application folders first and then reads its own
 * file back through a second object.
 */
#include "model/preferences/TLMPreferencesFile.h"

#include "foundation/files/TLMApplicationFolders.h"
#include "platform/QVPropertyList.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(PreferencesFile, CandidatesAreTheCurrentFileThenTheTwoOlderOnes)
{
    const QStringList paths = TLMPreferencesFile::candidatePaths();
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[0], TLMPreferencesFilePath());
    EXPECT_TRUE(paths[1].endsWith(QStringLiteral("/Library/Preferences/Quorvex/Tallomir 2 Preferences")));
    EXPECT_TRUE(paths[2].endsWith(QStringLiteral("/Library/Preferences/Quorvex/Tallomir Preferences")));
}

// Places that hold no property-list dictionary are passed over for the next one, silently for the
// user; with none left the defaults stand.
TEST(PreferencesFile, LoadTakesTheFirstPlaceThatHoldsADictionary)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("missing"), garbage = folder.filePath("garbage"),
                  array = folder.filePath("array"), binary = folder.filePath("binary"),
                  xml = folder.filePath("xml");
    // The text breaks off inside a key, so it starts like a property list but cannot be parsed.
    ASSERT_TRUE(writeTestFile(garbage, "<?xml version=\"1.0\"?><plist><dict><key>a"));
    // A well-formed property list, but its root is an array and not a dictionary.
    ASSERT_TRUE(writeTestFile(array, QVPropertyListXMLData(QVariantList{1, 2})));
    ASSERT_TRUE(
        writeTestFile(binary, QVPropertyListBinaryData(QVariantMap{{"version", 7}, {"backupInterval", 3}})));
    // Also acceptable, but listed after the binary file; the interval 4 instead of 3 would show
    // that the load had gone too far.
    ASSERT_TRUE(
        writeTestFile(xml, QVPropertyListXMLData(QVariantMap{{"version", 7}, {"backupInterval", 4}})));

    TestLogCapture log;
    TLMPreferences preferences;
    EXPECT_EQ(TLMPreferencesFile::load(preferences, {missing, garbage, array, binary, xml}), binary);
    EXPECT_EQ(preferences.backupInterval(), 3);
    EXPECT_TRUE(log.lines().join('\n').contains(garbage));
    EXPECT_TRUE(log.lines().join('\n').contains(array));

    // 9 is neither the default 7 nor the 3 just loaded, so it shows that a load without a usable
    // file leaves the object untouched.
    preferences.setBackupInterval(9);
    EXPECT_TRUE(TLMPreferencesFile::load(preferences, {missing, garbage, array}).isNull());
    EXPECT_EQ(preferences.backupInterval(), 9);
}

TEST(PreferencesFile, SaveWritesAnXMLPropertyListWithTheAppVersion)
{
    ASSERT_TRUE(TLMMakeApplicationFolders());
    TLMPreferences preferences;
    preferences.setBackupInterval(21);
    ASSERT_TRUE(TLMPreferencesFile::save(preferences));
    const QByteArray contents = readTestFile(TLMPreferencesFilePath());
    EXPECT_TRUE(contents.startsWith("<?xml"));
    const QVariantMap written = QVPropertyListFromData(contents).toMap();
    EXPECT_EQ(written.value("appVersion"), TLMAppVersionString());
    EXPECT_EQ(written.value("backupInterval"), 21);
    EXPECT_EQ(written.value("highestBundleVersion").toInt(), QStringLiteral(TALLOMIR_BUNDLE_VERSION).toInt());

    // Each new object makes its own identifier, so equal identifiers below prove that the value
    // came from the file.
    TLMPreferences read;
    EXPECT_EQ(TLMPreferencesFile::load(read), TLMPreferencesFilePath());
    EXPECT_EQ(read.backupInterval(), 21);
    EXPECT_EQ(read.uniqueID(), preferences.uniqueID());
}

// The file holds the path of the last document: no one else may read it, whatever the umask and
// whatever an older file there allowed.
TEST(PreferencesFile, SavedFileIsTheUsersOwn)
{
    QTemporaryDir folder;
    const QString fresh = folder.filePath("fresh"), older = folder.filePath("older");
    ASSERT_TRUE(writeTestFile(older, "old contents"));
    ASSERT_TRUE(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                 QFile::ReadOther));
    // With this umask a file created with mode 0666 would end up as 0644, so the 0600 below has to
    // come from the save itself.
    ScopedUmask umask(022);
    TLMPreferences preferences;
    // The second path is saved twice: first over a file that others could read, then over one that
    // a save has already written.
    for (const QString &path : {fresh, older, older}) {
        ASSERT_TRUE(TLMPreferencesFile::save(preferences, nullptr, path)) << qPrintable(path);
        EXPECT_EQ(testPermissions(path), 0600) << qPrintable(path);
        EXPECT_EQ(QVPropertyListFromFile(path).toMap().value("appVersion"), TLMAppVersionString());
    }
}

TEST(PreferencesFile, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Tallomir 2 Preferences");
    ASSERT_TRUE(writeTestFile(path, "old contents"));
    TLMPreferences preferences;
    QVError error;
    {
        // The returned number is the error given to that step: only the rename fails, after the
        // new contents could be written elsewhere.
        FileStepRecorder failing([](FileStepRecorder::FileStep step, const QString &) {
            return step == FileStepRecorder::FileStep::Rename ? EIO : 0;
        });
        EXPECT_FALSE(TLMPreferencesFile::save(preferences, &error, path));
    }
    EXPECT_TRUE(error);
    EXPECT_EQ(readTestFile(path), "old contents");
    // Hidden files are listed too, so a temporary file left behind under a dotted name would fail
    // the test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Tallomir 2 Preferences"});
}

} // namespace
