/*
 * Keeps the badge text in one shared object and sends it to the session bus as a count after each
 * change. The signal expects no reply, so nothing here learns whether a launcher took it.
 */
#include "app/ZARNDockTile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

ZARNDockTile &ZARNDockTile::sharedDockTile()
{
    static ZARNDockTile tile;
    return tile;
}

void ZARNDockTile::setBadgeLabel(const QString &newLabel)
{
    label = newLabel;
    showInLauncher();
}

qint64 ZARNDockTile::launcherCount(const QString &text, bool *visible)
{
    bool isNumber = false;
    // The whole text must be a number: "12" gives 12 and visible, "0" gives a visible 0, and "12a"
    // gives 0 and hidden.
    const qint64 count = text.toLongLong(&isNumber);
    *visible = !text.isNull() && isNumber;
    return *visible ? count : 0;
}

void ZARNDockTile::showInLauncher() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the signal is dropped, while the label stays stored.
    if (!bus.isConnected())
        return;
    bool visible = false;
    const qint64 count = launcherCount(label, &visible);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/quorvex/tallomir/launcherentry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << QStringLiteral("application://%1").arg(QLatin1String(desktopFileName))
           << QVariantMap{{QStringLiteral("count"), count}, {QStringLiteral("count-visible"), visible}};
    bus.send(signal);
}
