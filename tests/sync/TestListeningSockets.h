// The TCP sockets of this process that listen: the kernel's socket tables matched against the
// process's descriptors.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

inline int listeningSocketsOfThisProcess()
{
    QSet<QByteArray> listening;
    for (const char *table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column names
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() > 9 && fields[3] == "0A")
                listening.insert(fields[9]);
        }
    }
    int count = 0;
    for (const QFileInfo &descriptor : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
        const QString target = descriptor.symLinkTarget().section(u'/', -1);
        if (target.startsWith(QStringLiteral("socket:[")) &&
            listening.contains(target.mid(8).chopped(1).toLatin1()))
            ++count;
    }
    return count;
}
