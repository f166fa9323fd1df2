// Free file paths, same-file tests, trimming a text file and the maker's folders.

#include "foundation/files/QVKitPaths.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class KitPaths : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // A failed ASSERT returns from this helper alone, and the calling test goes on. The file is
    // flushed and closed when the QFile goes out of scope.
    void touch(const QString &name) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir m_folder;
};

TEST_F(KitPaths, UniqueFilePathCountsUpBeforeOrAfterTheExtension)
{
    // A free name comes back unchanged. Once it is taken, counting starts at 1 and goes on past
    // each taken number; false puts the number behind the extension instead.
    EXPECT_EQ(QVUniqueFilePath(path("Report.txt"), true), path("Report.txt"));
    touch("Report.txt");
    EXPECT_EQ(QVUniqueFilePath(path("Report.txt"), true), path("Report 1.txt"));
    touch("Report 1.txt");
    EXPECT_EQ(QVUniqueFilePath(path("Report.txt"), true), path("Report 2.txt"));
    EXPECT_EQ(QVUniqueFilePath(path("Report.txt"), false), path("Report.txt 1"));
    // A dangling link still occupies its name.
    ASSERT_TRUE(QFile::link(path("gone"), path("Link")));
    EXPECT_EQ(QVUniqueFilePath(path("Link"), true), path("Link 1"));
}

TEST_F(KitPaths, UniqueFilePathKeepsNamesShort)
{
    // 260 letters and ".txt" make 264 characters, over the usual limit of 255. The suffix " 1.txt"
    // takes 6, so 249 letters are kept.
    const QString longName = QString(260, QLatin1Char('n')) + ".txt";
    const QString unique = QVUniqueFilePath(path(longName), true);
    ASSERT_FALSE(unique.isNull());
    const QString name = QFileInfo(unique).fileName();
    EXPECT_EQ(name.size(), 255);
    EXPECT_TRUE(name.endsWith(" 1.txt"));

    // The limit is the file system's, in bytes: a name of two-byte characters is cut to fit it,
    // so that the path can really be made.
    const QString wideName = QString(130, QChar(0x00e9)) + ".txt";
    // 130 two-byte letters and ".txt" are 134 characters but 264 bytes. With 6 bytes for " 1.txt",
    // 124 letters give 254 bytes; one more would give 256.
    const QString wideUnique = QVUniqueFilePath(path(wideName), true);
    ASSERT_FALSE(wideUnique.isNull());
    EXPECT_EQ(QFileInfo(wideUnique).fileName(), QString(124, QChar(0x00e9)) + " 1.txt");
    QFile made(wideUnique);
    EXPECT_TRUE(made.open(QIODevice::WriteOnly));
}

TEST_F(KitPaths, UniqueFilePathRefusals)
{
    // The three refusals are a relative path, a null path and a path whose parent is a regular
    // file. Each gives a null string.
    EXPECT_TRUE(QVUniqueFilePath("Report.txt", true).isNull());
    EXPECT_TRUE(QVUniqueFilePath(QString(), true).isNull());
    touch("file");
    EXPECT_TRUE(QVUniqueFilePath(path("file/") + QString(300, QLatin1Char('a')), true).isNull());
}

TEST_F(KitPaths, SameFile)
{
    touch("a");
    touch("b");
    // A hard link is a second name for the same inode, so the two paths count as one file.
    ASSERT_EQ(::link(QFile::encodeName(path("a")).constData(), QFile::encodeName(path("hard")).constData()),
              0);
    ASSERT_TRUE(QFile::link(path("a"), path("to-a")));
    EXPECT_TRUE(QVPathsReferToSameFile(path("a"), path("hard")));
    // A symbolic link is an item of its own, as its attributes say.
    EXPECT_FALSE(QVPathsReferToSameFile(path("a"), path("to-a")));
    EXPECT_FALSE(QVPathsReferToSameFile(path("a"), path("b")));
    EXPECT_FALSE(QVPathsReferToSameFile(path("a"), path("missing")));
    // A path that names nothing matches nothing, whether it is missing or null.
    EXPECT_FALSE(QVPathsReferToSameFile(QString(), path("a")));
}

TEST_F(KitPaths, TrimTextFile)
{
    QFile file(path("log.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five characters in seven bytes, which tells a limit in characters from one in bytes.
    file.write(QString::fromUtf8("ééabc").toUtf8());
    file.close();
    // False also means that there was nothing to cut: nine is more than the five characters there
    // are.
    EXPECT_FALSE(QVTrimTextFileToLastCharacters(path("log.txt"), 9));
    // The last four characters take five bytes. Cutting to four bytes would have split the second
    // é.
    EXPECT_TRUE(QVTrimTextFileToLastCharacters(path("log.txt"), 4));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QString::fromUtf8("éabc"));
    EXPECT_FALSE(QVTrimTextFileToLastCharacters(path("missing.txt"), 1));

    // Bytes that are not UTF-8 make the file unreadable as text: it is left as it was.
    QFile latin(path("latin.txt"));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    // 0xE9 opens a three-byte sequence in UTF-8, and the space after it cannot continue one.
    latin.write("caf\xe9 au lait");
    latin.close();
    EXPECT_FALSE(QVTrimTextFileToLastCharacters(path("latin.txt"), 4));
    ASSERT_TRUE(latin.open(QIODevice::ReadOnly));
    EXPECT_EQ(latin.readAll(), QByteArray("caf\xe9 au lait"));
}

// Private folders are 0700 whatever the umask, new or found; a link is neither followed nor changed.
TEST_F(KitPaths, PrivateFolders)
{
    // With no umask to take bits away, the modes checked below come from the code itself.
    const ScopedUmask mask(0);
    struct Case
    {
        const char *name;
        // Prepares the item before the call; made is the answer expected from the call, and
        // permissions the item's own mode afterwards.
        std::function<void(const QString &)> before;
        bool made;
        int permissions;
    };
    const QString outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0755), 0);
    const auto mode = [](const QString &item, mode_t permissions) {
        ASSERT_EQ(::chmod(QFile::encodeName(item).constData(), permissions), 0);
    };
    // A link has the mode 0777 of its own and is accepted. A regular file is refused and keeps the
    // 0666 it was written with.
    const std::vector<Case> cases = {
        {"new/with/parents", [](const QString &) {}, true, 0700},
        {"open", [&](const QString &item) { QDir().mkpath(item), mode(item, 0777); }, true, 0700},
        {"closed", [&](const QString &item) { QDir().mkpath(item), mode(item, 0); }, true, 0700},
        {"link", [&](const QString &item) { ASSERT_TRUE(QFile::link(outside, item)); }, true, 0777},
        {"file", [&](const QString &item) { ASSERT_TRUE(writeTestFile(item, "x")); }, false, 0666},
    };
    for (const Case &c : cases) {
        const QString item = path(c.name);
        c.before(item);
        QVError error;
        EXPECT_EQ(QVMakePrivateFolder(item, &error), c.made) << c.name;
        EXPECT_EQ(error.isNull(), c.made) << c.name;
        EXPECT_EQ(testPermissions(item), c.permissions) << c.name;
    }
    // Had the link been followed, its target would now be 0700.
    EXPECT_EQ(testPermissions(outside), 0755);
    // Only the last folder of the path is made private; a parent created on the way gets the
    // ordinary mode.
    EXPECT_EQ(testPermissions(path("new/with")), 0777);
}

TEST(KitFolders, MakerFoldersLieInTheDataFolder)
{
    // The expected path is built from the environment at run time, so XDG_DATA_HOME has to be set
    // before this test runs.
    EXPECT_EQ(QVMakerSupportDirectory(),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Quorvex Software, Inc.");
    EXPECT_EQ(QVMakerTemporaryItemsDirectory(), QVMakerSupportDirectory() + "/Temporary Items");
    EXPECT_TRUE(QDir(QVRealHomeDirectory()).isAbsolute());
}

} // namespace
