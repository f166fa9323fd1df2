// Decompression by gzip within bounds: a file within them comes out whole; one that would write
// more than the byte bound, one whose input never ends and one that is not compressed are
// stopped and leave nothing behind; something already at the destination is never overwritten.

#include "foundation/files/QVBoundedDecompression.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QVBoundedDecompression : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
        if (gzip.isEmpty())
            GTEST_SKIP() << "no gzip";
    }

    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    // The file at `name`, compressed by gzip.
    QString compressed(const char *name, const QByteArray &contents) const
    {
        const QString plain = path(name);
        EXPECT_TRUE(writeTestFile(plain, contents));
        QProcess process;
        process.start(gzip, {QStringLiteral("-n"), QStringLiteral("--"), plain});
        EXPECT_TRUE(process.waitForFinished(-1));
        EXPECT_EQ(process.exitCode(), 0);
        return plain + QStringLiteral(".gz");
    }

    // An executable shell script that runs `command` in place of gzip.
    QString standIn(const char *name, const char *command) const
    {
        const QString script = path(name);
        EXPECT_TRUE(writeTestFile(script, QByteArray("#!/bin/sh\n") + command + '\n'));
        EXPECT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return script;
    }

    QString gzip;
    QTemporaryDir folder;
};

TEST_F(QVBoundedDecompression, AFileWithinTheBoundsComesOutWhole)
{
    const QByteArray contents = QByteArray("Accounts ").repeated(20000);
    const QString source = compressed("whole", contents);

    EXPECT_EQ(QVDecompressFileWithGzip(gzip, source, path("out"), {qint64(contents.size()), 60000}),
              QVDecompressionResult::decompressed);
    EXPECT_EQ(readTestFile(path("out")), contents);
    EXPECT_TRUE(QFileInfo::exists(source)) << "the compressed file is the caller's";
}

TEST_F(QVBoundedDecompression, ARunPastItsBoundsOrThatFailsLeavesNothing)
{
    const QString large = compressed("large", QByteArray(1 << 20, '\0'));
    const QString notCompressed = path("plain.Z");
    ASSERT_TRUE(writeTestFile(notCompressed, QByteArray("\x1f\x9d\x90garbage")));
    // Stand-ins for a gzip stuck on its input and for one whose output never ends.
    const QString stuck = standIn("stuck", "exec sleep 600");
    const QString endless = standIn("endless", "exec cat /dev/zero");

    const struct
    {
        const char *name;
        QString gzip, source;
        QVDecompressionLimits limits;
        QVDecompressionResult result;
    } cases[] = {
        {"more bytes than the bound", gzip, large, {1000, 600000}, QVDecompressionResult::pastLimits},
        {"one byte more than the bound",
         gzip,
         large,
         {(1 << 20) - 1, 600000},
         QVDecompressionResult::pastLimits},
        {"output that never ends", endless, large, {1 << 20, 600000}, QVDecompressionResult::pastLimits},
        {"a run that never ends", stuck, large, {1000, 200}, QVDecompressionResult::pastLimits},
        {"not compressed", gzip, notCompressed, {}, QVDecompressionResult::failed},
        {"missing", gzip, path("missing.Z"), {}, QVDecompressionResult::failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVDecompressFileWithGzip(c.gzip, c.source, path("out"), c.limits), c.result);
        EXPECT_FALSE(QFileInfo::exists(path("out")));
    }
}

TEST_F(QVBoundedDecompression, SomethingAtTheDestinationIsNeverOverwritten)
{
    const QString source = compressed("whole", QByteArray("new"));
    ASSERT_TRUE(writeTestFile(path("out"), QByteArray("kept")));

    EXPECT_EQ(QVDecompressFileWithGzip(gzip, source, path("out")), QVDecompressionResult::failed);
    EXPECT_EQ(readTestFile(path("out")), QByteArray("kept"));
}

} // namespace
