// Byte-buffer operations, and the failure paths of the blocking download.

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/files/QVNSURLAdditions.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace QVNSDataAdditions;
using namespace QVNSURLAdditions;

namespace {

TEST(DataAdditions, HexAndDigest)
{
    EXPECT_EQ(asHexString(QByteArray::fromHex("00ab")), QStringLiteral("00AB"));
    EXPECT_EQ(asHexString(QByteArray()), QString());
    EXPECT_EQ(asHexString(SHA1("abc")), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
}

TEST(DataAdditions, NullTerminatedStringRanges)
{
    using Ranges = QList<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray("ab\0c\0def", 8)), Ranges({{0, 3}, {3, 2}}));
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray()), Ranges());
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray("no end")), Ranges());
}

TEST(DataAdditions, DownloadFailuresAreReported)
{
    // A port that was just free refuses the connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();

    for (const QUrl &url : {QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(port)),
                            QUrl(QStringLiteral("unknown-scheme://host/x"))}) {
        QVError error;
        EXPECT_TRUE(newDataWithContentsOfURL(url, &error).isNull()) << qPrintable(url.toString());
        EXPECT_FALSE(error.isNull()) << qPrintable(url.toString());
        EXPECT_FALSE(error.description().isEmpty());
    }
}

TEST(DataAdditions, DownloadClearsAnEarlierError)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("feed.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<feed/>");
    file.close();

    QVError error(QVErrorDomain, 1, QStringLiteral("left from an earlier call"));
    EXPECT_EQ(newDataWithContentsOfURL(QUrl::fromLocalFile(file.fileName()), &error), "<feed/>");
    EXPECT_TRUE(error.isNull());
}

TEST(URLAdditions, ReachablePaths)
{
    EXPECT_TRUE(isSecurityScoped(QUrl::fromLocalFile(QStringLiteral("/"))));
    EXPECT_FALSE(isSecurityScoped(QUrl::fromLocalFile(QStringLiteral("/nonexistent/item"))));
    EXPECT_FALSE(isSecurityScoped(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_EQ(fileSystemRepresentationString(QUrl::fromLocalFile(QStringLiteral("/a b/ç"))),
              QStringLiteral("/a b/ç"));
}

} // namespace
