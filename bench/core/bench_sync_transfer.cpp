// A whole sync over loopback between two sync servers in one process, each sending a database
// file of 10 MB and then of 100 MB (peer 2's file one way, the merged file back), against the same
// bytes copied each way over a plain pair of sockets in the same round: an encrypted pair with the
// sync's cipher suite and key (goal: at most 1.5×), and a plain TCP pair (goal: at most 3×). The
// 100 MB sync should take at most 12× the time of the 10 MB one (compare the two sizes' times).
#include "bench/support/BenchRatio.h"

#include "platform/QVFolderServiceDiscovery.h"
#include "sync/TLMSyncServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <benchmark/benchmark.h>

namespace {

// Both ends of a transfer live on this one thread, so nothing moves unless events are turned here.
// Each turn lasts at most about 5 ms before `done` is asked again; after ten minutes the process
// ends. The last check lets a transfer pass that ended just as the time ran out.
void turnEventsUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(600000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done())
        qFatal("the transfer did not end");
}

void writeFile(const QString &path, qint64 size, char seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the benchmark's file");
    QByteArray block(1 << 20, seed);
    // `written` counts whole blocks, so the last write is cut to what remains: 10,000,000 bytes
    // are nine blocks of 1,048,576 and one of 562,816.
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
}

// The raw bytes of a socket address, with port and address in network byte order as the socket
// interface requires.
QByteArray loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

// Plays the document for one peer without merging anything: what arrives is deleted and `sendPath`
// is sent, so the round measures the transfer and not a merge.
struct Recorder : TLMSyncServerDelegate
{
    bool syncServerDidReceiveActualDataDatabase(TLMSyncServer &server, const QString &path) override
    {
        QFile::remove(path);
        // The answer waits for the next turn of the event loop, so that the server's callback
        // returns first. The server and this delegate must still exist then; syncOnce() keeps both
        // until each side has finished.
        QTimer::singleShot(0, [&server, this] { server.sendFinalData(sendPath); });
        return true;
    }
    bool syncServerDidReceiveFinalDataDatabase(TLMSyncServer &, const QString &path) override
    {
        QFile::remove(path);
        return true;
    }
    QString syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap &) override { return sendPath; }
    QByteArray syncServerPairSecretForDocument(TLMSyncServer &, const QString &) override
    {
        // Both peers have to give the same secret. copyOverPair() derives its key from the same
        // bytes.
        return QByteArray(32, 's');
    }
    void syncServerDidFinishSyncing(TLMSyncServer &) override { finished = true; }
    void syncServerDidFailToConnect(TLMSyncServer &) override { qFatal("the sync did not connect"); }

    QString sendPath;
    bool finished = false;
};

// The floor: `size` bytes one way and then back over one connection of a plain socket pair.
class Listener : public QTcpServer
{
public:
    // Has to be set before listening, as calling an empty std::function throws.
    std::function<void(qintptr)> accept;

protected:
    // Takes the bare descriptor in place of Qt's ready-made QTcpSocket, so that the same listener
    // can serve an encrypted socket too.
    void incomingConnection(qintptr descriptor) override { accept(descriptor); }
};

// Both ends use this configuration. The suite belongs to TLS 1.2, so the protocol is fixed to it,
// and a pre-shared key suite has no certificate to verify. With one cipher offered, the handshake
// cannot settle on another and change the cost.
QSslConfiguration pskConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setCiphers({QSslCipher(QStringLiteral("ECDHE-PSK-CHACHA20-POLY1305"))});
    return configuration;
}

void copyOverPair(qint64 size, bool encrypted)
{
    const QByteArray key = TLMSyncConnectionKey(QByteArray(32, 's'));
    const QByteArray block(1 << 20, 'c');
    Listener listener;
    QTcpSocket *server = nullptr;
    qint64 serverReceived = 0, clientReceived = 0;
    // Queues blocks while fewer than 4 MiB wait in the socket, so the queue stays under 5 MiB
    // instead of taking all 100 MB at once. `left` is the caller's counter; each bytesWritten
    // signal calls again until it reaches 0.
    auto pump = [&block](QTcpSocket *socket, qint64 &left) {
        while (left > 0 && socket->bytesToWrite() < 4 * block.size()) {
            const qint64 n = std::min<qint64>(left, block.size());
            socket->write(block.constData(), n);
            left -= n;
        }
    };
    qint64 serverLeft = size, clientLeft = size;
    listener.accept = [&](qintptr descriptor) {
        server = encrypted ? new QSslSocket(&listener) : new QTcpSocket(&listener);
        server->setSocketDescriptor(descriptor);
        QObject::connect(server, &QTcpSocket::readyRead, [&] {
            serverReceived += server->readAll().size();
            // The answer starts only once the last byte is in, so the two directions follow each
            // other as they do in a sync.
            if (serverReceived == size)
                pump(server, serverLeft);
        });
        QObject::connect(server, &QTcpSocket::bytesWritten, [&] { pump(server, serverLeft); });
        if (encrypted) {
            auto *ssl = static_cast<QSslSocket *>(server);
            ssl->setSslConfiguration(pskConfiguration());
            // Connected before the handshake starts, since the key is asked for during it. The
            // server gives the key whatever identity the client names.
            QObject::connect(ssl, &QSslSocket::preSharedKeyAuthenticationRequired,
                             [&key](QSslPreSharedKeyAuthenticator *a) { a->setPreSharedKey(key); });
            ssl->startServerEncryption();
        }
    };
    // Without a port given, the system picks a free one, which serverPort() reports below.
    listener.listen(QHostAddress::LocalHost);
    std::unique_ptr<QTcpSocket> client(encrypted ? new QSslSocket : new QTcpSocket);
    QObject::connect(client.get(), &QTcpSocket::readyRead,
                     [&] { clientReceived += client->readAll().size(); });
    QObject::connect(client.get(), &QTcpSocket::bytesWritten, [&] { pump(client.get(), clientLeft); });
    if (encrypted) {
        auto *ssl = static_cast<QSslSocket *>(client.get());
        ssl->setSslConfiguration(pskConfiguration());
        QObject::connect(ssl, &QSslSocket::preSharedKeyAuthenticationRequired,
                         [&key](QSslPreSharedKeyAuthenticator *a) {
                             a->setIdentity("floor");
                             a->setPreSharedKey(key);
                         });
        // The encrypted client starts sending when the handshake is done, the plain one as soon as
        // it is connected.
        QObject::connect(ssl, &QSslSocket::encrypted, [&] { pump(client.get(), clientLeft); });
        ssl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.serverPort());
    } else {
        QObject::connect(client.get(), &QTcpSocket::connected, [&] { pump(client.get(), clientLeft); });
        client->connectToHost(QHostAddress::LocalHost, listener.serverPort());
    }
    turnEventsUntil([&] { return clientReceived == size; });
}

// One complete sync, with servers, connection and both transfers made anew, just as copyOverPair()
// opens a new connection each time.
void syncOnce(const QString &folder, const QString &one, const QString &two)
{
    QVFolderServiceDiscovery discovery(QDir(folder).filePath(QStringLiteral("services")));
    QVServiceDiscovery::setShared(&discovery);
    // The peers are built on these endpoints, which are declared first and so outlive them.
    QVServer endpoint1, endpoint2;
    TLMSyncServer peer1(endpoint1), peer2(endpoint2);
    Recorder delegate1, delegate2;
    delegate1.sendPath = one;
    delegate2.sendPath = two;
    for (auto [peer, delegate, id] :
         {std::tuple{&peer1, &delegate1, "ONE"}, std::tuple{&peer2, &delegate2, "TWO"}}) {
        peer->setDelegate(delegate);
        peer->setDocumentID(QString::fromLatin1(id));
        peer->setTemporaryFolder(folder);
    }
    // Peer 2 is started before its port is read and handed to peer 1. The name given with the
    // address is the document ID set on peer 2 above.
    peer2.run();
    peer1.connectToAddresses({loopback(endpoint2.portNumber())}, QStringLiteral("TWO"));
    turnEventsUntil([&] { return delegate1.finished && delegate2.finished; });
    // `discovery` is a local, so the shared pointer must be cleared before it goes.
    QVServiceDiscovery::setShared(nullptr);
}

void benchmarkAgainst(benchmark::State &state, bool encryptedFloor)
{
    QTemporaryDir folder;
    // Megabytes of a million bytes: an argument of 10 gives 10,000,000. The two files are written
    // once and serve every round, since the delegates delete only the received copies.
    const qint64 size = state.range(0) * 1000 * 1000;
    const QString one = folder.filePath(QStringLiteral("one.db")),
                  two = folder.filePath(QStringLiteral("two.db"));
    writeFile(one, size, 'a');
    writeFile(two, size, 'b');
    BenchRatio::compareElapsed(
        state, [] {}, [&] { copyOverPair(size, encryptedFloor); },
        [&] { syncOnce(folder.path(), one, two); });
}

void BM_SyncTransferAgainstEncryptedPair(benchmark::State &state)
{
    benchmarkAgainst(state, true);
}

void BM_SyncTransferAgainstTCPPair(benchmark::State &state)
{
    benchmarkAgainst(state, false);
}

} // namespace

// Three rounds are fixed because each is long: at 100 MB the floor and the sync move 200 MB
// apiece.
BENCHMARK(BM_SyncTransferAgainstEncryptedPair)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SyncTransferAgainstTCPPair)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    // Sockets, timers and event turning need the application object, so it exists before the first
    // benchmark and outlives the last.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
