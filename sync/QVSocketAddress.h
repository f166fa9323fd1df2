// Numeric texts of socket addresses as a resolved network service gives them: the raw bytes of a
// sockaddr_in (16 bytes) or sockaddr_in6 (28 bytes).
#pragma once

#include <QByteArray>
#include <QString>

// The numeric host ("192.168.1.4", "fe80::1%eth0"); null for another family or a failed lookup.
[[nodiscard]] QString QVAddressStringFromSocketAddressData(const QByteArray &data);
// "host:port" for IPv4 and "[host]:port" for IPv6; null for another family or a failed lookup.
[[nodiscard]] QString QVAddressAndPortStringFromSocketAddressData(const QByteArray &data);
// The host's name as the resolver gives it (the numeric text when it knows no name); null for a
// failed lookup.
[[nodiscard]] QString QVHostNameFromSocketAddressData(const QByteArray &data);
// The port in host order for IPv4 and IPv6 records, else 0.
[[nodiscard]] int QVPortNumberFromSocketAddressData(const QByteArray &data);
