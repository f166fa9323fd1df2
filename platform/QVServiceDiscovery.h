// Service discovery on the local network (chosen in QVFolderServiceDiscovery.cpp): publish a service with its
// TXT record, browse for the services of a type, resolve one to its socket addresses, withdraw a publication.
// The process has one implementation, `QVServiceDiscovery::shared()`: when the environment variable
// TALLOMIR_DISCOVERY_DIRECTORY names a folder, services are small files in that folder, so that
// tests and two processes on one machine find each other without a discovery daemon; otherwise
// the Avahi daemon publishes and finds them on the local network.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

struct QVDiscoveredService
{
    QString name;
    QString type; // "_Tallomir._tcp."
    int port = 0;
    QMap<QString, QByteArray> txtRecord;

    friend bool operator==(const QVDiscoveredService &, const QVDiscoveredService &) = default;
};

class QVServiceDiscovery
{
public:
    using Handle = quint64; // 0: nothing was started
    using BrowseCallback = std::function<void(const QVDiscoveredService &service, bool appeared)>;
    // The socket-address records (sockaddr_in or sockaddr_in6 bytes); empty when it did not resolve.
    using ResolveCallback = std::function<void(const QList<QByteArray> &addresses)>;

    virtual ~QVServiceDiscovery() = default;

    [[nodiscard]] virtual Handle publish(const QVDiscoveredService &service) = 0;
    virtual void withdraw(Handle publication) = 0;
    // Tells `callback` of every service of the type already published and of each that appears or
    // goes later, from the event loop, until `stopBrowsing`.
    [[nodiscard]] virtual Handle browse(const QString &type, BrowseCallback callback) = 0;
    virtual void stopBrowsing(Handle browser) = 0;
    virtual void resolve(const QVDiscoveredService &service, ResolveCallback callback) = 0;

    // The process's discovery; a test may install its own (nullptr restores the chosen one).
    static QVServiceDiscovery &shared();
    static void setShared(QVServiceDiscovery *discovery);
};
