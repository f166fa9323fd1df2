// Zip archives: a package zipped with its parent folder lists its names and extracts back the
// same; archives that would write outside their folder, or are damaged, are refused whole.

#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

using namespace QVNSFileManagerAdditions;

namespace {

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
            zip_source_t *source =
                zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
            index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0)
            return zip_discard(archive), false;
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(entry.mode) << 16);
    }
    return zip_close(archive) == 0;
}

// Relative path -> contents ("<folder>" for folders) of everything under `root`.
QMap<QString, QByteArray> tree(const QString &root)
{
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
    auto listing = contentsOfFileArchiveAtPath(path(QStringLiteral("backup.zip")), false, &error);
    EXPECT_TRUE(error.isNull());
    QStringList expectedNames;
    for (const Entry &entry : package)
        expectedNames.append(QString::fromUtf8(entry.name));
    EXPECT_EQ(listing->filePaths(), expectedNames);

    auto extracted = contentsOfFileArchiveAtPath(path(QStringLiteral("backup.zip")), true, &error);
    ASSERT_TRUE(error.isNull()) << qPrintable(error.description());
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

    extracted.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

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
    for (bool unarchive : {false, true}) {
        QVError error;
        auto result = contentsOfFileArchiveAtPath(archive, unarchive, &error);
        EXPECT_EQ(result->count(), 0);
        EXPECT_FALSE(error.isNull());
    }
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("hostile.zip")});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tallomir-escaped")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchives,
    testing::Values(HostileCase{"ParentFolder", {{"ok", "fine"}, {"../escaped", "out"}}},
                    HostileCase{"NestedParentFolder", {{"a/../../escaped", "out"}}},
                    HostileCase{"AbsolutePath", {{"/tmp/tallomir-escaped", "out"}}},
                    HostileCase{"Link", {{"link", "/etc", S_IFLNK | 0777}, {"link/passwd", "x"}}},
                    HostileCase{"Device", {{"dev", "", S_IFCHR | 0644}}}),
    [](const auto &info) { return info.param.name; });

TEST_F(Archives, DamagedOrMissingArchivesFail)
{
    ASSERT_TRUE(writeArchive(path(QStringLiteral("good.zip")), {{"file", QByteArray(5000, 'z')}}));
    QFile file(path(QStringLiteral("good.zip")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes.truncate(bytes.size() / 2);
    file.resize(0);
    file.write(bytes);
    file.close();

    for (const QString &name : {QStringLiteral("good.zip"), QStringLiteral("missing.zip")}) {
        QVError error;
        EXPECT_EQ(contentsOfFileArchiveAtPath(path(name), true, &error)->count(), 0);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Unable to unarchive ")))
            << qPrintable(name);
    }
}

} // namespace
