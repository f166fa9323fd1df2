// The name this machine publishes its services under: the user-visible name of
// /etc/machine-info (PRETTY_HOSTNAME), else the host name, else "Unnamed Computer".
#pragma once

#include <QString>

[[nodiscard]] QString
TLMSyncComputerName(const QString &machineInfoPath = QStringLiteral("/etc/machine-info"));
// The PRETTY_HOSTNAME of a machine-info file's text, unquoted; empty when it has none.
[[nodiscard]] QString TLMSyncPrettyHostName(const QByteArray &machineInfo);
