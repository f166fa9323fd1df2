// Services published as files of a shared folder, found by browsers of the same type.

#include "platform/QVFolderServiceDiscovery.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// Publishes a service into a temporary folder and watches browsers report it, then resolves it and
// parses service files directly. Results arrive through callbacks while the event loop runs, so a
// test starts an operation, turns the loop here until its condition holds, and then looks at what
// the callback stored. The wait gives up after about five seconds without reporting it, which is
// why the assertions after each call have to check the outcome themselves.
void turnFolderEventsUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const QVDiscoveredService kitchen{
    QStringLiteral("Kitchen"),
    QStringLiteral("_Tallomir._tcp."),
    5123,
    {{QStringLiteral("syncVersion"), "2"}, {QStringLiteral("documentID"), "D-1"}}};

TEST(FolderServiceDiscovery, BrowsersOfTheTypeSeeServicesComeAndGo)
{
    QTemporaryDir folder;
    // Two separate objects that are given nothing in common but the folder, so what the browser
    // sees has to come from there.
    QVFolderServiceDiscovery publisher(folder.path()), browser(folder.path());
    std::vector<std::pair<QVDiscoveredService, bool>> seen, seenOfOtherType;
    const auto browsing = browser.browse(
        kitchen.type, [&](const auto &service, bool appeared) { seen.emplace_back(service, appeared); });
    // This type begins with the same letters as the published one, so matching by a prefix of the
    // name would show up here.
    const auto otherBrowsing =
        browser.browse(QStringLiteral("_TallomirIcon._tcp."),
                       [&](const auto &s, bool a) { seenOfOtherType.emplace_back(s, a); });
    const auto publication = publisher.publish(kitchen);
    ASSERT_NE(publication, 0u);
    turnFolderEventsUntil([&] { return !seen.empty(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, kitchen);
    EXPECT_TRUE(seen[0].second);

    publisher.withdraw(publication);
    turnFolderEventsUntil([&] { return seen.size() == 2; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].second);
    // Checked after both the appearance and the withdrawal, so neither may have reached the other
    // type.
    EXPECT_TRUE(seenOfOtherType.empty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // The callbacks refer to the two vectors, which are destroyed before the browser, so browsing
    // has to end first.
    browser.stopBrowsing(browsing);
    browser.stopBrowsing(otherBrowsing);
}

TEST(FolderServiceDiscovery, ResolvesToTheLoopbackOnThePort)
{
    QTemporaryDir folder;
    QVFolderServiceDiscovery discovery(folder.path());
    QList<QByteArray> addresses;
    // Nothing was published in this folder: the service value alone is enough to resolve.
    discovery.resolve(kitchen, [&](const QList<QByteArray> &resolved) { addresses = resolved; });
    turnFolderEventsUntil([&] { return !addresses.isEmpty(); });
    ASSERT_EQ(addresses.size(), 2);
    sockaddr_in ipv4{};
    ASSERT_EQ(addresses[0].size(), qsizetype(sizeof ipv4));
    // Copied because the bytes of the array need not be aligned for a sockaddr_in.
    memcpy(&ipv4, addresses[0].constData(), sizeof ipv4);
    EXPECT_EQ(ntohs(ipv4.sin_port), 5123);
    EXPECT_EQ(ntohl(ipv4.sin_addr.s_addr), INADDR_LOOPBACK);
}

struct FileCase
{
    const char *name;
    QByteArray data;
};

class FolderServiceFiles : public testing::TestWithParam<FileCase>
{
};

TEST_P(FolderServiceFiles, ThatAreNoServiceAreSkipped)
{
    EXPECT_FALSE(QVFolderServiceDiscovery::serviceFromFileData(GetParam().data));
}

// From NoName on, each case spoils one thing in an otherwise complete service: 70000 is above
// 65535, the highest port 16 bits can hold, and the last case has a number where a text value
// belongs.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderServiceFiles,
    testing::Values(FileCase{"NotJSON", "{"}, FileCase{"Array", "[]"},
                    FileCase{"NoName", R"({"type":"_Tallomir._tcp.","port":5,"txt":{}})"},
                    FileCase{"PortZero", R"({"name":"a","type":"_Tallomir._tcp.","port":0,"txt":{}})"},
                    FileCase{"PortTooHigh", R"({"name":"a","type":"_Tallomir._tcp.","port":70000,"txt":{}})"},
                    FileCase{"TXTNotText",
                             R"({"name":"a","type":"_Tallomir._tcp.","port":5,"txt":{"k":1}})"}),
    [](const auto &info) { return info.param.name; });

TEST(FolderServiceFiles, KeepEveryValue)
{
    EXPECT_EQ(
        QVFolderServiceDiscovery::serviceFromFileData(QVFolderServiceDiscovery::fileDataOfService(kitchen)),
        kitchen);
}

} // namespace
