// Gathering the program's recent log for an error report: the name its lines carry in the system
// log, and the one command that the error window's help and the Help menu give the user to run.
#pragma once

#include <QString>

// The identity the logger opens the system log with (syslog's tag, journald's SYSLOG_IDENTIFIER).
inline constexpr char QVLogIdentifier[] = "Tallomir";

// Two weeks of the program's log, compressed into ~/Quorvex.log.gzip; then the home folder opens.
inline QString QVLogCollectionCommand()
{
    return QStringLiteral("journalctl -t %1 --since \"14 days ago\" --no-pager | gzip > ~/Quorvex.log.gzip; "
                          "xdg-open ~")
        .arg(QLatin1String(QVLogIdentifier));
}
