// Copies, replacements and moves: a destination is replaced in one step or left as it was; a move
// never overwrites; listings, attributes and volume facts. The new item is durable before the old
// one is given up: every file and folder of a copy is synced before its source is removed or a
// rename puts it in place, and whole files are written beside their name, synced and renamed over
// it, never written in place.

#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVKitPaths.h"
#include "support/TestClock.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace QVNSFileManagerAdditions;
using FileStep = QVFileManagerPrivate::FileStep;

namespace {

// Gives each test a temporary folder of its own, removed with its contents afterwards. The helpers
// take names relative to it and go through Qt alone, so what they report does not depend on the
// functions under test.
class FileOperations : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    void write(const QString &name, const QByteArray &data) const
    {
        // Missing parent folders are made first, so a test can lay out a whole tree by naming its
        // files.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // A file that cannot be opened reads as empty. Comparing with real text thus fails for a
        // missing file too, but an empty result does not tell the two apart.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Names in the test folder, hidden temporaries included, so that leftovers show.
    QStringList names() const
    {
        // Sorted by name, so that the result can be compared with a fixed list.
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_folder;
};

struct ReplaceCase
{
    const char *name;
    // The two flags span the four cases: the destination is new or already there, and both items
    // are files or both are folders.
    bool destinationExists;
    bool folders;
};

// FileOperations already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ReplaceInto : public FileOperations, public testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(ReplaceInto, PutsTheSourceInPlaceAndLeavesNothingBehind)
{
    const ReplaceCase c = GetParam();
    const QString source = c.folders ? QStringLiteral("new.tlaccounts") : QStringLiteral("new.db");
    const QString destination =
        c.folders ? QStringLiteral("Accounts.tlaccounts") : QStringLiteral("Accounts.db");
    // Empty for files, so that name + inner is the file itself, and the file inside the package
    // otherwise. One set of checks then serves both kinds.
    const QString inner = c.folders ? QStringLiteral("/Accounts.db") : QString();
    write(source + inner, "new contents");
    if (c.destinationExists) {
        // Longer than the new contents, so that writing over it without truncating would leave a
        // visible tail.
        write(destination + inner, "old contents that are longer");
        if (c.folders)
            write(destination + QStringLiteral("/stale"), "gone after replacing");
    }

    QVError error;
    QVReplacedFile replaced;
    ASSERT_TRUE(copyItemAtPathIntoItemAtPath(path(source), path(destination), &error, &replaced))
        << qPrintable(error.description());
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(read(destination + inner), "new contents");
    EXPECT_EQ(read(source + inner), "new contents");
    // A file that the old folder alone had must be gone: the folder is replaced, not merged with
    // the new one.
    EXPECT_FALSE(QFileInfo::exists(path(destination + QStringLiteral("/stale"))));
    // The source is copied, not moved, so it is still listed, and no temporary stands beside the
    // two.
    EXPECT_EQ(names(), QStringList({destination, source}));
    // Only a file that lost its name to the new one is held.
    EXPECT_EQ(replaced.isHeld(), c.destinationExists && !c.folders);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceInto,
                         testing::Values(ReplaceCase{"NewFile", false, false},
                                         ReplaceCase{"ExistingFile", true, false},
                                         ReplaceCase{"NewFolder", false, true},
                                         ReplaceCase{"ExistingFolder", true, true}),
                         [](const auto &info) { return info.param.name; });

TEST_F(FileOperations, ReplaceSwapsInANewFileAndDatesThePackage)
{
    // A rename inside the package would give the folder the real time as its modification date. A
    // date fixed in the past shows at the end of the test that the package was dated on purpose.
    const TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    write(QStringLiteral("new.db"), "new");
    write(QStringLiteral("Accounts.tlaccounts/Accounts.db"), "old contents");
    // A reader that has the old file open keeps reading the whole old file: the new one took its
    // name in one step instead of being written over it.
    QFile reader(path(QStringLiteral("Accounts.tlaccounts/Accounts.db")));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(copyItemAtPathIntoItemAtPath(
        path(QStringLiteral("new.db")), path(QStringLiteral("Accounts.tlaccounts/Accounts.db")), nullptr));
    // The open descriptor stays with the old inode, whatever file now has the name.
    EXPECT_EQ(reader.readAll(), "old contents");
    EXPECT_EQ(read(QStringLiteral("Accounts.tlaccounts/Accounts.db")), "new");
    // Hidden entries are listed too, so a temporary left inside the package would show.
    EXPECT_EQ(QDir(path(QStringLiteral("Accounts.tlaccounts")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Accounts.db")});
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Accounts.tlaccounts"))).lastModified(), QVCurrentDate());
}

// The open files of this process whose names were removed while they were open, by the name they had.
QStringList removedOpenFiles()
{
    QStringList removed;
    // On Linux each entry here is a link from a descriptor number to what it has open.
    // QDir::System is needed because links to sockets, pipes and removed files look broken and
    // would otherwise be left out.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink adds no terminating zero, so the text is built from the length it returns. It
        // returns -1 for a descriptor closed since the listing, such as the one the listing itself
        // used, and that entry becomes an empty string.
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(name)).constData(), target, sizeof target);
        const QString text = length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
        // The kernel appends " (deleted)" to the old path of a file with no name left. The suffix
        // is ten characters long, and chopping it gives the path back.
        if (text.endsWith(QLatin1String(" (deleted)")))
            removed << text.chopped(10);
    }
    return removed;
}

TEST_F(FileOperations, AReplacedFileIsHeldUntilLetGoAndAFailedReplaceHoldsNothing)
{
    write(QStringLiteral("new.db"), "new");
    write(QStringLiteral("Accounts.tlaccounts/Accounts.db"), "old contents");
    // The kernel reports paths with links resolved, so the destination has to be canonical to
    // match. It is resolved while the old file still has its name.
    const QString destination =
        QFileInfo(path(QStringLiteral("Accounts.tlaccounts/Accounts.db"))).canonicalFilePath();

    QVReplacedFile replaced;
    // Passing a QVReplacedFile asks for the old file to be kept open after the new one has taken
    // its name.
    ASSERT_TRUE(
        copyItemAtPathIntoItemAtPath(path(QStringLiteral("new.db")), destination, nullptr, &replaced));
    EXPECT_EQ(read(QStringLiteral("Accounts.tlaccounts/Accounts.db")), "new");
    EXPECT_EQ(QDir(path(QStringLiteral("Accounts.tlaccounts")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Accounts.db")});
    // The old file has no name left, and lives on only through the hold.
    EXPECT_EQ(removedOpenFiles(), QStringList{destination});
    // Letting go closes the last descriptor of the nameless file, and with that the file system
    // can free its space.
    replaced.release();
    EXPECT_FALSE(replaced.isHeld());
    EXPECT_EQ(removedOpenFiles(), QStringList());

    // A copy that fails leaves the old file its name and holds nothing.
    QVError error;
    // The object used for the first replacement is passed again, now empty, so a hold seen after
    // this call could only come from the failed copy.
    EXPECT_FALSE(
        copyItemAtPathIntoItemAtPath(path(QStringLiteral("missing.db")), destination, &error, &replaced));
    EXPECT_FALSE(replaced.isHeld());
    EXPECT_EQ(read(QStringLiteral("Accounts.tlaccounts/Accounts.db")), "new");
}

TEST_F(FileOperations, ReplaceThatFailsPartWayLeavesTheDestinationIntact)
{
    // The copy of the source folder fails at its pipe, after (or before) its file was copied.
    write(QStringLiteral("new.tlaccounts/Accounts.db"), "new");
    // A pipe has no contents of its own to copy, so the folder cannot be copied whole. Folder
    // order is not fixed, hence the failure may come on either side of the file.
    ASSERT_EQ(::mkfifo(qPrintable(path(QStringLiteral("new.tlaccounts/pipe"))), 0600), 0);
    write(QStringLiteral("Accounts.tlaccounts/Accounts.db"), "old");

    QVError error;
    EXPECT_FALSE(copyItemAtPathIntoItemAtPath(path(QStringLiteral("new.tlaccounts")),
                                              path(QStringLiteral("Accounts.tlaccounts")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(read(QStringLiteral("Accounts.tlaccounts/Accounts.db")), "old");
    // Nothing from the half-made copy may have reached the old package.
    EXPECT_EQ(QDir(path(QStringLiteral("Accounts.tlaccounts")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Accounts.db")});
    // The half-made copy itself is removed as well, hidden or not.
    EXPECT_EQ(names(),
              QStringList({QStringLiteral("Accounts.tlaccounts"), QStringLiteral("new.tlaccounts")}));
}

TEST_F(FileOperations, FailedReplaceLeavesTheDestinationIntact)
{
    write(QStringLiteral("Accounts.db"), "old");
    // copyItemAtPathIntoItemAtPath has a fourth parameter with a default, which std::function
    // cannot use. The lambda brings it down to the three arguments shared with the other function.
    const auto copyInto = [](const QString &source, const QString &destination, QVError *error) {
        return copyItemAtPathIntoItemAtPath(source, destination, error);
    };
    // Both ways of replacing must keep the same promise when the source is missing, so the same
    // checks run over each.
    for (const std::function<bool(const QString &, const QString &, QVError *)> &replace :
         {std::function<bool(const QString &, const QString &, QVError *)>(copyInto),
          std::function<bool(const QString &, const QString &, QVError *)>(
              moreCompatibleCopyItemAtPathIntoItemAtPath)}) {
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
    // The contents come from a.db (0644) while the mode stays that of b.db (0600). Taking the
    // source's mode would open a private file to other users.
    ASSERT_TRUE(moreCompatibleCopyItemAtPathIntoItemAtPath(path(QStringLiteral("a.db")),
                                                           path(QStringLiteral("b.db")), nullptr));
    EXPECT_EQ(read(QStringLiteral("b.db")), "new");
    // The mask drops Qt's separate owner bits, which lie above 0x0FFF, and keeps those for user,
    // group and others. For mode 0600 that leaves read and write for the user.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("b.db"))).permissions() & 0x0FFF,
              QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(names(), QStringList({QStringLiteral("a.db"), QStringLiteral("b.db")}));
}

TEST_F(FileOperations, MoveNeverOverwrites)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("b"), "b");
    QVError error;
    // Both files must survive the refusal with their own contents, as the two reads below check.
    EXPECT_FALSE(moreCompatibleMoveItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("b")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(read(QStringLiteral("a")), "a");
    EXPECT_EQ(read(QStringLiteral("b")), "b");

    // The error still holds the refusal from above, so a move that succeeds has to clear it.
    EXPECT_TRUE(moreCompatibleMoveItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("c")), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(names(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(FileOperations, InPlaceOverwriteTruncatesAndNeedsAnExistingFile)
{
    write(QStringLiteral("short"), "new");
    write(QStringLiteral("long"), "old contents");
    // The source comes first and the file to be overwritten second. Three bytes replace twelve, so
    // nothing of the old text may follow the new.
    EXPECT_TRUE(writeFileAtPath(path(QStringLiteral("short")), path(QStringLiteral("long")), nullptr));
    EXPECT_EQ(read(QStringLiteral("long")), "new");

    QVError error;
    // Here a missing destination is an error and is not created; createFileAtPath is the one that
    // makes new files.
    EXPECT_FALSE(writeFileAtPath(path(QStringLiteral("short")), path(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(FileOperations, DataCopyOfAFolderKeepsStructureAndModes)
{
    write(QStringLiteral("src/a/b/file"), "deep");
    write(QStringLiteral("src/top"), "top");
    ::chmod(qPrintable(path(QStringLiteral("src/a"))), 0750);
    // Folder a was set to 0750, unlike the mode a new folder gets under the common umask of 022,
    // so the check below shows that the mode was carried over.
    ASSERT_TRUE(dataCopyItemAtURL(QUrl::fromLocalFile(path(QStringLiteral("src"))),
                                  QUrl::fromLocalFile(path(QStringLiteral("dst"))), nullptr));
    EXPECT_EQ(read(QStringLiteral("dst/a/b/file")), "deep");
    EXPECT_EQ(read(QStringLiteral("dst/top")), "top");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(qPrintable(path(QStringLiteral("dst/a"))), &st), 0);
    // st_mode holds the file type as well; the mask leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_FALSE(dataCopyItemAtURL(QUrl::fromLocalFile(path(QStringLiteral("none"))),
                                   QUrl::fromLocalFile(path(QStringLiteral("x"))), nullptr));
}

// A pipe is refused rather than read, which would wait for a writer for ever; a plain copy
// leaves links, pipes and devices out and takes everything else.
TEST_F(FileOperations, OnlyRegularFilesAreReadForTheirBytes)
{
    write(QStringLiteral("src/a/file"), "deep");
    write(QStringLiteral("outside"), "elsewhere");
    ASSERT_EQ(::mkfifo(qPrintable(path(QStringLiteral("src/pipe"))), 0600), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("src/link"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("src/a")), path(QStringLiteral("src/folderLink"))));

    QVError error;
    // The error carries the errno value itself, so a caller can tell an item of the wrong kind
    // from a failed read.
    EXPECT_FALSE(dataCopyFileAtURL(QUrl::fromLocalFile(path(QStringLiteral("src/pipe"))),
                                   QUrl::fromLocalFile(path(QStringLiteral("pipeCopy"))), &error));
    EXPECT_EQ(error.code(), ENOTSUP);
    // For a whole folder the pipe makes a data copy fail, while the plain copy of the same folder
    // below succeeds by leaving it out.
    EXPECT_FALSE(dataCopyItemAtURL(QUrl::fromLocalFile(path(QStringLiteral("src"))),
                                   QUrl::fromLocalFile(path(QStringLiteral("dataCopy"))), nullptr));

    ASSERT_TRUE(copyPlainItemsAtPath(path(QStringLiteral("src")), path(QStringLiteral("dst")), &error))
        << error.description().toStdString();
    // QDir::System brings pipes and broken links into the listing, so one copied by mistake would
    // be seen.
    EXPECT_EQ(
        QDir(path(QStringLiteral("dst"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("a")});
    EXPECT_EQ(read(QStringLiteral("dst/a/file")), "deep");
    // The destination exists after the first copy. A second one is refused, not merged into it.
    EXPECT_FALSE(copyPlainItemsAtPath(path(QStringLiteral("src")), path(QStringLiteral("dst")), &error));
    EXPECT_EQ(error.code(), EEXIST);
    // Links are passed over inside a folder, but a link given as the source itself is an error,
    // and nothing is made for it.
    EXPECT_FALSE(copyPlainItemsAtPath(path(QStringLiteral("src/link")), path(QStringLiteral("one")), &error));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("one"))));
}

// A plain copy can leave out named items of the folder, with whatever a left-out folder holds;
// a name that only begins like a left-out one is copied.
TEST_F(FileOperations, PlainCopiesLeaveOutNamedItems)
{
    write(QStringLiteral("src/Accounts.db"), "database");
    write(QStringLiteral("src/Accounts.db-journal"), "journal");
    write(QStringLiteral("src/a/b/file"), "deep");
    write(QStringLiteral("src/a/kept"), "kept");

    QVError error;
    // The names are relative to the source folder and may reach into subfolders. Leaving out a/b
    // still copies a with its other file.
    ASSERT_TRUE(copyPlainItemsAtPath(path(QStringLiteral("src")), path(QStringLiteral("dst")),
                                     {QStringLiteral("Accounts.db"), QStringLiteral("a/b")}, &error))
        << error.description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dst/Accounts.db"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dst/a/b"))));
    // Left-out names are matched as whole path parts; a bare prefix test would lose this journal.
    EXPECT_EQ(read(QStringLiteral("dst/Accounts.db-journal")), "journal");
    EXPECT_EQ(read(QStringLiteral("dst/a/kept")), "kept");
}

TEST_F(FileOperations, FallbackCopiesMakeNewItemsOnly)
{
    write(QStringLiteral("src/file"), "data");
    // Each fallback copies the tree to a name that is still free, so the two results can be
    // checked side by side.
    ASSERT_TRUE(copyfileCopyItemAtPath(path(QStringLiteral("src")), path(QStringLiteral("one")), nullptr));
    ASSERT_TRUE(extremeCopyItemAtPath(path(QStringLiteral("src")), path(QStringLiteral("two")), nullptr));
    EXPECT_EQ(read(QStringLiteral("one/file")), "data");
    EXPECT_EQ(read(QStringLiteral("two/file")), "data");

    QVError error;
    // The name was taken by the first copy above, so this one has to fail and report why.
    EXPECT_FALSE(extremeCopyItemAtPath(path(QStringLiteral("src")), path(QStringLiteral("one")), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(
        copyfileCopyItemAtPath(path(QStringLiteral("missing")), path(QStringLiteral("three")), &error));
    EXPECT_EQ(error.domain(), QVErrorDomain);
}

// Lets a fixed number of passes through and then asks the copy to stop, which cancels it at a
// known point without timing.
class CancellingHandler : public QVFileManagerCopyHandler
{
public:
    explicit CancellingHandler(int allowedPasses) : m_allowed(allowedPasses) {}
    bool fileManagerShouldContinueCopyingItemAtPath(const QString &, const QString &, int, int,
                                                    const QVariantMap &) override
    {
        // The old value is compared before it is lowered. With 1, the first question gets 1 > 0,
        // yes, and the second 0 > 0, no; later ones stay no.
        return m_allowed-- > 0;
    }

private:
    int m_allowed;
};

TEST_F(FileOperations, AsyncCopyAnswersItsStatus)
{
    // 3 << 20 is 3,145,728 bytes, enough for the copy to ask its handler more than once, which the
    // cancelled run below depends on.
    write(QStringLiteral("big"), QByteArray(3 << 20, 'x'));
    write(QStringLiteral("dest"), "old");
    // The source exists; it is the empty destination that gives this status.
    EXPECT_EQ(asyncCopyPath(path(QStringLiteral("big")), QString(), nullptr), QVFileNotFoundStatus);

    // The copy stops at the second question. By then it has begun, so the checks below cover both
    // the untouched destination and the removal of the partial copy.
    CancellingHandler cancel(1);
    EXPECT_EQ(asyncCopyPath(path(QStringLiteral("big")), path(QStringLiteral("dest")), &cancel),
              QVUserCanceledStatus);
    EXPECT_EQ(read(QStringLiteral("dest")), "old");
    EXPECT_EQ(names(), QStringList({QStringLiteral("big"), QStringLiteral("dest")}));

    // Far more passes than this copy needs, so the handler never stops it and the status is 0.
    CancellingHandler proceed(1000);
    EXPECT_EQ(asyncCopyPath(path(QStringLiteral("big")), path(QStringLiteral("dest")), &proceed), 0);
    EXPECT_EQ(read(QStringLiteral("dest")).size(), 3 << 20);
}

TEST_F(FileOperations, SameFileByDeviceAndInode)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("copy"), "a");
    // The hard link shares the inode of a, while copy has equal contents in an inode of its own.
    // Identity is tested, not contents.
    ASSERT_EQ(::link(qPrintable(path(QStringLiteral("a"))), qPrintable(path(QStringLiteral("hard")))), 0);
    EXPECT_TRUE(fileReferencedAtPath(path(QStringLiteral("a")), path(QStringLiteral("hard"))));
    EXPECT_FALSE(fileReferencedAtPath(path(QStringLiteral("a")), path(QStringLiteral("copy"))));
    // An empty path or URL refers to no file, so it matches nothing.
    EXPECT_FALSE(fileReferencedAtPath(path(QStringLiteral("a")), QString()));
    EXPECT_FALSE(fileReferencedByURL(QUrl(), QUrl::fromLocalFile(path(QStringLiteral("a")))));
}

TEST_F(FileOperations, VolumeOfAMissingItemIsItsFoldersVolume)
{
    EXPECT_EQ(volumeOfItemAtPath(QStringLiteral("/")), QStringLiteral("/"));
    const QString volume = volumeOfItemAtPath(m_folder.path());
    EXPECT_TRUE(QFileInfo(m_folder.path()).canonicalFilePath().startsWith(volume));
    // None of the three parts exists, so the search has to climb to the test folder before it
    // finds something that has a volume.
    EXPECT_EQ(volumeOfItemAtPath(path(QStringLiteral("not/yet/there"))), volume);
    EXPECT_FALSE(fileSystemTypeOfItemAtPath(m_folder.path()).isEmpty());
    // A URL that is not local has no file system to describe, and gets a fixed text instead of an
    // error.
    EXPECT_EQ(fileSystemFormatDescriptionOfItemAtURL(QUrl(QStringLiteral("https://example.com/"))),
              QStringLiteral("Unknown"));
    EXPECT_FALSE(shouldMoreCompatibleMoveItemAtPath(path(QStringLiteral("a")), path(QStringLiteral("b"))));
}

TEST_F(FileOperations, FileSystemTypesThatNeedADataCopy)
{
    for (const char *type : {"ext4", "xfs", "btrfs", "tmpfs"})
        EXPECT_TRUE(QVFileSystemTypeIsNative(QString::fromLatin1(type))) << type;
    // An empty type, as when none could be found out, counts as not native and so falls on the
    // side of the data copy.
    for (const char *type : {"vfat", "exfat", "ntfs3", "fuseblk", "cifs", "nfs", ""})
        EXPECT_FALSE(QVFileSystemTypeIsNative(QString::fromLatin1(type))) << type;
}

TEST_F(FileOperations, ListingsAndOrphanedAppleDoubleFiles)
{
    // ._b has its partner b, while ._a has none. Only the orphan may be removed; an ordinary
    // hidden file stays.
    for (const char *name : {"b", "._b", "._a", ".hidden", "sub/inner"})
        write(QString::fromLatin1(name), "x");
    removeOrphanedAppleDoubleFilesInDirectoryAtURL(QUrl::fromLocalFile(m_folder.path()));
    EXPECT_EQ(names(), QStringList({QStringLiteral("._b"), QStringLiteral(".hidden"), QStringLiteral("b"),
                                    QStringLiteral("sub")}));
    // With false the entries come back as bare names; with true, as in the next call, they are
    // full paths.
    EXPECT_EQ(visibleContentsOfDirectoryAtPath(m_folder.path(), false, nullptr),
              QStringList({QStringLiteral("b"), QStringLiteral("sub")}));
    // value(0) gives an empty string for an empty list, so a failed listing fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(contentsOfDirectoryAtPath(m_folder.path(), true, nullptr).value(0),
              path(QStringLiteral("._b")));
    QStringList subpaths = subpathsOfDirectoryAtPath(m_folder.path(), false, nullptr);
    // Sorted here so that the check does not depend on the order in which the folders were walked.
    subpaths.sort();
    EXPECT_EQ(subpaths, QStringList({QStringLiteral("._b"), QStringLiteral(".hidden"), QStringLiteral("b"),
                                     QStringLiteral("sub"), QStringLiteral("sub/inner")}));

    QVError error;
    // An empty folder gives an empty list too; the error is what tells a failure apart.
    EXPECT_TRUE(subpathsOfDirectoryAtPath(path(QStringLiteral("none")), false, &error).isEmpty());
    EXPECT_FALSE(error.isNull());
    const QList<QUrl> entries =
        readdirContentsOfDirectoryAtURL(QUrl::fromLocalFile(m_folder.path()), nullptr);
    // This listing marks a folder with a trailing slash and keeps the parent entry, which the
    // listings above do not show.
    EXPECT_TRUE(entries.contains(QUrl::fromLocalFile(path(QStringLiteral("sub/")))));
    EXPECT_TRUE(entries.contains(QUrl::fromLocalFile(path(QStringLiteral("../")))));
}

TEST_F(FileOperations, ExtendedAttributesAreCreatedOnce)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("b"), "b");
    const QUrl a = QUrl::fromLocalFile(path(QStringLiteral("a"))),
               b = QUrl::fromLocalFile(path(QStringLiteral("b")));
    // The first write doubles as a probe: where user attributes cannot be stored, the rest of the
    // test has nothing to work on.
    if (!setExtendedAttribute("one", QStringLiteral("user.test"), a))
        GTEST_SKIP() << "no user extended attributes on this file system";
    // Setting makes a new attribute and never replaces one, so the value read next is still the
    // first.
    EXPECT_FALSE(setExtendedAttribute("two", QStringLiteral("user.test"), a));
    EXPECT_EQ(extendedAttribute(QStringLiteral("user.test"), a), "one");
    EXPECT_EQ(extendedAttributeNamesOfItemAtURL(a), QStringList{QStringLiteral("user.test")});

    // The item to be changed comes first and the one to take attributes from second.
    EXPECT_TRUE(replaceExtendedAttributesOfItemAtURL(b, a));
    EXPECT_EQ(extendedAttribute(QStringLiteral("user.test"), b), "one");

    // With true the copy takes the contents and leaves the extended attributes behind, although
    // the source still has one.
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
    // A missing item gives a dash in each place instead of an error or an empty text.
    EXPECT_EQ(permissionsDescriptionOfItemAtPath(path(QStringLiteral("none"))), QStringLiteral("---"));
    EXPECT_FALSE(isAccessibleFileAtPath(QString()));
}

TEST_F(FileOperations, AMoveAcrossFileSystemsSyncsTheWholeCopyBeforeRemovingTheSource)
{
    write(QStringLiteral("src/Accounts.db"), "accounts");
    write(QStringLiteral("src/Backups/one.zip"), "backup");
    const QString source = path(QStringLiteral("src")), destination = path(QStringLiteral("moved"));
    // A rename that answers EXDEV stands for a destination on another file system.
    FileStepRecorder recorder([&](FileStep step, const QString &item) {
        // The recorder asks this function about each step: 0 lets it go on, any other value makes
        // it fail with that errno. Refusing the rename forces the move to copy, sync and then
        // remove the source.
        if (step == FileStep::Rename)
            return EXDEV;
        // Checked at each sync, so removing any part of the source early would show at the first
        // step that follows it.
        EXPECT_EQ(readTestFile(source + QStringLiteral("/Backups/one.zip")), "backup")
            << "the source went before " << qPrintable(item) << " was synced";
        return 0;
    });

    QVError error;
    ASSERT_TRUE(moreCompatibleMoveItemAtPath(source, destination, &error)) << qPrintable(error.description());
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readTestFile(destination + QStringLiteral("/Accounts.db")), "accounts");
    EXPECT_EQ(readTestFile(destination + QStringLiteral("/Backups/one.zip")), "backup");
    // Each file's data, each folder's entries after what they name, and the copy's own name.
    const QStringList synced = recorder.paths(FileStep::Sync);
    // Listed from the inside out: the files, the subfolder, the copied folder, and last the
    // parent, whose entry gives the copy its name.
    const QStringList expected{destination + QStringLiteral("/Accounts.db"),
                               destination + QStringLiteral("/Backups/one.zip"),
                               destination + QStringLiteral("/Backups"), destination, m_folder.path()};
    // Presence is checked first because indexOf gives -1 for a missing path, which would pass the
    // comparisons below.
    for (const QString &item : expected)
        EXPECT_TRUE(synced.contains(item)) << qPrintable(item);
    // A folder synced before its contents could miss an entry, so each level has to come after the
    // one inside it. Accounts.db is checked for presence alone.
    EXPECT_LT(synced.indexOf(expected[1]), synced.indexOf(expected[2]));
    EXPECT_LT(synced.indexOf(expected[2]), synced.indexOf(expected[3]));
    EXPECT_LT(synced.indexOf(expected[3]), synced.indexOf(expected[4]));
}

TEST_F(FileOperations, AMoveWhoseCopyCannotBeMadeDurableKeepsTheSource)
{
    write(QStringLiteral("src/Accounts.db"), "accounts");
    FileStepRecorder recorder([](FileStep step, const QString &item) {
        if (step == FileStep::Rename)
            return EXDEV;
        // The sync of the copied file fails here, which stands for a disk that cannot keep the
        // data.
        return item.endsWith(QStringLiteral("/Accounts.db")) ? EIO : 0;
    });
    QVError error;
    EXPECT_FALSE(QVFileManagerPrivate::platformMove(path(QStringLiteral("src")),
                                                    path(QStringLiteral("moved")), &error));
    // The caller gets the error of the failed sync, not the EXDEV that led to the copy.
    EXPECT_EQ(error.code(), EIO);
    EXPECT_EQ(readTestFile(path(QStringLiteral("src/Accounts.db"))), "accounts");
    // The unfinished copy is cleared away, so the move can be tried again under the same name.
    EXPECT_EQ(names(), QStringList{QStringLiteral("src")});
}

TEST_F(FileOperations, AFolderIsSyncedWholeBeforeItIsExchangedForTheOldOne)
{
    write(QStringLiteral("new.tlaccounts/Accounts.db"), "new");
    write(QStringLiteral("Accounts.tlaccounts/Accounts.db"), "old");
    const QString destination = path(QStringLiteral("Accounts.tlaccounts"));
    FileStepRecorder recorder([&](FileStep step, const QString &item) {
        // The parent is synced after the exchange. The other steps come no later than the exchange
        // itself, when the destination must still show the old contents.
        if (step == FileStep::Sync && item == m_folder.path()) {
            // The exchange is made durable while the old folder still exists beside the new one.
            EXPECT_EQ(names().size(), 3);
        } else {
            EXPECT_EQ(readTestFile(destination + QStringLiteral("/Accounts.db")), "old") << qPrintable(item);
        }
        return 0;
    });

    QVError error;
    ASSERT_TRUE(copyItemAtPathIntoItemAtPath(path(QStringLiteral("new.tlaccounts")), destination, &error))
        << qPrintable(error.description());
    EXPECT_EQ(readTestFile(destination + QStringLiteral("/Accounts.db")), "new");
    // The copy, a hidden sibling: its file, then its folder, then the exchange, then the parent.
    const QList<FileStepRecorder::Step> steps = recorder.steps();
    // An assertion, since the steps are read by index from here on.
    ASSERT_EQ(steps.size(), 4);
    // The temporary name is not known beforehand, so it is taken from the first step, the sync of
    // the file inside the copy.
    const QString copy = QFileInfo(steps[0].path).path();
    EXPECT_EQ(QFileInfo(copy).path(), m_folder.path());
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QLatin1Char('.')));
    EXPECT_EQ(steps[0].step, FileStep::Sync);
    EXPECT_EQ(steps[0].path, copy + QStringLiteral("/Accounts.db"));
    EXPECT_EQ(steps[1].step, FileStep::Sync);
    EXPECT_EQ(steps[1].path, copy);
    // The exchange is recorded as a Rename, under the path of the destination. It may come only
    // after both syncs, or a crash could leave the name on a folder whose contents never reached
    // the disk.
    EXPECT_EQ(steps[2].step, FileStep::Rename);
    EXPECT_EQ(steps[2].path, destination);
    EXPECT_EQ(steps[3].step, FileStep::Sync);
    EXPECT_EQ(steps[3].path, m_folder.path());
    // After the exchange the hidden name belongs to the old folder, and that has to be removed as
    // well.
    EXPECT_EQ(names(),
              QStringList({QStringLiteral("Accounts.tlaccounts"), QStringLiteral("new.tlaccounts")}));
}

// One way of writing a whole file, so that the same checks can run over several functions. The
// write function gets a scratch folder and the target, and written is what the target must then
// hold.
struct WholeFileWriter
{
    const char *name;
    std::function<bool(const QString &elsewhere, const QString &file)> write;
    QByteArray written;
};

class WholeFileWrites : public FileOperations, public testing::WithParamInterface<WholeFileWriter>
{
protected:
    QString target() const { return path(QStringLiteral("log.txt")); }
    // Runs the writer under test. It hides the two-argument write of the base class, which is why
    // SetUp names that one in full.
    bool write() const { return GetParam().write(m_elsewhere.path(), target()); }
    void SetUp() override
    {
        FileOperations::write(QStringLiteral("log.txt"), old);
        // Unlike the 0644 a new file gets under the common umask of 022, so a replacement that
        // forgot to take over the mode would show.
        ASSERT_EQ(::chmod(QFile::encodeName(target()).constData(), 0640), 0);
    }

    // It ends in digits so that the trimming writer has a known result: its last four characters
    // are 6789.
    const QByteArray old = "old contents 0123456789";
    // Where a writer keeps what it needs besides the file, so that the test folder shows leftovers.
    QTemporaryDir m_elsewhere;
};

TEST_P(WholeFileWrites, GoThroughASyncedSiblingRenamedOverTheFile)
{
    // A reader of the old file keeps reading the whole old file: it was never written over.
    QFile reader(target());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    FileStepRecorder recorder([&](FileStep, const QString &item) {
        // The folder is synced after the rename, when the new contents are already in place.
        // Before each other step the target must still read as old.
        if (item != m_folder.path()) {
            EXPECT_EQ(readTestFile(target()), old) << "changed before " << qPrintable(item);
        }
        return 0;
    });
    ASSERT_TRUE(write());
    EXPECT_EQ(readTestFile(target()), GetParam().written);
    EXPECT_EQ(reader.readAll(), old);
    EXPECT_EQ(testPermissions(target()), 0640);

    const QList<FileStepRecorder::Step> steps = recorder.steps();
    // Three steps in this order: sync the sibling, rename it, sync the folder. Without the first,
    // a crash could leave the name on incomplete data; without the last, the rename itself could
    // be lost.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].step, FileStep::Sync);
    EXPECT_EQ(QFileInfo(steps[0].path).path(), m_folder.path());
    EXPECT_TRUE(QFileInfo(steps[0].path).fileName().startsWith(QLatin1Char('.')));
    EXPECT_EQ(steps[1].step, FileStep::Rename);
    // A rename is recorded under the name it gives, not under the sibling's.
    EXPECT_EQ(steps[1].path, target());
    EXPECT_EQ(steps[2].step, FileStep::Sync);
    EXPECT_EQ(steps[2].path, m_folder.path());
    EXPECT_FALSE(names().contains(QFileInfo(steps[0].path).fileName()));
}

TEST_P(WholeFileWrites, AFailedSyncOrRenameLeavesTheOldFileWhole)
{
    // Taken before any failure, so that a sibling left by either round would show as a difference.
    const QStringList before = names();
    // Both rounds use the same file. A failed sync ends the write before the rename; a failed
    // rename ends it when the sibling is already complete.
    for (const FileStep failing : {FileStep::Sync, FileStep::Rename}) {
        FileStepRecorder recorder([&](FileStep step, const QString &) { return step == failing ? EIO : 0; });
        EXPECT_FALSE(write());
        EXPECT_EQ(readTestFile(target()), old);
        EXPECT_EQ(names(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WholeFileWrites,
                         testing::Values(WholeFileWriter{"WriteData",
                                                         [](const QString &, const QString &file) {
                                                             return writeDataAtomicallyToPath("new", file,
                                                                                              nullptr);
                                                         },
                                                         "new"},
                                         WholeFileWriter{"WriteFile",
                                                         [](const QString &elsewhere, const QString &file) {
                                                             // The source lies outside the test folder, so it
                                                             // neither appears in names() nor passes for a
                                                             // leftover.
                                                             const QString source =
                                                                 elsewhere + QStringLiteral("/source");
                                                             return writeTestFile(source, "new") &&
                                                                    writeFileAtPath(source, file, nullptr);
                                                         },
                                                         "new"},
                                         WholeFileWriter{"TrimText",
                                                         [](const QString &, const QString &file) {
                                                             // Trimming rewrites the file as a whole too, so it
                                                             // has to keep the same order of steps as the writers
                                                             // of new data.
                                                             return QVTrimTextFileToLastCharacters(file, 4);
                                                         },
                                                         "6789"}),
                         [](const auto &info) { return info.param.name; });

TEST_F(FileOperations, AWholeFileWriteFollowsALinkAndRefusesAFolder)
{
    write(QStringLiteral("real.txt"), "old");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.txt")), path(QStringLiteral("link.txt"))));
    // The file behind the link is the one replaced. Renaming over link.txt itself would turn the
    // link into a regular file and leave real.txt old.
    ASSERT_TRUE(writeDataAtomicallyToPath("new", path(QStringLiteral("link.txt")), nullptr));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(readTestFile(path(QStringLiteral("real.txt"))), "new");

    QVError error;
    // A folder cannot be replaced by a file, and the error names that reason.
    EXPECT_FALSE(writeDataAtomicallyToPath("new", m_folder.path(), &error));
    EXPECT_EQ(error.code(), EISDIR);
}

TEST_F(FileOperations, ANewFileIsMadeWholeWithItsPermissionsAndNeverReplacesOne)
{
    // With no umask in the way, the 0600 below has to come from the argument.
    const ScopedUmask mask(0);
    const QString file = path(QStringLiteral("Accounts.db"));
    FileStepRecorder recorder([&](FileStep, const QString &item) {
        // Up to and including the rename the name must not exist, so nobody can open a file that
        // is only partly written. The sync of the folder follows, when the name is there.
        if (item != m_folder.path()) {
            EXPECT_FALSE(QFileInfo::exists(file)) << "named before " << qPrintable(item) << " was synced";
        }
        return 0;
    });
    QVError error;
    ASSERT_TRUE(createFileAtPath(file, "database", 0600, &error)) << qPrintable(error.description());
    EXPECT_EQ(readTestFile(file), "database");
    EXPECT_EQ(testPermissions(file), 0600);
    EXPECT_EQ(recorder.paths(FileStep::Rename), QStringList{file});

    // Unlike writeDataAtomicallyToPath, this refuses a name that is taken. The first contents
    // stay, and no temporary is left from the attempt.
    EXPECT_FALSE(createFileAtPath(file, "other", 0600, &error));
    EXPECT_EQ(error.code(), EEXIST);
    EXPECT_EQ(readTestFile(file), "database");
    EXPECT_EQ(names(), QStringList{QStringLiteral("Accounts.db")});
}

} // namespace
