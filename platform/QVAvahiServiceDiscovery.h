// Service discovery through the Avahi daemon (multicast DNS on the local network), driven from
// Qt's event loop. A browser reports a service once it has resolved it (its port and TXT record),
// and its disappearance when the last of its interfaces drops it. A published name that collides
// takes Avahi's alternative. A daemon that is absent or goes away is logged once and leaves every
// list empty; nothing waits for it.
#pragma once

#include "platform/QVAvahiPoll.h"
#include "platform/QVServiceDiscovery.h"

#include <map>
#include <memory>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiServiceBrowser;

class QVAvahiServiceDiscovery : public QVServiceDiscovery
{
public:
    QVAvahiServiceDiscovery();
    ~QVAvahiServiceDiscovery() override;

    [[nodiscard]] bool isConnected() const { return m_client != nullptr; }
    [[nodiscard]] Handle publish(const QVDiscoveredService &service) override;
    void withdraw(Handle publication) override;
    [[nodiscard]] Handle browse(const QString &type, BrowseCallback callback) override;
    void stopBrowsing(Handle browser) override;
    void resolve(const QVDiscoveredService &service, ResolveCallback callback) override;
    // The name a publication goes under now (another after a collision); empty when unknown.
    [[nodiscard]] QString publishedName(Handle publication) const;

    // Avahi's callbacks.
    struct Publication
    {
        QVAvahiServiceDiscovery *owner = nullptr;
        QVDiscoveredService service;
        AvahiEntryGroup *group = nullptr;
    };
    struct Browser
    {
        QVAvahiServiceDiscovery *owner = nullptr;
        Handle handle = 0;
        QString type;
        BrowseCallback callback;
        AvahiServiceBrowser *browser = nullptr;
        std::map<QString, int> instances;            // by name: the interfaces and protocols that have it
        std::map<QString, QVDiscoveredService> seen; // by name: reported as appeared
    };
    void clientFailed(int error);
    bool addService(Publication &publication);
    void collided(Publication &publication);
    void browserEvent(Browser &browser, int interface, int protocol, int event, const char *name,
                      const char *type, const char *domain);
    void serviceResolved(Handle browser, const QVDiscoveredService &service, bool found);

private:
    QVAvahiPoll m_poll;
    AvahiClient *m_client = nullptr;
    Handle m_nextHandle = 1;
    std::map<Handle, std::unique_ptr<Publication>> m_publications;
    std::map<Handle, std::unique_ptr<Browser>> m_browsers;
};
