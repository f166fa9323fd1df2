// Byte-buffer operations, and the failure paths of the blocking download.

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/files/QVNSURLAdditions.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace QVNSDataAdditions;
using namespace QVNSURLAdditions;

namespace {

TEST(DataAdditions, HexAndDigest)
{
    // Each byte gives two upper-case digits, so the leading zero byte is kept as 00.
    EXPECT_EQ(asHexString(QByteArray::fromHex("00ab")), QStringLiteral("00AB"));
    EXPECT_EQ(asHexString(QByteArray()), QString());
    EXPECT_EQ(asHexString(QVNSDataAdditions::SHA1("abc")),
              QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
}

TEST(DataAdditions, ConstantTimeEqualityComparesEveryByte)
{
    const QByteArray digest = QVNSDataAdditions::SHA1("secret");
    QByteArray lastByteDiffers = digest;
    // The two altered digests differ from the original by a single bit, one in the last byte and
    // one in the first. A comparison that skipped either end would call them equal. Writing
    // through the index detaches the copy, so digest itself does not change.
    lastByteDiffers[lastByteDiffers.size() - 1] = char(lastByteDiffers.back() ^ 1);
    QByteArray firstByteDiffers = digest;
    firstByteDiffers[0] = char(firstByteDiffers.front() ^ 0x80);
    EXPECT_TRUE(isEqualInConstantTime(digest, QVNSDataAdditions::SHA1("secret")));
    EXPECT_FALSE(isEqualInConstantTime(digest, lastByteDiffers));
    EXPECT_FALSE(isEqualInConstantTime(digest, firstByteDiffers));
    // The first 19 of the digest's 20 bytes all match, so only the length can tell these two
    // apart.
    EXPECT_FALSE(isEqualInConstantTime(digest, digest.left(19)));
    EXPECT_FALSE(isEqualInConstantTime(QByteArray(), digest));
    // A null array and an empty one hold the same bytes, namely none, and count as equal.
    EXPECT_TRUE(isEqualInConstantTime(QByteArray(), QByteArray("")));
}

TEST(DataAdditions, NullTerminatedStringRanges)
{
    using Ranges = QList<std::pair<qsizetype, qsizetype>>;
    // Each range is an offset and a length that includes the terminator: "ab" with its zero is {0,
    // 3} and "c" with its zero is {3, 2}. The trailing "def" has no terminator and gives no range.
    // The size 8 is passed because the constructor would otherwise stop at the first zero byte.
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray("ab\0c\0def", 8)), Ranges({{0, 3}, {3, 2}}));
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray()), Ranges());
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray("no end")), Ranges());
}

TEST(DataAdditions, DownloadFailuresAreReported)
{
    // A port that was just free refuses the connection.
    QTcpServer server;
    // Listening without a port number lets the system choose a free one. The number must be read
    // before close(), after which the server no longer reports it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();

    for (const QUrl &url : {QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(port)),
                            QUrl(QStringLiteral("unknown-scheme://host/x"))}) {
        QVError error;
        // Failure is shown by a null array, not merely an empty one, since an empty download could
        // be a valid result.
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

    // The error object already holds a failure when the call starts. A successful download has to
    // reset it, or a caller that reuses one object would see the old failure.
    QVError error(QVErrorDomain, 1, QStringLiteral("left from an earlier call"));
    EXPECT_EQ(newDataWithContentsOfURL(QUrl::fromLocalFile(file.fileName()), &error), "<feed/>");
    EXPECT_TRUE(error.isNull());
}

// Small limits stand in for the real ones, which are too large and too long for a test.
const DownloadLimits smallLimits{1000, std::chrono::milliseconds(300)};

// One scripted server reply and its outcome. An expectedError of 0 means the download succeeds
// with the body "hello"; other values are errno codes in the POSIX domain.
struct DownloadCase
{
    const char *name;
    QByteArray response; // empty: the server never answers
    bool closeAfterResponse;
    qint64 expectedError;
};

class BoundedDownloads : public testing::TestWithParam<DownloadCase>
{
};

TEST_P(BoundedDownloads, StopAtTheSizeOrTimeLimit)
{
    const DownloadCase c = GetParam();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The server lives in the thread that makes the blocking call, so these handlers run only
    // while that call processes events. They must be connected before the download starts.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        // The connection is accepted and left open in silence, so only the time limit can end the
        // download.
        if (c.response.isEmpty())
            return;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, c] {
            socket->readAll();
            socket->write(c.response);
            // A reply without a Content-Length ends when the connection closes.
            // disconnectFromHost() first sends what is still waiting to be written, so the body is
            // not cut short.
            if (c.closeAfterResponse)
                socket->disconnectFromHost();
        });
    });

    QVError error;
    const QByteArray data = newDataWithContentsOfURL(
        QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.serverPort())), &error, smallLimits);
    if (c.expectedError == 0) {
        EXPECT_TRUE(error.isNull()) << qPrintable(error.description());
        EXPECT_EQ(data, "hello");
    } else {
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(error.domain(), QVPOSIXErrorDomain) << qPrintable(error.description());
        EXPECT_EQ(error.code(), c.expectedError) << qPrintable(error.description());
    }
}

// Against the limit of 1000 bytes, one reply declares 1000000000 and another sends 65536 without
// declaring a length, so both the header and the running count must be checked. The silent server
// runs into the 300 ms limit. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedDownloads,
    testing::Values(
        DownloadCase{"WithinTheLimits", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 0},
        // Refused from its headers: the connection stays open, so only the declared
        // length can end it before the time-out.
        DownloadCase{"DeclaresTooMuch", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\nxx", false,
                     EFBIG},
        DownloadCase{"SendsTooMuch", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(65536, 'x'),
                     true, EFBIG},
        DownloadCase{"NeverAnswers", {}, false, ETIMEDOUT}),
    [](const auto &info) { return info.param.name; });

TEST(DataAdditions, ALocalFileLargerThanTheLimitIsRefused)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("feed.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit, 1001 in all, is the smallest size that must be refused; local files
    // obey the same limit as network replies.
    file.write(QByteArray(smallLimits.maximumBytes + 1, 'x'));
    file.close();
    QVError error;
    EXPECT_TRUE(newDataWithContentsOfURL(QUrl::fromLocalFile(file.fileName()), &error, smallLimits).isNull());
    EXPECT_EQ(error.code(), EFBIG);
}

TEST(URLAdditions, ReachablePaths)
{
    // A local path that exists answers true, a missing one false, and a URL that is not a local
    // file false.
    EXPECT_TRUE(isSecurityScoped(QUrl::fromLocalFile(QStringLiteral("/"))));
    EXPECT_FALSE(isSecurityScoped(QUrl::fromLocalFile(QStringLiteral("/nonexistent/item"))));
    EXPECT_FALSE(isSecurityScoped(QUrl(QStringLiteral("https://example.com/"))));
    // The path comes back decoded, with the space and the ç as plain characters and not as percent
    // escapes.
    EXPECT_EQ(fileSystemRepresentationString(QUrl::fromLocalFile(QStringLiteral("/a b/ç"))),
              QStringLiteral("/a b/ç"));
}

} // namespace
