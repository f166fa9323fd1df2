/*
 * Passes notifications to the desktop: install registers one object as the default centre, and
 * each delivery looks at the session bus afresh before it sends.
 */
#include "app/TLMDesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

} // namespace

void TLMDesktopNotifications::install()
{
    // Static because setDefaultCenter gets a bare address, which must stay valid after install
    // returns.
    static TLMDesktopNotifications shared;
    QVUserNotificationCenter::setDefaultCenter(&shared);
}

void TLMDesktopNotifications::deliverNotification(const QString &title, const QString &informativeText)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A service that the bus could start but that is not running yet counts as absent, so nothing
    // is sent then.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    // Notify(app name, replaces id, icon, summary, body, actions, hints, timeout: the server's own).
    call << QStringLiteral("Tallomir") << 0u << QStringLiteral("tallomir") << title << informativeText
         << QStringList() << QVariantMap() << -1;
    bus.call(call, QDBus::NoBlock);
}
