// The sync's TCP endpoint: listening sockets on every address of both families, the connections
// they accept and the ones it opens, each known by a number; whatever arrives goes to the delegate
// with the peer's numeric address. Sends go out in chunks of 50,000 bytes, each written when the
// last has left, and the delegate may stop a send between chunks. With pre-shared keys set, every
// connection runs TLS 1.2 with an ECDHE-PSK suite and is only reported once its handshake is done.
#pragma once

#include "platform/QVServiceDiscovery.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QVServer;

using QVSocketID = quint64; // 0: no socket

// Result codes of the endpoint's operations.
enum : int {
    k_QVServer_Success = 0,
    k_QVServer_SocketError = -1,
    k_QVServer_TimedOut = -2,
    k_QVServer_NoSocket = -42,
    k_QVServer_StoppedByDelegate = 4242,
};

constexpr qsizetype k_QVServerChunkSize = 50000;

class QVServerDelegate
{
public:
    virtual ~QVServerDelegate() = default;
    virtual void serverDidAcceptConnection(QVServer &, QVSocketID /*listening*/, QVSocketID /*child*/,
                                           const QString & /*address*/)
    {
    }
    virtual void serverDidReceiveData(QVServer &, const QByteArray &, QVSocketID, const QString & /*address*/)
    {
    }
    // After every chunk of a send; NO ends the send with 4242.
    virtual bool serverShouldContinueSendingData(QVServer &, const QByteArray & /*data*/, QVSocketID,
                                                 const QString & /*address*/, qint64 /*sentBytesCount*/)
    {
        return true;
    }
    // A connection ended: closed by the peer, failed, or refused its handshake.
    virtual void serverConnectionDidClose(QVServer &, QVSocketID) {}
    // An incoming encrypted connection failed or did not finish its handshake in time.
    virtual void serverConnectionDidFailHandshake(QVServer &, const QString & /*address*/) {}
};

// The keys of TLS with a pre-shared key. Outgoing connections present `identity` with `key`; an
// incoming one gets the key `keyForIdentity` gives its identity, and none (empty) fails it.
struct QVServerPreSharedKeys
{
    QByteArray identity;
    QByteArray key;
    std::function<QByteArray(const QByteArray &identity)> keyForIdentity;
};

class QVServer
{
public:
    using ResultHandler = std::function<void(int result)>;

    explicit QVServer(int portNumber = 0);
    ~QVServer();
    QVServer(const QVServer &) = delete;
    QVServer &operator=(const QVServer &) = delete;

    static QVServer &sharedServer();

    void setDelegate(QVServerDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] QVServerDelegate *delegate() const { return m_delegate; }
    // Nothing: plain TCP. Applies to connections made from now on.
    void setPreSharedKeys(std::optional<QVServerPreSharedKeys> keys) { m_keys = std::move(keys); }
    // How long a connect (and its handshake) may take; 10 seconds.
    void setConnectTimeout(int milliseconds) { m_connectTimeout = milliseconds; }

    // Listens on `portNumber` (0 on the first run: a port the system chooses, kept for the next).
    // 0, or -1 when no listening socket could be made.
    int run();
    // One more listening socket, on a system-chosen port for 0; 0 when none could be made.
    QVSocketID createSocketWithPort(int port);
    [[nodiscard]] int portNumber() const { return m_portNumber; }
    [[nodiscard]] QVSocketID socket() const { return m_socket; }
    [[nodiscard]] QList<QVSocketID> sockets() const;
    [[nodiscard]] bool isListening(QVSocketID socket) const;
    [[nodiscard]] int localPort(QVSocketID socket) const;
    [[nodiscard]] QString peerAddress(QVSocketID socket) const;
    // The negotiated suite's name; empty for a plain connection.
    [[nodiscard]] QString cipherName(QVSocketID socket) const;
    // The identity an incoming encrypted connection presented with its key.
    [[nodiscard]] QByteArray keyIdentity(QVSocketID socket) const;

    // Connects to a numeric IPv4 or IPv6 text within the connect time-out; `done` gets 0 (the new
    // connection is then the last of `sockets()`), -1, -2 or -42, from the event loop.
    void connectToAddress(const QString &address, int port, ResultHandler done);
    // Sends `data` after any send already under way on the socket; `done` gets 0, -1, -2 or 4242.
    // An empty data asks nobody and gives 0. A send under way when the endpoint closes the
    // connection itself (disconnectSocket, stop) ends without a call of `done`.
    void sendData(const QByteArray &data, QVSocketID socket, const QString &address, ResultHandler done,
                  int timeoutSeconds = 60);
    void disconnectSocket(QVSocketID socket);

    void publishWithType(const QString &type, const QString &name,
                         const QMap<QString, QByteArray> &txtRecord);
    // Withdraws the published service; the listening sockets stay.
    void stopListeningForConnections();
    // Closes every connection and listening socket and withdraws the service.
    void stop();

private:
    struct Send
    {
        QByteArray data;
        QString address;
        ResultHandler done;
        int timeoutSeconds = 60;
        qsizetype sent = 0;
        qsizetype chunkEnd = 0;
        qint64 written = 0;
    };
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        QTimer *timer = nullptr; // handshake, connect or send time-out
        QString address;
        QByteArray identity;
        bool ready = false;
        QVSocketID listening = 0;
        std::vector<Send> sends;
    };

    QVSocketID addConnection(QTcpSocket *socket, QVSocketID listening);
    void acceptConnection(QVSocketID listening, qintptr descriptor);
    void connectionReady(QVSocketID id);
    void readConnection(QVSocketID id);
    void writeNextChunk(QVSocketID id);
    void bytesWritten(QVSocketID id, qint64 bytes);
    void finishSend(QVSocketID id, int result);
    // `peerEnded`: the peer or the network ended it, and the delegate and pending sends are told.
    void closeConnection(QVSocketID id, bool peerEnded);
    void post(std::function<void()> call);
    void configureEncryption(QTcpSocket *socket, QVSocketID id, bool server);

    QVServerDelegate *m_delegate = nullptr;
    std::optional<QVServerPreSharedKeys> m_keys;
    int m_connectTimeout = 10000;
    int m_portNumber = 0;
    QVSocketID m_socket = 0;
    QVSocketID m_nextID = 1;
    std::vector<QVSocketID> m_order; // oldest first
    std::map<QVSocketID, QTcpServer *> m_listeners;
    std::map<QVSocketID, Connection> m_connections;
    QVServiceDiscovery::Handle m_publication = 0;
    // Calls posted to the event loop; they go with the endpoint.
    std::unique_ptr<QObject> m_context;
};
