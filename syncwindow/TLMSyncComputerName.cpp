#include "syncwindow/TLMSyncComputerName.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

QString TLMSyncPrettyHostName(const QByteArray &machineInfo)
{
    for (const QByteArray &rawLine : machineInfo.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("PRETTY_HOSTNAME="))
            continue;
        QByteArray value = line.mid(int(sizeof("PRETTY_HOSTNAME=") - 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // Shell quoting: a backslash keeps the character after it.
        QByteArray unquoted;
        for (qsizetype index = 0; index < value.size(); ++index) {
            if (value[index] == '\\' && index + 1 < value.size())
                ++index;
            unquoted += value[index];
        }
        return QString::fromUtf8(unquoted).trimmed();
    }
    return {};
}

QString TLMSyncComputerName(const QString &machineInfoPath)
{
    QFile file(machineInfoPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QString pretty = TLMSyncPrettyHostName(file.read(64 * 1024));
        if (!pretty.isEmpty())
            return pretty;
    }
    const QString host = QSysInfo::machineHostName();
    if (!host.isEmpty())
        return host;
    return QCoreApplication::translate("TLMSyncServerBrowser", "Unnamed Computer");
}
