// Files the readers cannot take are refused with their path, the reason and, for a fault in the
// text, its line and column; the reader is then left without text and parses to nothing.

#include "interchange/TLMImportFile.h"
#include "interchange/TLMQIFImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

struct ImportRefusalRow
{
    const char *name;
    // Makes the file in the folder and answers its path.
    std::function<QString(const QDir &)> make;
    QVStringEncodingNumber encoding;
    const char *reason; // a part of the reason; null when the file reads
    qsizetype line;
    qsizetype column;
};

QString writeImportFile(const QDir &folder, const char *name, const QByteArray &bytes)
{
    QFile file(folder.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return file.fileName();
}

const ImportRefusalRow importRefusalRows[] = {
    {"NulOnThirdLine",
     [](const QDir &folder) {
         return writeImportFile(folder, "nul.qif", QByteArray("!Type:Bank\r\nT-1\r\nD1/\0002/20\n^\n", 28));
     },
     QVUTF8StringEncoding, "NUL character", 3, 4},
    {"NulAfterLoneCarriageReturns",
     [](const QDir &folder) { return writeImportFile(folder, "cr.qif", QByteArray("a\rb\r\rc\0", 7)); },
     QVUTF8StringEncoding, "NUL character", 4, 2},
    {"UTF16HoldsZeroBytes",
     [](const QDir &folder) {
         return writeImportFile(
             folder, "utf16.qif",
             QVStringEncoding::encode(QStringLiteral("!Type:Bank\nT-1\n^\n"), QVUnicodeStringEncoding));
     },
     QVUnicodeStringEncoding, nullptr, 0, 0},
    {"LargerThanTheLimit",
     [](const QDir &folder) {
         const QString path = writeImportFile(folder, "large.qif", "!Type:Bank\n");
         QFile file(path);
         EXPECT_TRUE(file.resize(TLMImportFileSizeLimit + 1024 * 1024)); // sparse: nothing is written
         return path;
     },
     QVUTF8StringEncoding, "larger than 256 MB", 0, 0},
    {"Folder", [](const QDir &folder) { return folder.path(); }, QVUTF8StringEncoding, std::strerror(EISDIR),
     0, 0},
    {"Missing", [](const QDir &folder) { return folder.filePath(QStringLiteral("missing.qif")); },
     QVUTF8StringEncoding, std::strerror(ENOENT), 0, 0},
    {"PipeWithoutWriter",
     [](const QDir &folder) {
         const QString path = folder.filePath(QStringLiteral("pipe.qif"));
         EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     QVUTF8StringEncoding, "not a file", 0, 0},
    {"Device", [](const QDir &) { return QStringLiteral("/dev/zero"); }, QVUTF8StringEncoding, "not a file",
     0, 0},
};

TEST(ImportFileRefusals, RefusedWithReasonLineAndColumn)
{
    for (const ImportRefusalRow &row : importRefusalRows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = row.make(QDir(folder.path()));
        TLMQIFImport reader;
        const bool read = reader.initWithContentsOfFile(path, row.encoding);
        const TLMImportFileRefusal &refusal = reader.refusal();
        if (!row.reason) {
            EXPECT_TRUE(read) << refusal.message().toStdString();
            EXPECT_EQ(reader.parse().value(TLMImportEntriesKey).toList().size(), 1);
            continue;
        }
        ASSERT_FALSE(read);
        EXPECT_EQ(refusal.path, path);
        EXPECT_TRUE(refusal.reason.contains(QString::fromLocal8Bit(row.reason)))
            << refusal.reason.toStdString();
        EXPECT_EQ(refusal.line, row.line);
        EXPECT_EQ(refusal.column, row.column);
        EXPECT_TRUE(refusal.message().contains(path));
        // Nothing is parsed.
        EXPECT_TRUE(reader.accountNames().isEmpty());
        const QVariantMap result = reader.parse();
        EXPECT_TRUE(result.value(TLMImportEntriesKey).toList().isEmpty());
        EXPECT_TRUE(result.value(TLMImportAccountsKey).toList().isEmpty());
        EXPECT_TRUE(result.value(TLMImportCategoriesKey).toList().isEmpty());
    }
}

TEST(ImportFileRefusals, MessageNamesPathLineAndColumn)
{
    const TLMImportFileRefusal refusal{QStringLiteral("/tmp/a.qif"), QStringLiteral("Bad."), 3, 7};
    EXPECT_EQ(refusal.message(), QStringLiteral("\u201C/tmp/a.qif\u201D, line 3, column 7: Bad."));
    const TLMImportFileRefusal whole{QStringLiteral("/tmp/a.qif"), QStringLiteral("Gone."), 0, 0};
    EXPECT_EQ(whole.message(), QStringLiteral("\u201C/tmp/a.qif\u201D: Gone."));
}

TEST(ImportFileRefusals, OtherEncodingDetectedWhenTheChosenOneFails)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // UTF-8 chosen for Latin-1 bytes: the detected encoding reads them.
    const QString path = writeImportFile(QDir(folder.path()), "latin1.qif",
                                         QByteArray("!Type:Bank\nPCaf\xE9 de la Gare, na\xEFve et fran\xE7"
                                                    "aise\nT-1\n^\n"));
    TLMQIFImport reader;
    ASSERT_TRUE(reader.initWithContentsOfFile(path, QVUTF8StringEncoding))
        << reader.refusal().message().toStdString();
    EXPECT_EQ(reader.parse()
                  .value(TLMImportEntriesKey)
                  .toList()
                  .value(0)
                  .toMap()
                  .value(TLMImportToFromKey)
                  .toString(),
              QStringLiteral("Caf\u00E9 de la Gare, na\u00EFve et fran\u00E7aise"));
}

TEST(ImportFileRefusals, NullPathLeavesTheReaderWithoutText)
{
    TLMQIFImport reader;
    EXPECT_TRUE(reader.initWithContentsOfFile(QString()));
    EXPECT_EQ(reader.error(), TLMQIFImport::NoText);
    EXPECT_TRUE(reader.refusal().isNull());
}

} // namespace
