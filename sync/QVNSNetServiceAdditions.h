// Address texts of a resolved network service, given as the list of its socket addresses in the
// order the resolver gave them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace QVNSNetServiceAdditions {

// Null when `index` is not below the number of addresses.
[[nodiscard]] QString addressStringAtIndex(const QList<QByteArray> &addresses, qsizetype index);
[[nodiscard]] QString addressAndPortStringAtIndex(const QList<QByteArray> &addresses, qsizetype index);
// The host-and-port text of the first address of the family (AF_INET, AF_INET6); null when none.
[[nodiscard]] QString addressAndPortStringWithAddressFamily(const QList<QByteArray> &addresses, int family);

} // namespace QVNSNetServiceAdditions
