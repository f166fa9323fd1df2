// Property lists: every value kind survives both formats, bad input reads as nothing, and files are
// replaced only by a complete new file.

#include "platform/QVPropertyList.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One sample dictionary holding the supported kinds of value goes through the writers and the
// reader, in memory and by way of files. The parameterized tests take the writer as a function
// pointer, so XML and binary are held to the same rules. The file tests work in a temporary folder
// of their own and compare writing in place with atomic writing, which must leave the old file
// whole when it fails.
QVariantMap sampleDictionary()
{
    // The two integer extremes show that whole numbers do not pass through a double, which cannot
    // hold the largest one. The dates lie on both sides of 2001, where binary dates change sign.
    // The nested value includes an empty dictionary and an empty array.
    return QVariantMap{
        {"negative", qint64(-42)},
        {"smallest", std::numeric_limits<qint64>::min()},
        {"largest", std::numeric_limits<qint64>::max()},
        {"real", -0.125},
        {"yes", true},
        {"no", false},
        {"text", QString::fromUtf8("caf\u00e9 \u20ac & <tag>")},
        {"empty", QString()},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"date", QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC)},
        {"beforeReference", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        {"nested",
         QVariantList{QVariantMap{{"inner", QVariantList{1, "two", QVariantMap{}}}}, QVariantList{}}},
    };
}

struct FormatCase
{
    const char *name;
    // Both writers share this signature. The error pointer may be null, as the first test below
    // passes it.
    QByteArray (*write)(const QVariant &, QString *);
};

class PropertyListFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(PropertyListFormat, EveryValueKindReadsBackEqual)
{
    const QVariantMap dictionary = sampleDictionary();
    const QByteArray data = GetParam().write(dictionary, nullptr);
    ASSERT_FALSE(data.isEmpty());
    const QVariantMap read = QVPropertyListFromData(data).toMap();
    // Comparing key by key names the value that differs. The size check after the loop catches
    // keys that were added in reading.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_EQ(read.size(), dictionary.size());
    EXPECT_EQ(read.value("negative").toLongLong(), -42);
}

TEST_P(PropertyListFormat, ValueWithoutPropertyListFormWritesNothing)
{
    QString error;
    // The invalid variant sits inside a list inside a dictionary, next to a good entry: one bad
    // value at any depth must refuse the whole list, with no partial output.
    const QVariantMap dictionary{{"ok", 1}, {"list", QVariantList{QVariant()}}};
    EXPECT_TRUE(GetParam().write(dictionary, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormat,
                         ::testing::Values(FormatCase{"xml", QVPropertyListXMLData},
                                           FormatCase{"binary", QVPropertyListBinaryData}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyList, DataThatIsNoPropertyListReadsAsNothing)
{
    // Empty data, plain text, a binary header with nothing usable after it, and XML that breaks
    // off inside a dictionary. Each must also set an error text.
    for (const QByteArray &data :
         {QByteArray(), QByteArray("not a plist"), QByteArray("bplist00\x01\x02", 10),
          QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")}) {
        QString error;
        EXPECT_FALSE(QVPropertyListFromData(data, &error).isValid()) << data.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

class PropertyListFile : public ::testing::Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
    // A new folder for each test, deleted with its contents when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(PropertyListFile, WritesAndReadsBackInBothModes)
{
    for (bool atomically : {false, true}) {
        const QString file = path(atomically ? "atomic.plist" : "inplace.plist");
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(sampleDictionary(), file, atomically));
        EXPECT_EQ(QVPropertyListFromFile(file), QVariant(sampleDictionary()));
    }
    EXPECT_FALSE(QVPropertyListFromFile(path("missing.plist")).isValid());
}

TEST_F(PropertyListFile, UnwritableFolderFailsWithoutCreatingAnything)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString locked = path("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Without write permission the folder can still be entered and listed, so the check below can
    // look for leftovers, but no file can be created in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (bool atomically : {false, true}) {
        QString error;
        EXPECT_FALSE(
            QVPropertyListWriteXMLToFile(sampleDictionary(), locked + "/a.plist", atomically, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Hidden entries are listed too, because a temporary file may have a name that starts with a
    // dot.
    EXPECT_TRUE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A write that runs out of room part-way: the process's file-size limit makes the write fail after
// some bytes, as a full disk would.
TEST_F(PropertyListFile, FailedWriteReplacesTheOldFileOnlyWhenAtomic)
{
    const QByteArray old("old contents");
    const QByteArray large(64 * 1024, 'x');
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write call return an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);

    for (bool atomically : {true, false}) {
        const QString file = path(atomically ? "atomic.bin" : "inplace.bin");
        // The old contents are written before the limit is lowered, and not atomically, so both
        // rounds start from the same plain file.
        ASSERT_TRUE(QVWriteDataToFile(old, file, false));
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again without privileges. At 4096 bytes, the 65536 bytes of new data cannot fit.
        limited.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limited);
        const bool written = QVWriteDataToFile(large, file, atomically);
        // Put back before the checks, so that nothing the test framework writes is cut off as
        // well.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(written);
        if (atomically)
            EXPECT_EQ(readTestFile(file), old);
        else
            EXPECT_NE(readTestFile(file), old);
    }
    // The two files are atomic.bin and inplace.bin; a third would be what a failed atomic write
    // left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file left";
    std::signal(SIGXFSZ, previous);

    // With the limit lifted, an atomic write replaces the same file completely, so the earlier
    // failure leaves nothing that blocks a later save.
    const QString file = path("atomic.bin");
    ASSERT_TRUE(QVWriteDataToFile(large, file, true));
    EXPECT_EQ(readTestFile(file), large);
}

} // namespace
