/*
 * Checks what TLMWriteExportFile leaves on disk and reports in its result. The tests write into a
 * temporary folder of their own, and read the bytes back to compare them with those expected.
 * Characters the encoding cannot hold do not fail the write: they become question marks and are
 * counted. A write that does fail names the file and the system's reason, and an earlier file of
 * that name stays as it was.
 */
#include "interchange/export/TLMExportFile.h"

#include "support/TestFileSteps.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ExportFile : public ::testing::Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
};

TEST_F(ExportFile, WritesTheTextInTheEncoding)
{
    const QString file = path("out.qif");
    const TLMExportFileResult result =
        TLMWriteExportFile(QStringLiteral("PCaf\u00e9\n"), QVISOLatin1StringEncoding, file);
    EXPECT_TRUE(result.written()) << result.failure.toStdString();
    EXPECT_EQ(result.lostCharacters, 0);
    EXPECT_TRUE(result.lostCharactersMessage(QVISOLatin1StringEncoding).isNull());
    EXPECT_EQ(readTestFile(file), QByteArray("PCaf\xe9\n"));
}

TEST_F(ExportFile, CharactersTheEncodingCannotHoldAreCountedAndTheFirstLineNamed)
{
    const QString file = path("out.qif");
    const QString text = QStringLiteral("!Type:Bank\nD3/15/24\nPCaf\u00e9 \u00c9toile\nM\u00fcber\n");
    const TLMExportFileResult result = TLMWriteExportFile(text, QVASCIIStringEncoding, file);
    ASSERT_TRUE(result.written()) << result.failure.toStdString();
    EXPECT_EQ(result.lostCharacters, 3);
    EXPECT_EQ(result.firstLostLine, 3);
    EXPECT_EQ(result.firstLostLineText, QStringLiteral("PCaf\u00e9 \u00c9toile"));
    const QString message = result.lostCharactersMessage(QVASCIIStringEncoding);
    EXPECT_TRUE(message.startsWith(QStringLiteral("3 characters could not be written in ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("line 3: \"PCaf\u00e9 \u00c9toile\"")))
        << message.toStdString();
    // The file stays as written, the lost characters replaced.
    EXPECT_EQ(readTestFile(file), QByteArray("!Type:Bank\nD3/15/24\nPCaf? ?toile\nM?ber\n"));
}

TEST_F(ExportFile, UTF8HoldsEverythingButALoneSurrogate)
{
    struct Case
    {
        const char *name;
        QString text;
        QByteArray bytes;
        qsizetype lost;
    };
    // Half of a surrogate pair has no UTF-8 form, so it becomes a question mark and counts as one
    // lost; a whole pair is one character of four bytes.
    const Case cases[] = {
        {"accents and a character beyond the first plane", QStringLiteral("PCaf\u00e9 \U0001F600\n"),
         QByteArray("PCaf\xc3\xa9 \xf0\x9f\x98\x80\n"), 0},
        {"a lone surrogate", QStringLiteral("Pa") + QChar(0xD800) + QStringLiteral("b\n"),
         QByteArray("Pa?b\n"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One name for both cases, so the second write also has to replace an existing file.
        const QString file = path("utf8.qif");
        const TLMExportFileResult result = TLMWriteExportFile(c.text, QVUTF8StringEncoding, file);
        ASSERT_TRUE(result.written()) << result.failure.toStdString();
        EXPECT_EQ(result.lostCharacters, c.lost);
        EXPECT_EQ(readTestFile(file), c.bytes);
    }
}

TEST_F(ExportFile, AFailedWriteNamesTheFileAndLeavesWhatWasThere)
{
    const QString file = path("old.qif");
    ASSERT_TRUE(writeTestFile(file, "earlier export\n"));
    {
        // The callback answers 0 to let a step go on or an error number to make it fail. Failing
        // only the rename lets the steps before it go through while the old file still has its
        // name.
        FileStepRecorder failing([](FileStepRecorder::FileStep step, const QString &) {
            return step == FileStepRecorder::FileStep::Rename ? ENOSPC : 0;
        });
        const TLMExportFileResult result =
            TLMWriteExportFile(QStringLiteral("new"), QVUTF8StringEncoding, file);
        EXPECT_EQ(result.failure,
                  file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    EXPECT_EQ(readTestFile(file), QByteArray("earlier export\n"));
    // Hidden files are listed too, so a temporary file left behind would show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("old.qif")});

    // The missing folder is not created for the file.
    const QString nowhere = path("missing/out.csv");
    const TLMExportFileResult missing =
        TLMWriteExportFile(QStringLiteral("new"), QVUTF8StringEncoding, nowhere);
    EXPECT_EQ(missing.failure,
              nowhere + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace
