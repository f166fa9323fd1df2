// The device pictures of the open Sync windows on the network: while the window runs, this machine
// serves its picture on a private endpoint published as "_TallomirIcon._tcp.", and fetches the
// picture of every icon service it finds over a connection of its own. A picture is matched to a
// sync service by address, since both services of a machine resolve to the same addresses. Only
// bytes arriving on connections this object opened to a resolved icon service are read.
#pragma once

#include "sync/QVServer.h"
#include "syncwindow/TLMSyncDeviceIcon.h"

#include "platform/QVServiceDiscovery.h"

#include <functional>
#include <map>
#include <memory>

constexpr const char *TLMSyncDeviceIconServiceType = "_TallomirIcon._tcp.";

class TLMSyncDeviceIconService : public QVServerDelegate
{
public:
    explicit TLMSyncDeviceIconService(std::function<void()> iconsChanged);
    ~TLMSyncDeviceIconService() override;
    TLMSyncDeviceIconService(const TLMSyncDeviceIconService &) = delete;
    TLMSyncDeviceIconService &operator=(const TLMSyncDeviceIconService &) = delete;

    // Serves this machine's picture under `name` and looks for the others' services.
    void start(const QString &name);
    // Stops looking, closes every connection and the endpoint, withdraws the service.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_server != nullptr; }
    // The picture of the first icon service with an address of that numeric text; null when none.
    [[nodiscard]] QImage iconForAddress(const QString &address) const;
    [[nodiscard]] int portNumber() const { return m_server ? m_server->portNumber() : 0; }

    void serverDidAcceptConnection(QVServer &, QVSocketID listening, QVSocketID child,
                                   const QString &address) override;
    void serverDidReceiveData(QVServer &, const QByteArray &data, QVSocketID socket,
                              const QString &address) override;
    void serverConnectionDidClose(QVServer &, QVSocketID socket) override;

private:
    struct Entry
    {
        quint64 id = 0;
        QVDiscoveredService service;
        QList<QByteArray> addresses;
        QImage icon;
    };

    void serviceChanged(const QVDiscoveredService &service, bool appeared);
    void resolved(quint64 id, const QList<QByteArray> &addresses);
    void connectToAddressAt(quint64 id, qsizetype index);
    Entry *entryWithID(quint64 id);

    std::function<void()> m_iconsChanged;
    std::unique_ptr<QVServer> m_server;
    QVServiceDiscovery::Handle m_browser = 0;
    QList<Entry> m_entries; // in the order found
    quint64 m_nextEntryID = 1;
    quint64 m_generation = 0; // moves on each stop, so late answers are dropped
    struct Fetch
    {
        quint64 entryID = 0;
        TLMSyncDeviceIconAssembler assembler;
    };
    std::map<QVSocketID, Fetch> m_fetches; // the connections this object opened
};
