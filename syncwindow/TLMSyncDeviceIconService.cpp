#include "syncwindow/TLMSyncDeviceIconService.h"

#include "sync/QVNSNetServiceAdditions.h"

#include "foundation/diagnostics/QVLog.h"

TLMSyncDeviceIconService::TLMSyncDeviceIconService(std::function<void()> iconsChanged)
    : m_iconsChanged(std::move(iconsChanged))
{
}

TLMSyncDeviceIconService::~TLMSyncDeviceIconService()
{
    stop();
}

void TLMSyncDeviceIconService::start(const QString &name)
{
    stop();
    m_server = std::make_unique<QVServer>(0);
    m_server->setDelegate(this);
    if (m_server->run() != 0) {
        QVLog(QStringLiteral("the device icon service could not listen"));
    } else {
        m_server->publishWithType(QString::fromLatin1(TLMSyncDeviceIconServiceType), name, {});
    }
    const quint64 generation = m_generation;
    m_browser = QVServiceDiscovery::shared().browse(
        QString::fromLatin1(TLMSyncDeviceIconServiceType),
        [this, generation](const QVDiscoveredService &service, bool appeared) {
            if (generation == m_generation)
                serviceChanged(service, appeared);
        });
}

void TLMSyncDeviceIconService::stop()
{
    ++m_generation;
    if (m_browser != 0)
        QVServiceDiscovery::shared().stopBrowsing(m_browser);
    m_browser = 0;
    m_fetches.clear();
    if (m_server) {
        m_server->setDelegate(nullptr);
        m_server->stop();
        m_server.reset();
    }
    m_entries.clear();
}

QImage TLMSyncDeviceIconService::iconForAddress(const QString &address) const
{
    if (address.isEmpty())
        return {};
    for (const Entry &entry : m_entries) {
        for (qsizetype index = 0; index < entry.addresses.size(); ++index) {
            if (QVNSNetServiceAdditions::addressStringAtIndex(entry.addresses, index) == address)
                return entry.icon;
        }
    }
    return {};
}

TLMSyncDeviceIconService::Entry *TLMSyncDeviceIconService::entryWithID(quint64 id)
{
    for (Entry &entry : m_entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

void TLMSyncDeviceIconService::serviceChanged(const QVDiscoveredService &service, bool appeared)
{
    if (!appeared) {
        const auto gone = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
            return entry.service.name == service.name && entry.service.port == service.port;
        });
        if (gone == m_entries.end())
            return;
        const quint64 id = gone->id;
        m_entries.erase(gone);
        for (auto fetch = m_fetches.begin(); fetch != m_fetches.end();) {
            if (fetch->second.entryID == id && m_server) {
                const QVSocketID socket = fetch->first;
                fetch = m_fetches.erase(fetch);
                m_server->disconnectSocket(socket);
            } else {
                ++fetch;
            }
        }
        if (m_iconsChanged)
            m_iconsChanged();
        return;
    }
    const quint64 id = m_nextEntryID++;
    m_entries.append(Entry{id, service, {}, {}});
    const quint64 generation = m_generation;
    QVServiceDiscovery::shared().resolve(service, [this, generation, id](const QList<QByteArray> &addresses) {
        if (generation == m_generation)
            resolved(id, addresses);
    });
}

void TLMSyncDeviceIconService::resolved(quint64 id, const QList<QByteArray> &addresses)
{
    Entry *entry = entryWithID(id);
    if (!entry || !m_server)
        return;
    entry->addresses = addresses;
    connectToAddressAt(id, 0);
}

void TLMSyncDeviceIconService::connectToAddressAt(quint64 id, qsizetype index)
{
    Entry *entry = entryWithID(id);
    if (!entry || !m_server || index >= entry->addresses.size())
        return;
    const QString address = QVNSNetServiceAdditions::addressStringAtIndex(entry->addresses, index);
    const quint64 generation = m_generation;
    m_server->connectToAddress(address, entry->service.port, [this, generation, id, index](int result) {
        if (generation != m_generation || !m_server)
            return;
        if (result != k_QVServer_Success) {
            connectToAddressAt(id, index + 1);
            return;
        }
        const QList<QVSocketID> sockets = m_server->sockets();
        if (!sockets.isEmpty())
            m_fetches[sockets.constLast()] = Fetch{id, {}};
    });
}

void TLMSyncDeviceIconService::serverDidAcceptConnection(QVServer &server, QVSocketID, QVSocketID child,
                                                         const QString &address)
{
    server.sendData(TLMSyncDeviceIconMessage(TLMSyncDeviceIconImage()), child, address, [](int) {});
}

void TLMSyncDeviceIconService::serverDidReceiveData(QVServer &server, const QByteArray &data,
                                                    QVSocketID socket, const QString &)
{
    const auto fetch = m_fetches.find(socket);
    if (fetch == m_fetches.end())
        return;
    const TLMSyncDeviceIconAssembler::State state = fetch->second.assembler.append(data);
    if (state == TLMSyncDeviceIconAssembler::State::Incomplete)
        return;
    const quint64 id = fetch->second.entryID;
    const QImage image = fetch->second.assembler.image();
    m_fetches.erase(fetch);
    server.disconnectSocket(socket);
    Entry *entry = entryWithID(id);
    if (state == TLMSyncDeviceIconAssembler::State::Complete && !image.isNull() && entry) {
        entry->icon = image;
        if (m_iconsChanged)
            m_iconsChanged();
    }
}

void TLMSyncDeviceIconService::serverConnectionDidClose(QVServer &, QVSocketID socket)
{
    m_fetches.erase(socket);
}
