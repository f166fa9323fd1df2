// Service discovery through a shared folder: each published service is one small JSON file (name,
// type, port, TXT record) that browsers in any process see through a file-system watcher, and that
// resolves to the loopback addresses. A publication's file goes when it is withdrawn or its
// discovery object ends.
#pragma once

#include "platform/QVServiceDiscovery.h"

#include <QFileSystemWatcher>
#include <QString>

#include <map>
#include <memory>

class QVFolderServiceDiscovery : public QVServiceDiscovery
{
public:
    explicit QVFolderServiceDiscovery(QString folder);
    ~QVFolderServiceDiscovery() override;

    [[nodiscard]] Handle publish(const QVDiscoveredService &service) override;
    void withdraw(Handle publication) override;
    [[nodiscard]] Handle browse(const QString &type, BrowseCallback callback) override;
    void stopBrowsing(Handle browser) override;
    void resolve(const QVDiscoveredService &service, ResolveCallback callback) override;

    // Reads the folder now and tells the browsers what changed (the watcher's work, for tests).
    void rescan();

    // The service a file holds; nothing when it is not one.
    [[nodiscard]] static std::optional<QVDiscoveredService> serviceFromFileData(const QByteArray &data);
    [[nodiscard]] static QByteArray fileDataOfService(const QVDiscoveredService &service);

private:
    struct Browser
    {
        QString type;
        BrowseCallback callback;
        std::map<QString, QVDiscoveredService> seen; // by file name
    };

    QString m_folder;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    Handle m_nextHandle = 1;
    std::map<Handle, QString> m_publications; // file paths
    std::map<Handle, Browser> m_browsers;
};
