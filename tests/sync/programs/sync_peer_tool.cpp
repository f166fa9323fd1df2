// One side of a peer sync in a process of its own, with a database file of its own, finding the
// other through the discovery folder. The responder writes each passcode it draws into a file,
// where the initiator reads it as its user would from the other screen. Each side copies the file
// it receives to the path given; the initiator sends its own database back unmerged.
//
// Two further modes act as hostile initiators against a waiting responder: "garbage" sends plain
// bytes to its port, "wrong-passcode" tries a passcode that is not the one shown.
//
// Usage: sync_peer_tool responder|initiator|garbage|wrong-passcode <discovery folder> <document id>
//        <database> <received copy> <passcode file> [<other document id>]
// Exit status: 0 when the sync finished (or, for the hostile modes, was refused), 1 when it failed,
// 2 when it did not end within a minute.

#include "platform/QVFolderServiceDiscovery.h"
#include "sync/TLMSyncServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

struct PeerDelegate : TLMSyncServerDelegate
{
    void syncServerDidChangePasscode(TLMSyncServer &, const QString &passcode) override
    {
        if (!isResponder)
            return;
        QSaveFile file(passcodeFile);
        if (file.open(QIODevice::WriteOnly) && file.write(passcode.toUtf8()) >= 0)
            std::ignore = file.commit();
    }
    QString syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap &) override { return database; }
    bool syncServerDidReceiveActualDataDatabase(TLMSyncServer &server, const QString &path) override
    {
        QFile::remove(received);
        QFile::copy(path, received);
        QTimer::singleShot(0, [&server, this] { server.sendFinalData(database); });
        return true;
    }
    bool syncServerDidReceiveFinalDataDatabase(TLMSyncServer &, const QString &path) override
    {
        QFile::remove(received);
        return QFile::copy(path, received);
    }
    void syncServerDidFinishSyncing(TLMSyncServer &) override
    {
        QCoreApplication::exit(expectRefusal ? 1 : 0);
    }
    void syncServerDidFailToConnect(TLMSyncServer &) override
    {
        QCoreApplication::exit(expectRefusal ? 0 : 1);
    }
    void syncServerDidTimeOut(TLMSyncServer &, qint32) override
    {
        if (!isResponder)
            QCoreApplication::exit(1);
    }
    void syncServerPeerDidCancel(TLMSyncServer &) override { QCoreApplication::exit(1); }
    void syncServerPeerDidErr(TLMSyncServer &) override { QCoreApplication::exit(1); }

    bool isResponder = false;
    bool expectRefusal = false;
    QString database, received, passcodeFile;
};

QString readPasscode(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 7) {
        std::fprintf(stderr,
                     "usage: sync_peer_tool mode discovery document database received passcode [other]\n");
        return 64;
    }
    const QString mode = arguments[1];
    QVFolderServiceDiscovery discovery(arguments[2]);
    QVServiceDiscovery::setShared(&discovery);
    PeerDelegate delegate;
    delegate.isResponder = mode == QStringLiteral("responder");
    delegate.expectRefusal = mode == QStringLiteral("wrong-passcode");
    delegate.database = arguments[4];
    delegate.received = arguments[5];
    delegate.passcodeFile = arguments[6];
    const QString otherDocument = arguments.value(7);

    QVServer endpoint;
    TLMSyncServer server(endpoint);
    server.setDelegate(&delegate);
    server.setDocumentID(arguments[3]);
    server.setPublishedName(mode + QLatin1Char('-') + arguments[3]);
    server.setDataVersion(28);
    server.setTemporaryFolder(QFileInfo(delegate.received).absolutePath());
    QTimer::singleShot(60000, [] { QCoreApplication::exit(2); });
    if (delegate.isResponder) {
        server.run();
        return application.exec();
    }

    // The initiator and the hostile modes look for the other document's service.
    const auto browsing = discovery.browse(
        QStringLiteral("_Tallomir._tcp."), [&](const QVDiscoveredService &service, bool appeared) {
            if (!appeared || service.txtRecord.value(QStringLiteral("documentID")) != otherDocument.toUtf8())
                return;
            discovery.resolve(service, [&, service](const QList<QByteArray> &addresses) {
                if (mode == QStringLiteral("garbage")) {
                    auto *socket = new QTcpSocket(&application);
                    QObject::connect(socket, &QTcpSocket::connected,
                                     [socket] { socket->write(QByteArray(4096, 'g')); });
                    QObject::connect(socket, &QTcpSocket::disconnected, [] { QCoreApplication::exit(0); });
                    socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(service.port));
                    return;
                }
                const auto tryWhenShown = std::make_shared<std::function<void()>>();
                *tryWhenShown = [&, addresses, tryWhenShown] {
                    const QString passcode = readPasscode(delegate.passcodeFile);
                    if (passcode.isEmpty()) {
                        QTimer::singleShot(20, *tryWhenShown);
                        return;
                    }
                    const bool wrong = mode == QStringLiteral("wrong-passcode");
                    server.connectToAddresses(addresses, otherDocument,
                                              wrong ? QString::number((passcode.toInt() + 1) % 100000)
                                                    : passcode);
                };
                (*tryWhenShown)();
            });
        });
    std::ignore = browsing;
    server.run();
    const int status = application.exec();
    server.stop();
    return status;
}
