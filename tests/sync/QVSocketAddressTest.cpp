// Numeric address texts of resolved services.

#include "sync/QVSocketAddress.h"
#include "sync/QVNSNetServiceAdditions.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

using namespace QVNSNetServiceAdditions;

namespace {

// Builds the raw bytes of a sockaddr_in as a resolver would hand them over. The port is given in
// host order and swapped by htons, and host has to be a dotted literal, since inet_pton looks up
// no names.
QByteArray ipv4(const char *host, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host, &address.sin_addr);
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

// The scope id stays zero, so a link-local host such as fe80::1 names no interface and its
// expected text has no % suffix.
QByteArray ipv6(const char *host, quint16 port)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    inet_pton(AF_INET6, host, &address.sin6_addr);
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

struct AddressCase
{
    const char *name;
    QByteArray data;
    QString host;
    QString hostAndPort;
};

class SocketAddressTexts : public testing::TestWithParam<AddressCase>
{
};

TEST_P(SocketAddressTexts, AreNumeric)
{
    // An expected QString() also equals an empty string here, so these comparisons do not tell
    // null from empty.
    EXPECT_EQ(QVAddressStringFromSocketAddressData(GetParam().data), GetParam().host);
    EXPECT_EQ(QVAddressAndPortStringFromSocketAddressData(GetParam().data), GetParam().hostAndPort);
}

// Sixteen zero bytes are as long as a sockaddr_in, so that case is refused for its family. The
// eight bytes of TooShort still hold family, port and address (2 + 2 + 4), so it must be refused
// for its length alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketAddressTexts,
    testing::Values(AddressCase{"IPv4", ipv4("192.168.1.4", 548), QStringLiteral("192.168.1.4"),
                                QStringLiteral("192.168.1.4:548")},
                    AddressCase{"IPv6", ipv6("fe80::1", 7001), QStringLiteral("fe80::1"),
                                QStringLiteral("[fe80::1]:7001")},
                    AddressCase{"OtherFamily", QByteArray(16, '\0'), QString(), QString()},
                    AddressCase{"TooShort", ipv4("10.0.0.1", 1).left(8), QString(), QString()},
                    AddressCase{"Empty", QByteArray(), QString(), QString()}),
    [](const auto &info) { return info.param.name; });

TEST(NetServiceAdditions, IndexAndFamily)
{
    const QList<QByteArray> addresses{ipv6("::1", 80), ipv4("127.0.0.1", 81)};
    EXPECT_EQ(addressStringAtIndex(addresses, 1), QStringLiteral("127.0.0.1"));
    // The list has two addresses, so index 2 is the first one past its end.
    EXPECT_TRUE(addressStringAtIndex(addresses, 2).isNull());
    EXPECT_TRUE(addressAndPortStringAtIndex(addresses, -1).isNull());
    EXPECT_EQ(addressAndPortStringAtIndex(addresses, 0), QStringLiteral("[::1]:80"));
    // The IPv6 address stands first in the list, so the family has to be searched for, not read
    // off the first element.
    EXPECT_EQ(addressAndPortStringWithAddressFamily(addresses, AF_INET), QStringLiteral("127.0.0.1:81"));
    EXPECT_TRUE(addressAndPortStringWithAddressFamily({ipv4("1.2.3.4", 5)}, AF_INET6).isNull());
}

} // namespace

namespace {

TEST(SocketAddressPorts, AreInHostOrderForBothFamiliesOnly)
{
    // 54321 is 0xD431; left in network order on a little-endian machine it would read as 0x31D4,
    // which is 12756.
    EXPECT_EQ(QVPortNumberFromSocketAddressData(ipv4("10.0.0.2", 54321)), 54321);
    EXPECT_EQ(QVPortNumberFromSocketAddressData(ipv6("::1", 7001)), 7001);
    EXPECT_EQ(QVPortNumberFromSocketAddressData(QByteArray(16, '\0')), 0);
    EXPECT_EQ(QVPortNumberFromSocketAddressData(QByteArray()), 0);
}

TEST(SocketAddressHostNames, NameTheLoopbackAndRefuseOtherFamilies)
{
    EXPECT_FALSE(QVHostNameFromSocketAddressData(ipv4("127.0.0.1", 1)).isEmpty());
    EXPECT_TRUE(QVHostNameFromSocketAddressData(QByteArray(16, '\0')).isNull());
}

} // namespace
