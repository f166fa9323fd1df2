// Copies, replacements and moves: a destination is replaced in one step or left as it was; a move
// never overwrites; listings, attributes and volume facts.

#include "foundation/files/QVNSFileManagerAdditions.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace QVNSFileManagerAdditions;

namespace {

class FileOperations : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    void write(const QString &name, const QByteArray &data) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Names in the test folder, hidden temporaries included, so that leftovers show.
    QStringList names() const
    {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_folder;
};

struct ReplaceCase
{
    const char *name;
    bool destinationExists;
    bool folders;
};

class ReplaceInto : public FileOperations, public testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(ReplaceInto, PutsTheSourceInPlaceAndLeavesNothingBehind)
{
    const ReplaceCase c = GetParam();
    const QString source = c.folders ? QStringLiteral("new.tlaccounts") : QStringLiteral("new.db");
    const QString destination =
        c.folders ? QStringLiteral("Accounts.tlaccounts") : QStringLiteral("Accounts.db");
    const QString inner = c.folders ? QStringLiteral("/Accounts.db") : QString();
    write(source + inner, "new contents");
    if (c.destinationExists) {
        write(destination + inner, "old contents that are longer");
        if (c.folders)
            write(destination + QStringLiteral("/stale"), "gone after replacing");
    }

    QVError error;
    ASSERT_TRUE(copyItemAtPathIntoItemAtPath(path(source), path(destination), &error))
        << qPrintable(error.description());
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(read(destination + inner), "new contents");
    EXPECT_EQ(read(source + inner), "new contents");
    EXPECT_FALSE(QFileInfo::exists(path(destination + QStringLiteral("/stale"))));
    EXPECT_EQ(names(), QStringList({destination, source}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceInto,
                         testing::Values(ReplaceCase{"NewFile", false, false},
                                         ReplaceCase{"ExistingFile", true, false},
                                         ReplaceCase{"NewFolder", false, true},
                                         ReplaceCase{"ExistingFolder", true, true}),
                         [](const auto &info) { return info.param.name; });

TEST_F(FileOperations, ReplaceSwapsInANewFileAndDatesThePackage)
{
    const TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    write(QStringLiteral("new.db"), "new");
    write(QStringLiteral("Accounts.tlaccounts/Accounts.db"), "old contents");
    // A reader that has the old file open keeps reading the whole old file: the new one took its
    // name in one step instead of being written over it.
    QFile reader(path(QStringLiteral("Accounts.tlaccounts/Accounts.db")));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(copyItemAtPathIntoItemAtPath(
        path(QStringLiteral("new.db")), path(QStringLiteral("Accounts.tlaccounts/Accounts.db")), nullptr));
    EXPECT_EQ(reader.readAll(), "old contents");
    EXPECT_EQ(read(QStringLiteral("Accounts.tlaccounts/Accounts.db")), "new");
    EXPECT_EQ(QDir(path(QStringLiteral("Accounts.tlaccounts")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Accounts.db")});
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Accounts.tlaccounts"))).lastModified(), QVCurrentDate());
}

TEST_F(FileOperations, ReplaceThatFailsPartWayLeavesTheDestinationIntact)
{
    // The copy of the source folder fails at its pipe, after (or before) its file was copied.
    write(QStringLiteral("new.tlaccounts/Accounts.db"), "new");
    ASSERT_EQ(::mkfifo(qPrintable(path(QStringLiteral("new.tlaccounts/pipe"))), 0600), 0);
    write(QStringLiteral("Accounts.tlaccounts/Accounts.db"), "old");

    QVError error;
    EXPECT_FALSE(copyItemAtPathIntoItemAtPath(path(QStringLiteral("new.tlaccounts")),
                                              path(QStringLiteral("Accounts.tlaccounts")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(read(QStringLiteral("Accounts.tlaccounts/Accounts.db")), "old");
    EXPECT_EQ(QDir(path(QStringLiteral("Accounts.tlaccounts")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Accounts.db")});
    EXPECT_EQ(names(),
              QStringList({QStringLiteral("Accounts.tlaccounts"), QStringLiteral("new.tlaccounts")}));
}

TEST_F(FileOperations, FailedReplaceLeavesTheDestinationIntact)
{
    write(QStringLiteral("Accounts.db"), "old");
    for (auto replace : {copyItemAtPathIntoItemAtPath, moreCompatibleCopyItemAtPathIntoItemAtPath}) {
        QVError error;
        EXPECT_FALSE(
            replace(path(QStringLiteral("missing.db")), path(QStringLiteral("Accounts.db")), &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_EQ(read(QStringLiteral("Accounts.db")), "old");
        EXPECT_EQ(names(), QStringList{QStringLiteral("Accounts.db")});
    }
}

TEST_F(FileOperations, SiblingReplaceKeepsTheDestinationsPermissions)
{
    write(QStringLiteral("a.db"), "new");
    write(QStringLiteral("b.db"), "old and longer");
    ::chmod(qPrintable(path(QStringLiteral("b.db"))), 0600);
    ::chmod(qPrintable(path(QStringLiteral("a.db"))), 0644);
    ASSERT_TRUE(moreCompatibleCopyItemAtPathIntoItemAtPath(path(QStringLiteral("a.db")),
                                                           path(QStringLiteral("b.db")), nullptr));
    EXPECT_EQ(read(QStringLiteral("b.db")), "new");
    EXPECT_EQ(QFileInfo(path(QStringLiteral("b.db"))).permissions() & 0x0FFF,
              QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(names(), QStringList({QStringLiteral("a.db"), QStringLiteral("b.db")}));
}

TEST_F(FileOperations, MoveNeverOverwrites)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("b"), "b");
    QVError error;
    EXPECT_FALSE(moreCompatibleMoveItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("b")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(read(QStringLiteral("a")), "a");
    EXPECT_EQ(read(QStringLiteral("b")), "b");

    EXPECT_TRUE(moreCompatibleMoveItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("c")), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(names(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(FileOperations, InPlaceOverwriteTruncatesAndNeedsAnExistingFile)
{
    write(QStringLiteral("short"), "new");
    write(QStringLiteral("long"), "old contents");
    EXPECT_TRUE(writeFileAtPath(path(QStringLiteral("short")), path(QStringLiteral("long")), nullptr));
    EXPECT_EQ(read(QStringLiteral("long")), "new");

    QVError error;
    EXPECT_FALSE(writeFileAtPath(path(QStringLiteral("short")), path(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(FileOperations, DataCopyOfAFolderKeepsStructureAndModes)
{
    write(QStringLiteral("src/a/b/file"), "deep");
    write(QStringLiteral("src/top"), "top");
    ::chmod(qPrintable(path(QStringLiteral("src/a"))), 0750);
    ASSERT_TRUE(dataCopyItemAtURL(QUrl::fromLocalFile(path(QStringLiteral("src"))),
                                  QUrl::fromLocalFile(path(QStringLiteral("dst"))), nullptr));
    EXPECT_EQ(read(QStringLiteral("dst/a/b/file")), "deep");
    EXPECT_EQ(read(QStringLiteral("dst/top")), "top");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(qPrintable(path(QStringLiteral("dst/a"))), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_FALSE(dataCopyItemAtURL(QUrl::fromLocalFile(path(QStringLiteral("none"))),
                                   QUrl::fromLocalFile(path(QStringLiteral("x"))), nullptr));
}

TEST_F(FileOperations, FallbackCopiesMakeNewItemsOnly)
{
    write(QStringLiteral("src/file"), "data");
    ASSERT_TRUE(copyfileCopyItemAtPath(path(QStringLiteral("src")), path(QStringLiteral("one")), nullptr));
    ASSERT_TRUE(extremeCopyItemAtPath(path(QStringLiteral("src")), path(QStringLiteral("two")), nullptr));
    EXPECT_EQ(read(QStringLiteral("one/file")), "data");
    EXPECT_EQ(read(QStringLiteral("two/file")), "data");

    QVError error;
    EXPECT_FALSE(extremeCopyItemAtPath(path(QStringLiteral("src")), path(QStringLiteral("one")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(
        copyfileCopyItemAtPath(path(QStringLiteral("missing")), path(QStringLiteral("three")), &error));
    EXPECT_EQ(error.domain(), QVErrorDomain);
}

class CancellingHandler : public QVFileManagerCopyHandler
{
public:
    explicit CancellingHandler(int allowedPasses) : m_allowed(allowedPasses) {}
    bool fileManagerShouldContinueCopyingItemAtPath(const QString &, const QString &, int, int,
                                                    const QVariantMap &) override
    {
        return m_allowed-- > 0;
    }

private:
    int m_allowed;
};

TEST_F(FileOperations, AsyncCopyAnswersItsStatus)
{
    write(QStringLiteral("big"), QByteArray(3 << 20, 'x'));
    write(QStringLiteral("dest"), "old");
    EXPECT_EQ(asyncCopyPath(path(QStringLiteral("big")), QString(), nullptr), QVFileNotFoundStatus);

    CancellingHandler cancel(1);
    EXPECT_EQ(asyncCopyPath(path(QStringLiteral("big")), path(QStringLiteral("dest")), &cancel),
              QVUserCanceledStatus);
    EXPECT_EQ(read(QStringLiteral("dest")), "old");
    EXPECT_EQ(names(), QStringList({QStringLiteral("big"), QStringLiteral("dest")}));

    CancellingHandler proceed(1000);
    EXPECT_EQ(asyncCopyPath(path(QStringLiteral("big")), path(QStringLiteral("dest")), &proceed), 0);
    EXPECT_EQ(read(QStringLiteral("dest")).size(), 3 << 20);
}

TEST_F(FileOperations, SameFileByDeviceAndInode)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("copy"), "a");
    ASSERT_EQ(::link(qPrintable(path(QStringLiteral("a"))), qPrintable(path(QStringLiteral("hard")))), 0);
    EXPECT_TRUE(fileReferencedAtPath(path(QStringLiteral("a")), path(QStringLiteral("hard"))));
    EXPECT_FALSE(fileReferencedAtPath(path(QStringLiteral("a")), path(QStringLiteral("copy"))));
    EXPECT_FALSE(fileReferencedAtPath(path(QStringLiteral("a")), QString()));
    EXPECT_FALSE(fileReferencedByURL(QUrl(), QUrl::fromLocalFile(path(QStringLiteral("a")))));
}

TEST_F(FileOperations, VolumeOfAMissingItemIsItsFoldersVolume)
{
    EXPECT_EQ(volumeOfItemAtPath(QStringLiteral("/")), QStringLiteral("/"));
    const QString volume = volumeOfItemAtPath(m_folder.path());
    EXPECT_TRUE(QFileInfo(m_folder.path()).canonicalFilePath().startsWith(volume));
    EXPECT_EQ(volumeOfItemAtPath(path(QStringLiteral("not/yet/there"))), volume);
    EXPECT_FALSE(fileSystemTypeOfItemAtPath(m_folder.path()).isEmpty());
    EXPECT_EQ(fileSystemFormatDescriptionOfItemAtURL(QUrl(QStringLiteral("https://example.com/"))),
              QStringLiteral("Unknown"));
    EXPECT_FALSE(shouldMoreCompatibleMoveItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("b"))));
}

TEST_F(FileOperations, FileSystemTypesThatNeedADataCopy)
{
    for (const char *type : {"ext4", "xfs", "btrfs", "tmpfs"})
        EXPECT_TRUE(QVFileSystemTypeIsNative(QString::fromLatin1(type))) << type;
    for (const char *type : {"vfat", "exfat", "ntfs3", "fuseblk", "cifs", "nfs", ""})
        EXPECT_FALSE(QVFileSystemTypeIsNative(QString::fromLatin1(type))) << type;
}

TEST_F(FileOperations, ListingsAndOrphanedAppleDoubleFiles)
{
    for (const char *name : {"b", "._b", "._a", ".hidden", "sub/inner"})
        write(QString::fromLatin1(name), "x");
    removeOrphanedAppleDoubleFilesInDirectoryAtURL(QUrl::fromLocalFile(m_folder.path()));
    EXPECT_EQ(names(), QStringList({QStringLiteral("._b"), QStringLiteral(".hidden"), QStringLiteral("b"),
                                    QStringLiteral("sub")}));
    EXPECT_EQ(visibleContentsOfDirectoryAtPath(m_folder.path(), false, nullptr),
              QStringList({QStringLiteral("b"), QStringLiteral("sub")}));
    EXPECT_EQ(contentsOfDirectoryAtPath(m_folder.path(), true, nullptr).value(0),
              path(QStringLiteral("._b")));
    QStringList subpaths = subpathsOfDirectoryAtPath(m_folder.path(), false, nullptr);
    subpaths.sort();
    EXPECT_EQ(subpaths, QStringList({QStringLiteral("._b"), QStringLiteral(".hidden"), QStringLiteral("b"),
                                     QStringLiteral("sub"), QStringLiteral("sub/inner")}));

    QVError error;
    EXPECT_TRUE(subpathsOfDirectoryAtPath(path(QStringLiteral("none")), false, &error).isEmpty());
    EXPECT_FALSE(error.isNull());
    const QList<QUrl> entries =
        readdirContentsOfDirectoryAtURL(QUrl::fromLocalFile(m_folder.path()), nullptr);
    EXPECT_TRUE(entries.contains(QUrl::fromLocalFile(path(QStringLiteral("sub/")))));
    EXPECT_TRUE(entries.contains(QUrl::fromLocalFile(path(QStringLiteral("../")))));
}

TEST_F(FileOperations, ExtendedAttributesAreCreatedOnce)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("b"), "b");
    const QUrl a = QUrl::fromLocalFile(path(QStringLiteral("a"))),
               b = QUrl::fromLocalFile(path(QStringLiteral("b")));
    if (!setExtendedAttribute("one", QStringLiteral("user.test"), a))
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_FALSE(setExtendedAttribute("two", QStringLiteral("user.test"), a));
    EXPECT_EQ(extendedAttribute(QStringLiteral("user.test"), a), "one");
    EXPECT_EQ(extendedAttributeNamesOfItemAtURL(a), QStringList{QStringLiteral("user.test")});

    EXPECT_TRUE(replaceExtendedAttributesOfItemAtURL(b, a));
    EXPECT_EQ(extendedAttribute(QStringLiteral("user.test"), b), "one");

    ASSERT_TRUE(copyItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("clean")), true, nullptr));
    EXPECT_EQ(read(QStringLiteral("clean")), "a");
    EXPECT_TRUE(
        extendedAttributeNamesOfItemAtURL(QUrl::fromLocalFile(path(QStringLiteral("clean")))).isEmpty());
    EXPECT_TRUE(removeExtendedAttributesFromItemAtURL(a));
    EXPECT_TRUE(extendedAttributeNamesOfItemAtURL(a).isEmpty());
}

TEST_F(FileOperations, PermissionsDescription)
{
    write(QStringLiteral("a"), "a");
    EXPECT_EQ(permissionsDescriptionOfItemAtPath(path(QStringLiteral("a"))), QStringLiteral("rwa"));
    EXPECT_EQ(permissionsDescriptionOfItemAtPath(path(QStringLiteral("none"))), QStringLiteral("---"));
    EXPECT_FALSE(isAccessibleFileAtPath(QString()));
}

} // namespace
