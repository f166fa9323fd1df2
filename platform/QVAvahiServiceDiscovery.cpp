/*
 * Publishes, browses and resolves network services through one Avahi client, whose callbacks
 * arrive by way of the poll object on Qt's event loop. The free functions at the top turn Avahi's
 * C callbacks into calls on the object passed as user data. Browsing takes two steps: a browser
 * event starts a resolver, and its answer, matched to the browser by handle, is what the caller
 * hears of. Handles for publications and browsers come from one counter. When the client fails,
 * the entries stay in their maps without Avahi objects, so their handles can still be withdrawn or
 * stopped.
 */
#include "platform/QVAvahiServiceDiscovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <QTimer>
#include <QtDebug>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

// Avahi spells types without the final dot.
QByteArray avahiType(const QString &type)
{
    // For example, "_http._tcp." becomes "_http._tcp"; a type without the final dot is left as it
    // is.
    QByteArray spelled = type.toUtf8();
    if (spelled.endsWith('.'))
        spelled.chop(1);
    return spelled;
}

// Returns the raw bytes of a sockaddr_in6 or sockaddr_in, so the receiver must tell the two apart
// by the address family. The port comes in host order and is converted; Avahi's address is already
// in network order and is copied as it stands.
QByteArray socketAddress(const AvahiAddress *address, uint16_t port, AvahiIfIndex interface)
{
    if (address->proto == AVAHI_PROTO_INET6) {
        sockaddr_in6 socket{};
        socket.sin6_family = AF_INET6;
        socket.sin6_port = htons(port);
        std::memcpy(&socket.sin6_addr, address->data.ipv6.address, sizeof socket.sin6_addr);
        // A link-local address is only meaningful on one interface, so the interface index has to
        // travel with it.
        if (IN6_IS_ADDR_LINKLOCAL(&socket.sin6_addr))
            socket.sin6_scope_id = uint32_t(interface);
        return QByteArray(reinterpret_cast<const char *>(&socket), sizeof socket);
    }
    sockaddr_in socket{};
    socket.sin_family = AF_INET;
    socket.sin_port = htons(port);
    socket.sin_addr.s_addr = address->data.ipv4.address;
    return QByteArray(reinterpret_cast<const char *>(&socket), sizeof socket);
}

QMap<QString, QByteArray> txtRecordOf(AvahiStringList *list)
{
    QMap<QString, QByteArray> record;
    for (; list; list = avahi_string_list_get_next(list)) {
        char *key = nullptr;
        char *value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(list, &key, &value, &size) != 0)
            continue;
        // The value is copied by its size because TXT values may contain zero bytes. A key without
        // a value is stored with a null byte array, and a repeated key keeps the value read last.
        record.insert(QString::fromUtf8(key), value ? QByteArray(value, qsizetype(size)) : QByteArray());
        // Avahi allocated both strings, so they go back through its own free function.
        avahi_free(key);
        avahi_free(value);
    }
    return record;
}

void clientCallback(AvahiClient *, AvahiClientState state, void *userdata)
{
    auto *discovery = static_cast<QVAvahiServiceDiscovery *>(userdata);
    // Avahi can call this while avahi_client_new is still running; m_client is null then and
    // clientFailed returns without doing anything.
    if (state == AVAHI_CLIENT_FAILURE)
        discovery->clientFailed(AVAHI_ERR_DISCONNECTED);
}

void groupCallback(AvahiEntryGroup *, AvahiEntryGroupState state, void *userdata)
{
    // The pointer stays valid when the publication moves into the map, since only the unique_ptr
    // moves and not the object.
    auto *publication = static_cast<QVAvahiServiceDiscovery::Publication *>(userdata);
    if (state == AVAHI_ENTRY_GROUP_COLLISION)
        publication->owner->collided(*publication);
}

void browserCallback(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol,
                     AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
                     AvahiLookupResultFlags, void *userdata)
{
    auto *browser = static_cast<QVAvahiServiceDiscovery::Browser *>(userdata);
    browser->owner->browserEvent(*browser, interface, protocol, event, name, type, domain);
}

// What a resolver started for a browser or for a caller of resolve reports to.
struct Resolution
{
    QVAvahiServiceDiscovery *owner = nullptr;
    QVServiceDiscovery::Handle browser = 0; // 0: a caller of resolve
    QString type;
    QVServiceDiscovery::ResolveCallback callback;
};

void resolverCallback(AvahiServiceResolver *resolver, AvahiIfIndex interface, AvahiProtocol,
                      AvahiResolverEvent event, const char *name, const char *, const char *, const char *,
                      const AvahiAddress *address, uint16_t port, AvahiStringList *txt,
                      AvahiLookupResultFlags, void *userdata)
{
    // Takes ownership of the resolution, which is deleted when this function ends. That works
    // because the resolver is used for one answer only and is freed below.
    std::unique_ptr<Resolution> resolution(static_cast<Resolution *>(userdata));
    const bool found = event == AVAHI_RESOLVER_FOUND && address;
    QVDiscoveredService service{QString::fromUtf8(name), resolution->type, found ? int(port) : 0,
                                found ? txtRecordOf(txt) : QMap<QString, QByteArray>()};
    if (resolution->browser != 0) {
        resolution->owner->serviceResolved(resolution->browser, service, found);
    } else {
        // A caller of resolve gets a list of one address, or an empty list on failure.
        resolution->callback(found ? QList<QByteArray>{socketAddress(address, port, interface)}
                                   : QList<QByteArray>());
    }
    avahi_service_resolver_free(resolver);
}

} // namespace

QVAvahiServiceDiscovery::QVAvahiServiceDiscovery()
{
    int error = 0;
    // Without the no-fail flag, creation fails at once when the daemon is not running, and the
    // object then lives on without a client.
    m_client = avahi_client_new(m_poll.poll(), AvahiClientFlags(0), clientCallback, this, &error);
    if (!m_client)
        qWarning("Service discovery is unavailable: %s", avahi_strerror(error));
}

QVAvahiServiceDiscovery::~QVAvahiServiceDiscovery()
{
    m_browsers.clear();
    m_publications.clear();
    if (m_client)
        avahi_client_free(m_client); // frees its groups, browsers and resolvers
}

// Clears every pointer into the dying client before any caller is told, so that code run from a
// callback already finds the service disconnected. Services reported earlier are then reported as
// gone. m_client is not set again afterwards, so later calls to publish return 0.
void QVAvahiServiceDiscovery::clientFailed(int error)
{
    if (!m_client)
        return;
    qWarning("Service discovery stopped: %s", avahi_strerror(error));
    AvahiClient *client = m_client;
    m_client = nullptr;
    for (auto &[handle, publication] : m_publications)
        publication->group = nullptr;
    // The callbacks are copied out first because one of them may call stopBrowsing or browse,
    // which would change m_browsers during the loop.
    std::vector<std::pair<BrowseCallback, QVDiscoveredService>> gone;
    for (auto &[handle, browser] : m_browsers) {
        browser->browser = nullptr;
        for (const auto &[name, service] : browser->seen)
            gone.emplace_back(browser->callback, service);
        browser->seen.clear();
        browser->instances.clear();
    }
    // The client cannot be freed from inside its own callback.
    QTimer::singleShot(0, [client] { avahi_client_free(client); });
    for (const auto &[callback, service] : gone)
        callback(service, false);
}

// Adds the service to the publication's group and commits it. The name in the publication is
// changed on a collision, so publishedName gives the name really used. True means the request was
// accepted; a collision found later on the network arrives through groupCallback.
bool QVAvahiServiceDiscovery::addService(Publication &publication)
{
    AvahiStringList *txt = nullptr;
    for (auto it = publication.service.txtRecord.constBegin(); it != publication.service.txtRecord.constEnd();
         ++it)
        txt = avahi_string_list_add_pair_arbitrary(txt, it.key().toUtf8().constData(),
                                                   reinterpret_cast<const uint8_t *>(it.value().constData()),
                                                   size_t(it.value().size()));
    // This handles names already taken at the local daemon. Avahi's alternative for "Printer" is
    // "Printer #2", then "Printer #3", and after 20 collisions the attempt is given up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int result = avahi_entry_group_add_service_strlst(
            publication.group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
            publication.service.name.toUtf8().constData(), avahiType(publication.service.type).constData(),
            nullptr, nullptr, uint16_t(publication.service.port), txt);
        if (result == AVAHI_ERR_COLLISION) {
            char *alternative = avahi_alternative_service_name(publication.service.name.toUtf8().constData());
            publication.service.name = QString::fromUtf8(alternative);
            avahi_free(alternative);
            continue;
        }
        // The daemon has its own copy of the record by now, so the list is freed once on this
        // path, whether or not the call succeeded.
        avahi_string_list_free(txt);
        if (result < 0 || avahi_entry_group_commit(publication.group) < 0) {
            qWarning("Could not publish %s: %s", qUtf8Printable(publication.service.name),
                     avahi_strerror(avahi_client_errno(m_client)));
            return false;
        }
        return true;
    }
    avahi_string_list_free(txt);
    return false;
}

void QVAvahiServiceDiscovery::collided(Publication &publication)
{
    char *alternative = avahi_alternative_service_name(publication.service.name.toUtf8().constData());
    publication.service.name = QString::fromUtf8(alternative);
    avahi_free(alternative);
    // The reset removes the collided service from the group, which is then filled again under the
    // new name. The group and the handle stay the same.
    avahi_entry_group_reset(publication.group);
    addService(publication);
}

QVServiceDiscovery::Handle QVAvahiServiceDiscovery::publish(const QVDiscoveredService &service)
{
    if (!m_client)
        return 0;
    // Allocated before the group, because its address is the group's user data and must not change
    // afterwards.
    auto publication = std::make_unique<Publication>(Publication{this, service, nullptr});
    publication->group = avahi_entry_group_new(m_client, groupCallback, publication.get());
    // On failure the group is freed while the publication it points to still exists, and the
    // caller gets 0, which is no valid handle because the counter starts at 1.
    if (!publication->group || !addService(*publication)) {
        if (publication->group)
            avahi_entry_group_free(publication->group);
        return 0;
    }
    const Handle handle = m_nextHandle++;
    m_publications.emplace(handle, std::move(publication));
    return handle;
}

QString QVAvahiServiceDiscovery::publishedName(Handle publication) const
{
    const auto it = m_publications.find(publication);
    return it == m_publications.end() ? QString() : it->second->service.name;
}

void QVAvahiServiceDiscovery::withdraw(Handle publication)
{
    const auto it = m_publications.find(publication);
    if (it == m_publications.end())
        return;
    // After a client failure the group pointer is null, and the group is freed together with the
    // client instead.
    if (it->second->group && m_client)
        avahi_entry_group_free(it->second->group);
    m_publications.erase(it);
}

// A handle is returned even without a client or when Avahi refuses the browser; the callback is
// then simply not called. The browser is filled in completely before Avahi receives its address.
QVServiceDiscovery::Handle QVAvahiServiceDiscovery::browse(const QString &type, BrowseCallback callback)
{
    const Handle handle = m_nextHandle++;
    auto browser = std::make_unique<Browser>();
    browser->owner = this;
    browser->handle = handle;
    browser->type = type;
    browser->callback = std::move(callback);
    if (m_client) {
        browser->browser = avahi_service_browser_new(m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                     avahiType(type).constData(), nullptr,
                                                     AvahiLookupFlags(0), browserCallback, browser.get());
        if (!browser->browser)
            qWarning("Could not browse for %s: %s", qUtf8Printable(type),
                     avahi_strerror(avahi_client_errno(m_client)));
    }
    m_browsers.emplace(handle, std::move(browser));
    return handle;
}

void QVAvahiServiceDiscovery::stopBrowsing(Handle handle)
{
    const auto it = m_browsers.find(handle);
    if (it == m_browsers.end())
        return;
    // The Avahi browser has to go before the entry that its callback uses. A resolver still under
    // way may answer later, but serviceResolved no longer finds the handle and drops the answer.
    if (it->second->browser && m_client)
        avahi_service_browser_free(it->second->browser);
    m_browsers.erase(it);
}

// Avahi reports a service once for each interface and protocol, so appearances are counted by
// name. A service seen over IPv4 and IPv6 counts 1, then 2, and is resolved only at 1; on removal
// the count falls to 1 without a report, and at 0 the service is reported as gone.
void QVAvahiServiceDiscovery::browserEvent(Browser &browser, int interface, int protocol, int event,
                                           const char *name, const char *type, const char *domain)
{
    if (event == AVAHI_BROWSER_FAILURE) {
        qWarning("Browsing for %s failed: %s", qUtf8Printable(browser.type),
                 avahi_strerror(avahi_client_errno(m_client)));
        return;
    }
    // The remaining events only tell of the progress of the search and change no service.
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    const QString serviceName = QString::fromUtf8(name);
    int &instances = browser.instances[serviceName];
    if (event == AVAHI_BROWSER_NEW) {
        if (++instances > 1)
            return;
        // The resolution carries the handle and not the browser's address, because the browser may
        // be stopped before the answer arrives.
        auto *resolution = new Resolution{this, browser.handle, browser.type, {}};
        if (!avahi_service_resolver_new(m_client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                        AvahiLookupFlags(0), resolverCallback, resolution))
            delete resolution;
        return;
    }
    if (--instances > 0)
        return;
    browser.instances.erase(serviceName);
    const auto seen = browser.seen.find(serviceName);
    // The service left before it was resolved, so the caller never heard of it and needs no report
    // of its end.
    if (seen == browser.seen.end())
        return;
    // The service and the callback are copied because the callback may call stopBrowsing, which
    // destroys this browser.
    const QVDiscoveredService service = seen->second;
    browser.seen.erase(seen);
    const BrowseCallback callback = browser.callback;
    callback(service, false);
}

void QVAvahiServiceDiscovery::serviceResolved(Handle handle, const QVDiscoveredService &service, bool found)
{
    const auto it = m_browsers.find(handle);
    if (it == m_browsers.end() || !found)
        return;
    Browser &browser = *it->second;
    // Drops an answer for a service that has left in the meantime. It also drops a second answer,
    // which can come when a service leaves and returns while its first resolver is still running.
    if (!browser.instances.count(service.name) || browser.seen.count(service.name))
        return;
    // Recorded before the callback runs, so that the later removal finds it and reports it as
    // gone.
    browser.seen.emplace(service.name, service);
    const BrowseCallback callback = browser.callback;
    callback(service, true);
}

void QVAvahiServiceDiscovery::resolve(const QVDiscoveredService &service, ResolveCallback callback)
{
    // Handle 0 marks this as a direct request, so resolverCallback answers the caller's callback
    // instead of looking for a browser.
    auto *resolution = new Resolution{this, 0, service.type, std::move(callback)};
    if (m_client && avahi_service_resolver_new(
                        m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, service.name.toUtf8().constData(),
                        avahiType(service.type).constData(), nullptr, AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                        resolverCallback, resolution))
        return;
    // No resolver was started, so ownership returns here. The empty answer is sent from the event
    // loop, so the caller does not get it before resolve has returned.
    std::unique_ptr<Resolution> failed(resolution);
    QTimer::singleShot(0, [callback = std::move(failed->callback)] { callback({}); });
}
