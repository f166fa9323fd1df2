// The product's folders live in the XDG data home; the version text joins both version numbers.

#include "foundation/files/TLMApplicationFolders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Compares the folder functions with paths built from XDG_DATA_HOME, then makes the folders for
// real and reads back their modes, and last checks the version text. The folder tests work in
// whatever data home the environment names, so the making test changes that place on disk.
TEST(ApplicationFolders, TreeIsBelowTheDataHome)
{
    // cleanPath drops a trailing slash, so "/tmp/x" and "/tmp/x/" both give "/tmp/x/" here.
    const QString home = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")) + QLatin1Char('/');
    EXPECT_EQ(TLMContainerDataFolder(), home);
    EXPECT_EQ(TLMMakerApplicationSupportFolder(), home + QStringLiteral("Quorvex Software, Inc."));
    EXPECT_EQ(TLMApplicationSupportFolder(), home + QStringLiteral("Quorvex Software, Inc./Tallomir 2"));
    EXPECT_EQ(TLMBackupsFolder(), TLMApplicationSupportFolder() + QStringLiteral("/Backups"));
    EXPECT_EQ(TLMPreferencesFilePath(),
              TLMApplicationSupportFolder() + QStringLiteral("/Tallomir 2 Preferences"));
}

TEST(ApplicationFolders, AreMadePrivateWhateverTheUmaskAndWhetherOrNotTheyExisted)
{
    // With a zero umask nothing is masked out of a requested mode, so 0700 can't be a side effect
    // of the environment.
    const ScopedUmask mask(0);
    ASSERT_TRUE(QDir().mkpath(TLMApplicationSupportFolder()));
    // An existing folder keeps its mode when it is merely made again, so passing from 0755 to 0700
    // takes an explicit change.
    ASSERT_EQ(::chmod(QFile::encodeName(TLMApplicationSupportFolder()).constData(), 0755), 0);
    QVError error;
    ASSERT_TRUE(TLMMakeApplicationFolders(&error)) << qPrintable(error.description());
    for (const QString &folder :
         {TLMMakerApplicationSupportFolder(), TLMApplicationSupportFolder(), TLMBackupsFolder()})
        EXPECT_EQ(testPermissions(folder), 0700) << qPrintable(folder);
}

TEST(ApplicationFolders, VersionString)
{
    EXPECT_EQ(TLMAppVersionString(QStringLiteral("3.2.1"), QStringLiteral("1296")),
              QStringLiteral("3.2.1 (1296)"));
    EXPECT_EQ(TLMAppVersionString(), QStringLiteral(TALLOMIR_VERSION " (" TALLOMIR_BUNDLE_VERSION ")"));
}

} // namespace
