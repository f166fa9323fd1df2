// Address texts of a resolved network service.

#include "sync/QVNSNetServiceAdditions.h"

#include "sync/QVSocketAddress.h"

#include <sys/socket.h>

#include <cstring>

namespace QVNSNetServiceAdditions {

// Turns an entry of a resolver's address list into text, picked by index or as the first of an
// address family; the formatting itself is left to the functions of QVSocketAddress.h.
QString addressStringAtIndex(const QList<QByteArray> &addresses, qsizetype index)
{
    if (index < 0 || index >= addresses.size())
        return QString();
    return QVAddressStringFromSocketAddressData(addresses.at(index));
}

QString addressAndPortStringAtIndex(const QList<QByteArray> &addresses, qsizetype index)
{
    if (index < 0 || index >= addresses.size())
        return QString();
    return QVAddressAndPortStringFromSocketAddressData(addresses.at(index));
}

QString addressAndPortStringWithAddressFamily(const QList<QByteArray> &addresses, int family)
{
    for (const QByteArray &address : addresses) {
        // Copied out, since a byte array's data need not be aligned for sa_family_t; an entry too
        // short to hold a family stays AF_UNSPEC and matches neither AF_INET nor AF_INET6.
        sa_family_t addressFamily = AF_UNSPEC;
        if (address.size() >= qsizetype(sizeof addressFamily))
            std::memcpy(&addressFamily, address.constData(), sizeof addressFamily);
        if (addressFamily == family)
            return QVAddressAndPortStringFromSocketAddressData(address);
    }
    return QString();
}

} // namespace QVNSNetServiceAdditions
