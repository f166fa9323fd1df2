// Socket-address texts through getnameinfo(3); only the host name function looks a name up.

#include "sync/QVSocketAddress.h"

#include "foundation/diagnostics/QVLog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// Copies the bytes into an aligned address record; false for a length or family it cannot hold.
[[nodiscard]] bool socketAddress(const QByteArray &data, sockaddr_storage *address)
{
    // The upper bound keeps the copy below inside the record; the lower one turns away empty data
    // and anything too short to hold a family.
    if (data.size() < qsizetype(sizeof(sa_family_t)) || data.size() > qsizetype(sizeof(sockaddr_storage)))
        return false;
    // Zeroed first because the data may be shorter than the storage, so no field read later is
    // left uninitialised.
    std::memset(address, 0, sizeof *address);
    std::memcpy(address, data.constData(), size_t(data.size()));
    // The size is judged against the family the bytes claim: 16 bytes marked AF_INET6 are refused,
    // as reading them as a sockaddr_in6 would need 28. Extra bytes after a full record are
    // accepted.
    if (address->ss_family == AF_INET)
        return data.size() >= qsizetype(sizeof(sockaddr_in));
    if (address->ss_family == AF_INET6)
        return data.size() >= qsizetype(sizeof(sockaddr_in6));
    return false;
}

// The three results are written only on success; on false they keep what the caller put there.
[[nodiscard]] bool numericHostAndPort(const QByteArray &data, QByteArray *host, QByteArray *port, int *family)
{
    sockaddr_storage address;
    if (!socketAddress(data, &address))
        return false;
    char hostBuffer[NI_MAXHOST], portBuffer[NI_MAXSERV];
    // Taken from the family rather than from the data's size, which may be larger than the record.
    const socklen_t length = address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, hostBuffer, sizeof hostBuffer,
                    portBuffer, sizeof portBuffer, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    *host = hostBuffer;
    *port = portBuffer;
    *family = address.ss_family;
    return true;
}

} // namespace

QString QVAddressStringFromSocketAddressData(const QByteArray &data)
{
    // A size matching neither record is only logged; a 20-byte IPv4 record is still converted.
    if (data.size() != qsizetype(sizeof(sockaddr_in)) && data.size() != qsizetype(sizeof(sockaddr_in6)))
        QVLog(QStringLiteral("%s:  %i"), __func__, int(data.size()));
    QByteArray host, port;
    int family = 0;
    if (!numericHostAndPort(data, &host, &port, &family))
        return QString();
    return QVFormat(QStringLiteral("%s"), host);
}

QString QVAddressAndPortStringFromSocketAddressData(const QByteArray &data)
{
    QByteArray host, port;
    int family = 0;
    if (!numericHostAndPort(data, &host, &port, &family))
        return QString();
    // The brackets keep the address's own colons apart from the port's: fe80::1 with port 443
    // gives [fe80::1]:443.
    return QVFormat(family == AF_INET6 ? QStringLiteral("[%s]:%s") : QStringLiteral("%s:%s"), host, port);
}

QString QVHostNameFromSocketAddressData(const QByteArray &data)
{
    sockaddr_storage address;
    if (!socketAddress(data, &address))
        return QString();
    char hostBuffer[NI_MAXHOST];
    const socklen_t length = address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    // Without the numeric flags this may query the network and block the calling thread until the
    // resolver answers. The null buffer asks for no port text.
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, hostBuffer, sizeof hostBuffer,
                    nullptr, 0, 0) != 0)
        return QString();
    return QString::fromUtf8(hostBuffer);
}

int QVPortNumberFromSocketAddressData(const QByteArray &data)
{
    sockaddr_storage address;
    if (!socketAddress(data, &address))
        return 0;
    // The port is stored in network byte order: the bytes 0x01 0xBB give 443. A record whose port
    // is 0 gives the same result as a refused one.
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
}
