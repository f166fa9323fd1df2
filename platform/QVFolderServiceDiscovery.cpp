/*
 * Keeps one uniquely named JSON file per published service in a folder, and finds services by
 * comparing that folder with what each browser has already been told. A folder change, or the
 * first event-loop turn after browsing starts, runs a rescan that reports new file names as found
 * and vanished ones as gone. Publications and browsers take their handles from one counter, so a
 * number never stands for both. Resolving does not read the folder. The last part picks the
 * discovery the process uses: the installed one if there is one, otherwise one built on first use.
 */
#include "platform/QVFolderServiceDiscovery.h"

#include "platform/QVAvahiServiceDiscovery.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// Publishing appends this suffix and rescanning filters by it, so the two must stay the same.
const QString fileSuffix = QStringLiteral(".service");
// A service file is a few hundred bytes; anything larger is not one.
constexpr qint64 maximumFileSize = 64 * 1024;

// Returns the raw bytes of a whole socket address structure, so a receiver must look at its family
// to know which one it holds. The port is cut to 16 bits and must already be in range.
QByteArray loopbackAddress(int port, bool ipv6)
{
    if (ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(quint16(port));
        address.sin6_addr = in6addr_loopback;
        return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    // INADDR_LOOPBACK is in host byte order and must be swapped, unlike in6addr_loopback above,
    // which is stored in network order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

} // namespace

QVFolderServiceDiscovery::QVFolderServiceDiscovery(QString folder) : m_folder(std::move(folder))
{
    // The watcher made in browse can only watch a folder that exists.
    QDir().mkpath(m_folder);
}

QVFolderServiceDiscovery::~QVFolderServiceDiscovery()
{
    // Files outlive the object, so without this other processes would go on listing its services.
    for (const auto &[handle, path] : m_publications)
        QFile::remove(path);
}

QByteArray QVFolderServiceDiscovery::fileDataOfService(const QVDiscoveredService &service)
{
    // TXT values are arbitrary bytes, which a JSON string cannot carry, so they go as Base64: the
    // single byte "1" is written as "MQ==".
    QJsonObject txt;
    for (auto it = service.txtRecord.cbegin(); it != service.txtRecord.cend(); ++it)
        txt.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    const QJsonObject object{{QStringLiteral("name"), service.name},
                             {QStringLiteral("type"), service.type},
                             {QStringLiteral("port"), service.port},
                             {QStringLiteral("txt"), txt}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QVDiscoveredService> QVFolderServiceDiscovery::serviceFromFileData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue type = object.value(QStringLiteral("type"));
    // A missing or non-numeric port becomes 0 here and fails the range test below.
    const int port = object.value(QStringLiteral("port")).toInt(0);
    if (!name.isString() || !type.isString() || port < 1 || port > 65535)
        return std::nullopt;
    QVDiscoveredService service{name.toString(), type.toString(), port, {}};
    // A missing "txt" gives an empty object, so such a service is accepted with an empty record,
    // whereas one value that is not a string rejects the whole file.
    const QJsonObject txt = object.value(QStringLiteral("txt")).toObject();
    for (auto it = txt.constBegin(); it != txt.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        service.txtRecord.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    }
    return service;
}

QVServiceDiscovery::Handle QVFolderServiceDiscovery::publish(const QVDiscoveredService &service)
{
    // The random name keeps processes that share the folder from overwriting each other, and it is
    // also the identity by which rescan tells services apart.
    const QString path =
        QDir(m_folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + fileSuffix);
    // QSaveFile puts the finished file in place only on commit, so a browser does not read a
    // half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fileDataOfService(service)) < 0 || !file.commit())
        return 0;
    // Handles start at 1, which leaves 0 free to mean that publishing failed.
    const Handle handle = m_nextHandle++;
    m_publications.emplace(handle, path);
    return handle;
}

void QVFolderServiceDiscovery::withdraw(Handle publication)
{
    // An unknown handle, such as the 0 of a failed publish or one already withdrawn, is ignored.
    const auto it = m_publications.find(publication);
    if (it == m_publications.end())
        return;
    QFile::remove(it->second);
    m_publications.erase(it);
}

QVServiceDiscovery::Handle QVFolderServiceDiscovery::browse(const QString &type, BrowseCallback callback)
{
    // The watcher is made at the first browse and then kept. It is also the context object of the
    // connection and the timer, so once it is destroyed with this object neither can call rescan.
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{m_folder});
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(),
                         [this] { rescan(); });
    }
    const Handle handle = m_nextHandle++;
    m_browsers.emplace(handle, Browser{type, std::move(callback), {}});
    // What is already there is told from the event loop, as later changes are.
    QTimer::singleShot(0, m_watcher.get(), [this] { rescan(); });
    return handle;
}

void QVFolderServiceDiscovery::stopBrowsing(Handle browser)
{
    // What the browser had seen goes with it, so browsing again reports every matching service
    // anew.
    m_browsers.erase(browser);
}

void QVFolderServiceDiscovery::rescan()
{
    std::map<QString, QVDiscoveredService> present;
    const QDir folder(m_folder);
    for (const QString &fileName : folder.entryList({QStringLiteral("*") + fileSuffix}, QDir::Files)) {
        QFile file(folder.filePath(fileName));
        // A file that is too large, unreadable or malformed counts as absent, so a service already
        // reported from it is then reported gone.
        if (file.size() > maximumFileSize || !file.open(QIODevice::ReadOnly))
            continue;
        if (const auto service = serviceFromFileData(file.readAll()))
            present.emplace(fileName, *service);
    }
    // A callback may stop its own browsing: walk over the handles, not the map itself.
    std::vector<Handle> handles;
    for (const auto &[handle, browser] : m_browsers)
        handles.push_back(handle);
    for (const Handle handle : handles) {
        for (const auto &[fileName, service] : present) {
            // The browser is looked up again on each pass because the previous callback may have
            // erased it.
            auto it = m_browsers.find(handle);
            if (it == m_browsers.end() || service.type != it->second.type || it->second.seen.count(fileName))
                continue;
            // Recorded before the callback runs, so a rescan started from inside it does not
            // report the service twice.
            it->second.seen.emplace(fileName, service);
            // A copy is called, since stopBrowsing would otherwise destroy the function while it
            // runs.
            const BrowseCallback callback = it->second.callback;
            callback(service, true);
        }
        auto it = m_browsers.find(handle);
        if (it == m_browsers.end())
            continue;
        // Departures are gathered before any is reported, so no callback can disturb the walk over
        // the map. With a and b seen, and b and c present, c is reported found and then a gone.
        std::vector<QVDiscoveredService> gone;
        for (auto seen = it->second.seen.begin(); seen != it->second.seen.end();) {
            if (present.count(seen->first)) {
                ++seen;
                continue;
            }
            gone.push_back(seen->second);
            seen = it->second.seen.erase(seen);
        }
        const BrowseCallback callback = it->second.callback;
        for (const QVDiscoveredService &service : gone)
            callback(service, false);
    }
}

void QVFolderServiceDiscovery::resolve(const QVDiscoveredService &service, ResolveCallback callback)
{
    // Only the port matters here: the service is taken to run on this machine, whatever its name.
    const QList<QByteArray> addresses{loopbackAddress(service.port, false),
                                      loopbackAddress(service.port, true)};
    // The callback runs after resolve has returned. It holds its own copies and does not use this
    // object, which may be gone by then.
    QTimer::singleShot(0, [callback = std::move(callback), addresses] { callback(addresses); });
}

// The choice of the process's discovery.
namespace {

// Not owned: whoever installs a discovery must keep it alive while it is installed.
QVServiceDiscovery *installed = nullptr;

QVServiceDiscovery &chosen()
{
    // Built once, at the first call, so a later change of the environment variable has no effect.
    static const std::unique_ptr<QVServiceDiscovery> discovery = []() -> std::unique_ptr<QVServiceDiscovery> {
        const QString folder = qEnvironmentVariable("TALLOMIR_DISCOVERY_DIRECTORY");
        if (!folder.isEmpty())
            return std::make_unique<QVFolderServiceDiscovery>(folder);
        return std::make_unique<QVAvahiServiceDiscovery>();
    }();
    return *discovery;
}

} // namespace

QVServiceDiscovery &QVServiceDiscovery::shared()
{
    return installed ? *installed : chosen();
}

void QVServiceDiscovery::setShared(QVServiceDiscovery *discovery)
{
    // Null goes back to the process's own choice.
    installed = discovery;
}
