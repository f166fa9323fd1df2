/*
 * Holds two fixed lists of file extensions and turns such a list into a quoted phrase for a
 * sentence.
 */
#include "interchange/documents/TLMForeignDocumentKinds.h"

#include <QObject>

const QStringList &TLMQEMDocumentExtensions()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList extensions{QStringLiteral("quickendata"), QStringLiteral("quickenessentials")};
    return extensions;
}

const QStringList &TLMQuickenDocumentExtensions()
{
    static const QStringList extensions{QStringLiteral("quicken"), QStringLiteral("quicken2015"),
                                        QStringLiteral("quicken2016"), QStringLiteral("quicken2017")};
    return extensions;
}

QString TLMExtensionsText(const QStringList &extensions)
{
    QStringList quoted;
    for (const QString &extension : extensions)
        quoted.append(QStringLiteral("\".%1\"").arg(extension));
    // value(0) gives an empty string for an empty list, where at(0) would assert.
    if (quoted.size() <= 1)
        return quoted.value(0);
    if (quoted.size() == 2)
        return QObject::tr("%1 or %2").arg(quoted.at(0), quoted.at(1));
    // Taken off first, so that join sees only the others.
    const QString last = quoted.takeLast();
    return QObject::tr("%1, or %2").arg(quoted.join(QStringLiteral(", ")), last);
}
