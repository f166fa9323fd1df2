// Zip archives: a package zipped with its parent folder lists its names and extracts back the
// same; archives that would write outside their folder, or are damaged, are refused whole. The
// writer's archives pass the zip tool's own test and read back as the folder they were made from.

#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

using namespace QVNSFileManagerAdditions;

namespace {

// Entries that give no mode, such as {"ok", "fine"}, are plain files with 0644. A name ending in a
// slash makes a folder, whose data is not used.
struct Entry
{
    QByteArray name;
    QByteArray data;
    mode_t mode = S_IFREG | 0644;
};

// Writes an archive the way a backup tool would, with Unix modes in the external attributes.
bool writeArchive(const QString &path, const QList<Entry> &entries)
{
    int status = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    if (!archive)
        return false;
    for (const Entry &entry : entries) {
        zip_int64_t index;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // With a last argument of 0 libzip neither copies nor frees the buffer. It reads the
            // data in zip_close, so the entries must live and stay unchanged until then.
            zip_source_t *source =
                zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
            index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        // Discarding frees the archive without writing it, and the comma expression then answers
        // false.
        if (index < 0)
            return zip_discard(archive), false;
        // The Unix mode belongs in the upper 16 bits: S_IFREG | 0644 is 0x81A4 and becomes
        // 0x81A40000. This is how the link and device cases below get their file type.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(entry.mode) << 16);
    }
    // Adding entries only queues them. The file is written here, so a failure to write shows up
    // only in this answer.
    return zip_close(archive) == 0;
}

// Relative path -> contents ("<folder>" for folders) of everything under `root`.
QMap<QString, QByteArray> tree(const QString &root)
{
    // The map sorts by path, so two trees compare equal whatever order the file system lists them
    // in. A file that can't be opened appears with empty contents.
    QMap<QString, QByteArray> items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        items.insert(QDir(root).relativeFilePath(path),
                     it.fileInfo().isDir()
                         ? QByteArray("<folder>")
                         : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
    }
    return items;
}

// Each test gets a temporary folder of its own, which is removed with the fixture.
class Archives : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QTemporaryDir m_folder;
};

TEST_F(Archives, PackageListsAndExtractsBackIdentically)
{
    const QList<Entry> package{{"Accounts.tlaccounts/", {}, S_IFDIR | 0755},
                               {"Accounts.tlaccounts/Accounts.db", QByteArray(70000, 'd'), S_IFREG | 0600},
                               {"Accounts.tlaccounts/Stray/", {}, S_IFDIR | 0755},
                               {"Accounts.tlaccounts/Stray/Accounts 2.db", "stray"}};
    ASSERT_TRUE(writeArchive(path(QStringLiteral("backup.zip")), package));

    QVError error;
    // Without extraction the names come back as the archive has them: in its order, and with the
    // slash that ends a folder's name.
    auto listing = contentsOfFileArchiveAtPath(path(QStringLiteral("backup.zip")), false, &error);
    EXPECT_TRUE(error.isNull());
    QStringList expectedNames;
    for (const Entry &entry : package)
        expectedNames.append(QString::fromUtf8(entry.name));
    EXPECT_EQ(listing->filePaths(), expectedNames);

    auto extracted = contentsOfFileArchiveAtPath(path(QStringLiteral("backup.zip")), true, &error);
    ASSERT_TRUE(error.isNull()) << qPrintable(error.description());
    // Extraction answers with top-level items only, so four entries under one folder count as one
    // path.
    ASSERT_EQ(extracted->count(), 1);
    const QString folder = extracted->parentFolder();
    EXPECT_EQ(extracted->filePathAtIndex(0), QDir(folder).filePath(QStringLiteral("Accounts.tlaccounts")));
    const QMap<QString, QByteArray> expectedTree{
        {QStringLiteral("Accounts.tlaccounts"), "<folder>"},
        {QStringLiteral("Accounts.tlaccounts/Accounts.db"), QByteArray(70000, 'd')},
        {QStringLiteral("Accounts.tlaccounts/Stray"), "<folder>"},
        {QStringLiteral("Accounts.tlaccounts/Stray/Accounts 2.db"), "stray"}};
    EXPECT_EQ(tree(folder), expectedTree);
    // A private database stays private once extracted.
    EXPECT_EQ(
        QFileInfo(QDir(folder).filePath(QStringLiteral("Accounts.tlaccounts/Accounts.db"))).permissions(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // The result owns the folder it extracted into, and destroying it deletes that folder. Paths
    // taken from it must not be used after this.
    extracted.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The name becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores.
struct HostileCase
{
    const char *name;
    QList<Entry> entries;
};

class HostileArchives : public Archives, public testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostileArchives, AreRefusedWithoutWritingAnything)
{
    const QString archive = path(QStringLiteral("hostile.zip"));
    ASSERT_TRUE(writeArchive(archive, GetParam().entries));
    // Listing must refuse the archive as well, so a caller can't be shown names from an archive
    // that would not extract.
    for (bool unarchive : {false, true}) {
        QVError error;
        auto result = contentsOfFileArchiveAtPath(archive, unarchive, &error);
        EXPECT_EQ(result->count(), 0);
        EXPECT_FALSE(error.isNull());
    }
    // The archive must still be alone in its folder after both calls, even when a harmless entry
    // such as "ok" comes before the bad one.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("hostile.zip")});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tallomir-escaped")));
}

// The nested path enters a, leaves it and then climbs one level above the root, so looking only at
// how a name begins would miss it. In the link case the second entry would be written through the
// first, into /etc. The device is neither a file, a folder nor a link.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchives,
    testing::Values(HostileCase{"ParentFolder", {{"ok", "fine"}, {"../escaped", "out"}}},
                    HostileCase{"NestedParentFolder", {{"a/../../escaped", "out"}}},
                    HostileCase{"AbsolutePath", {{"/tmp/tallomir-escaped", "out"}}},
                    HostileCase{"Link", {{"link", "/etc", S_IFLNK | 0777}, {"link/passwd", "x"}}},
                    HostileCase{"Device", {{"dev", "", S_IFCHR | 0644}}}),
    [](const auto &info) { return info.param.name; });

// One stored entry of an archive made byte by byte, whose headers may declare another size than
// the entry holds.
struct RawEntry
{
    QByteArray name;
    QByteArray data;
    // Goes only into the uncompressed size. The compressed size and the checksum come from the
    // data itself.
    quint64 declaredSize;
};

// The checksum that zip uses, worked out bit by bit from the low end. 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is applied only for a set bit.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the value low byte first, as zip stores numbers: 0x04034b50 becomes 50 4b 03 04. The
// type sets the number of bytes, so callers name it wherever a literal would otherwise be written
// as an int.
template <typename T> void put(QByteArray &out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(char((quint64(value) >> (8 * i)) & 0xFF));
}

// A declared size of 4 GiB or more goes in a zip64 extra field of both headers, as the format has it.
QByteArray rawArchive(const QList<RawEntry> &entries)
{
    // Both parts grow together: the body takes each local header with its data, and the directory
    // takes the matching record that points back to it.
    QByteArray body, directory;
    for (const RawEntry &entry : entries) {
        // 0xFFFFFFFF itself counts as too large, because in the 32-bit field that value means that
        // the real size is in the extra field.
        const bool zip64 = entry.declaredSize >= 0xFFFFFFFFu;
        QByteArray extra;
        if (zip64) {
            // The extra field is its identifier 1, the length 8 and then the size in 64 bits.
            put<quint16>(extra, 1);
            put<quint16>(extra, 8);
            put<quint64>(extra, entry.declaredSize);
        }
        // From the version needed to the length of the extra field: the same in both headers.
        const auto shared = [&](QByteArray &out) {
            for (const quint16 field : {quint16(45), quint16(0), quint16(0), quint16(0), quint16(0x21)})
                put(out, field); // version, flags, stored, time, date
            // The checksum is right for the data whatever size is declared, so a refusal can't
            // come from a bad checksum.
            put<quint32>(out, crc32(entry.data));
            put<quint32>(out, quint32(entry.data.size()));
            put<quint32>(out, zip64 ? 0xFFFFFFFFu : quint32(entry.declaredSize));
            put<quint16>(out, quint16(entry.name.size()));
            put<quint16>(out, quint16(extra.size()));
        };
        // Taken before the header is appended, so it points at the header's first byte. For "a"
        // with "hello" the header has 30 bytes, the name 1 and the data 5, so the next entry
        // begins at 36.
        const quint32 offset = quint32(body.size());
        put<quint32>(body, 0x04034b50);
        shared(body);
        body += entry.name + extra + entry.data;
        put<quint32>(directory, 0x02014b50);
        put<quint16>(directory, 0x0300 | 45); // made on Unix
        shared(directory);
        for (const quint16 field : {quint16(0), quint16(0), quint16(0)})
            put(directory, field); // comment, disk, internal attributes
        // The mode sits in the upper half, as in writeArchive, and marks a plain file.
        put<quint32>(directory, quint32(S_IFREG | 0644) << 16);
        put<quint32>(directory, offset);
        directory += entry.name + extra;
    }
    QByteArray end;
    put<quint32>(end, 0x06054b50);
    // Two disk numbers, then the entry count for this disk and for the whole archive, which are
    // equal in an archive of one part.
    for (const quint16 field : {quint16(0), quint16(0), quint16(entries.size()), quint16(entries.size())})
        put(end, field);
    put<quint32>(end, quint32(directory.size()));
    // The directory follows the body directly, so the body's size is the directory's offset.
    put<quint32>(end, quint32(body.size()));
    put<quint16>(end, 0);
    return body + directory + end;
}

struct DeclaredSizeCase
{
    const char *name;
    quint64 declaredSize;
    bool accepted;
};

class DeclaredSizes : public Archives, public testing::WithParamInterface<DeclaredSizeCase>
{
};

// The entries' declared sizes add up to at most 16 GiB. A size near 2^64 must not wrap the sum round
// to a small one: such an archive is refused from its directory, before any entry is read.
TEST_P(DeclaredSizes, AddUpToTheBoundWithoutWrappingRound)
{
    const QString archive = path(QStringLiteral("sizes.zip"));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first entry declares 5 bytes, so the second may declare at most 16 GiB - 5. With 16 GiB
    // - 4 the sum is one byte over, and with 2^64 - 1 a 64-bit sum would wrap round to 4.
    file.write(rawArchive({{"a", "hello", 5}, {"b", "world", GetParam().declaredSize}}));
    file.close();
    for (bool unarchive : {false, true}) {
        QVError error;
        auto result = contentsOfFileArchiveAtPath(archive, unarchive, &error);
        if (GetParam().accepted) {
            EXPECT_TRUE(error.isNull()) << qPrintable(error.description());
            // Both entries are files at the top level, so listing and extracting give the same
            // count.
            EXPECT_EQ(result->count(), 2);
        } else {
            EXPECT_EQ(result->count(), 0);
            // The step named in the error shows that the sizes caused the refusal, not a later
            // failure to read the data.
            EXPECT_TRUE(error.description().contains(QStringLiteral("zip_stat")))
                << qPrintable(error.description());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclaredSizes,
                         testing::Values(DeclaredSizeCase{"Honest", 5, true},
                                         DeclaredSizeCase{"OneByteOverTheBound", (quint64(16) << 30) - 4,
                                                          false},
                                         DeclaredSizeCase{"WrapsTheSumRound", ~quint64(0), false}),
                         [](const auto &info) { return info.param.name; });

TEST_F(Archives, DamagedOrMissingArchivesFail)
{
    ASSERT_TRUE(writeArchive(path(QStringLiteral("good.zip")), {{"file", QByteArray(5000, 'z')}}));
    QFile file(path(QStringLiteral("good.zip")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // A zip's directory stands at its end, so cutting off the second half loses it.
    bytes.truncate(bytes.size() / 2);
    file.resize(0);
    file.write(bytes);
    file.close();

    // A cut archive and an absent one must both give an empty result and an error that begins in
    // the same way.
    for (const QString &name : {QStringLiteral("good.zip"), QStringLiteral("missing.zip")}) {
        QVError error;
        EXPECT_EQ(contentsOfFileArchiveAtPath(path(name), true, &error)->count(), 0);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Unable to unarchive ")))
            << qPrintable(name);
    }
}

// A package as a document leaves one: its database, private, and a folder of stray copies.
void makePackage(const QString &package)
{
    // Making Stray makes the package folder above it too. The ASSERT macros return from the
    // function they stand in, which is why this helper returns void.
    ASSERT_TRUE(QDir().mkpath(QDir(package).filePath(QStringLiteral("Stray"))));
    QFile database(QDir(package).filePath(QStringLiteral("Accounts.db")));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    // Varied bytes, so that the deflated data is not a trivial run.
    QByteArray data;
    // Gives values from 0 to 250 that repeat after 251 bytes: 0, 138, 25 and so on. The largest
    // product, 199999 * 7919 = 1583792081, still fits an int.
    for (int i = 0; i < 200000; ++i)
        data.append(char((i * 7919) % 251));
    database.write(data);
    database.close();
    // Owner-only permissions differ from the usual ones, so the test below can tell whether the
    // archive carried them over.
    ASSERT_TRUE(database.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QFile stray(QDir(package).filePath(QStringLiteral("Stray/Accounts 2.db")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("stray");
}

TEST_F(Archives, AWrittenArchiveHoldsTheFolderAsItsTopEntryAndReadsBackTheSame)
{
    const QString package = path(QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts"));
    makePackage(package);
    // A link would pack what lies outside the folder: it is left out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), QDir(package).filePath(QStringLiteral("passwd"))));
    const QString archive = path(QStringLiteral("backup.zip"));

    QVError error;
    ASSERT_TRUE(createFileArchiveOfItemAtPath(package, archive, &error)) << qPrintable(error.description());

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // Where the unzip tool is not installed this check is left out and the rest still runs. With
    // -t it tests the entries without writing them out.
    if (!unzip.isEmpty()) {
        QProcess test;
        test.start(unzip, {QStringLiteral("-t"), archive});
        ASSERT_TRUE(test.waitForFinished(30000));
        EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().constData();
    }
    auto listing = contentsOfFileArchiveAtPath(archive, false, &error);
    // The folder itself comes first and parents come before their contents. The exact list also
    // proves that the passwd link was left out.
    EXPECT_EQ(listing->filePaths(),
              QStringList({QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts/"),
                           QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts/Accounts.db"),
                           QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts/Stray/"),
                           QStringLiteral("Accounts_7_4_2026_1.0.tlaccounts/Stray/"
                                          "Accounts 2.db")}));
    auto extracted = contentsOfFileArchiveAtPath(archive, true, &error);
    ASSERT_TRUE(error.isNull()) << qPrintable(error.description());
    ASSERT_EQ(extracted->count(), 1);
    // The link has served its purpose. It must go before the comparison, since tree would list it
    // in the package but not in the extracted copy.
    QFile::remove(QDir(package).filePath(QStringLiteral("passwd")));
    // Paths are relative to each root, so the different parent folders don't matter.
    EXPECT_EQ(tree(extracted->filePathAtIndex(0)), tree(package));
    EXPECT_EQ(
        QFileInfo(QDir(extracted->filePathAtIndex(0)).filePath(QStringLiteral("Accounts.db"))).permissions(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Deflated, not stored.
    EXPECT_LT(QFileInfo(archive).size(), 200000);
}

TEST_F(Archives, AnArchiveIsNeverWrittenOverAnythingOrFromSomethingThatIsNoFolder)
{
    const QString package = path(QStringLiteral("Accounts.tlaccounts"));
    makePackage(package);
    const QString taken = path(QStringLiteral("taken.zip"));
    // This file serves twice: as a destination that is already taken, and as an item that is no
    // folder.
    ASSERT_TRUE(writeTestFile(taken, "keep"));
    const struct
    {
        const char *name;
        QString item;
        QString archive;
    } cases[] = {
        {"an archive already there", package, taken},
        {"a missing folder", path(QStringLiteral("Missing.tlaccounts")), path(QStringLiteral("missing.zip"))},
        {"a file", taken, path(QStringLiteral("file.zip"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVError error;
        EXPECT_FALSE(createFileArchiveOfItemAtPath(c.item, c.archive, &error));
        EXPECT_FALSE(error.isNull());
    }
    // The contents must survive both uses, and a refused call must not leave an archive at its
    // destination.
    EXPECT_EQ(readTestFile(taken), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.zip"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("file.zip"))));
}

} // namespace
