/*
 * Gives the process its one service discovery. The first use without an installed one settles the
 * choice for good: a folder-based discovery when the environment variable names a folder,
 * otherwise one that publishes and finds nothing. An installed discovery goes before that choice
 * until it is cleared.
 */
#include "platform/QVServiceDiscovery.h"

#include "platform/QVFolderServiceDiscovery.h"

#include <QtGlobal>

#include <memory>

namespace {

// Where no discovery is reachable: nothing is published and nothing is found.
class QVNoServiceDiscovery : public QVServiceDiscovery
{
public:
    Handle publish(const QVDiscoveredService &) override { return 0; }
    void withdraw(Handle) override {}
    Handle browse(const QString &, BrowseCallback) override { return 0; }
    void stopBrowsing(Handle) override {}
    // Answers with an empty list, meaning not resolved, before resolve itself returns.
    void resolve(const QVDiscoveredService &, ResolveCallback callback) override { callback({}); }
};

// Not owned: whoever installs a discovery keeps it alive until it is replaced or cleared.
QVServiceDiscovery *installed = nullptr;

QVServiceDiscovery &chosen()
{
    static const std::unique_ptr<QVServiceDiscovery> discovery = []() -> std::unique_ptr<QVServiceDiscovery> {
        const QString folder = qEnvironmentVariable("TALLOMIR_DISCOVERY_DIRECTORY");
        if (!folder.isEmpty())
            return std::make_unique<QVFolderServiceDiscovery>(folder);
        return std::make_unique<QVNoServiceDiscovery>();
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
    installed = discovery;
}
