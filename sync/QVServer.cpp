/*
 * Runs TCP listeners and connections, encrypted with a pre-shared key when m_keys is set, and
 * names each by an id from one counter. Incoming and outgoing connections both go through
 * addConnection and count as usable once connectionReady has run; until then they are in
 * m_connections but not in m_order. Sends queue on their connection and go out chunk by chunk,
 * driven by the socket's bytesWritten signal. Handlers and the delegate may close connections
 * while they run, so the code looks an id up again after calling them. Everything depends on a
 * running Qt event loop.
 */
#include "sync/QVServer.h"

#include "foundation/diagnostics/QVLog.h"

#include <QHostAddress>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace {

// A socket that has not read what arrived holds at most this much for it.
constexpr qint64 readBufferSize = 1024 * 1024;

// Hands accepted descriptors to the endpoint before Qt makes sockets of them, so that an
// encrypted connection can start its handshake on the descriptor itself.
class QVListener : public QTcpServer
{
public:
    explicit QVListener(std::function<void(qintptr)> accept) : m_accept(std::move(accept)) {}

protected:
    // The descriptor never becomes one of QTcpServer's pending connections; whoever receives it
    // has to adopt or close it.
    void incomingConnection(qintptr descriptor) override { m_accept(descriptor); }

private:
    std::function<void(qintptr)> m_accept;
};

// Suites with an ephemeral key exchange only, so that a recorded session cannot be read later
// even by someone who learns the key.
QList<QSslCipher> pskCiphers()
{
    QList<QSslCipher> ciphers;
    for (const char *name :
         {"ECDHE-PSK-CHACHA20-POLY1305", "ECDHE-PSK-AES256-CBC-SHA384", "ECDHE-PSK-AES128-CBC-SHA256"}) {
        // A name the TLS library in use does not support gives a null cipher, which is left out;
        // the order of the rest is the order of preference.
        const QSslCipher cipher(QString::fromLatin1(name));
        if (!cipher.isNull())
            ciphers.append(cipher);
    }
    return ciphers;
}

QString numericText(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

} // namespace

QVServer::QVServer(int portNumber) : m_portNumber(portNumber), m_context(std::make_unique<QObject>()) {}

// Runs the call from the event loop, so that a result handler is not entered before the method it
// was given to has returned. With m_context as receiver, calls still waiting are dropped once that
// object is destroyed.
void QVServer::post(std::function<void()> call)
{
    QTimer::singleShot(0, m_context.get(), std::move(call));
}

QVServer::~QVServer()
{
    // Cleared first, so that nothing stop() sets off can reach a delegate during destruction.
    m_delegate = nullptr;
    stop();
}

QVServer &QVServer::sharedServer()
{
    static QVServer server;
    return server;
}

// Listeners appear from their creation, connections from the moment they are ready, in that order
// of time; a connection still in its handshake is not listed.
QList<QVSocketID> QVServer::sockets() const
{
    return QList<QVSocketID>(m_order.begin(), m_order.end());
}

bool QVServer::isListening(QVSocketID socket) const
{
    return m_listeners.count(socket) != 0;
}

// Listeners and connections draw their ids from the same counter, so an id is found in one map at
// most; 0 for an unknown id.
int QVServer::localPort(QVSocketID socket) const
{
    if (const auto it = m_listeners.find(socket); it != m_listeners.end())
        return it->second->serverPort();
    if (const auto it = m_connections.find(socket); it != m_connections.end())
        return it->second.socket->localPort();
    return 0;
}

QString QVServer::peerAddress(QVSocketID socket) const
{
    const auto it = m_connections.find(socket);
    return it == m_connections.end() ? QString() : it->second.address;
}

QString QVServer::cipherName(QVSocketID socket) const
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return QString();
    // The cast gives null for a plain socket, so an unencrypted connection has an empty cipher
    // name.
    const auto *ssl = qobject_cast<QSslSocket *>(it->second.socket);
    return ssl ? ssl->sessionCipher().name() : QString();
}

int QVServer::run()
{
    const QVSocketID listening = createSocketWithPort(m_portNumber);
    if (!listening)
        return k_QVServer_SocketError;
    m_socket = listening;
    // With port 0 the system picks a free one; the port really bound is kept here, because
    // publishWithType announces m_portNumber.
    m_portNumber = m_listeners.at(listening)->serverPort();
    return k_QVServer_Success;
}

// Returns 0 when the port cannot be listened on. The id is taken before listening, because the
// listener's callback carries it to acceptConnection.
QVSocketID QVServer::createSocketWithPort(int port)
{
    const QVSocketID id = m_nextID++;
    auto *listener = new QVListener([this, id](qintptr descriptor) { acceptConnection(id, descriptor); });
    // Both families on one socket; Qt sets SO_REUSEADDR only, never SO_REUSEPORT.
    if (!listener->listen(QHostAddress::Any, quint16(port))) {
        QVLog(QStringLiteral("%s:  %@"), __func__, listener->errorString());
        delete listener;
        return 0;
    }
    m_listeners.emplace(id, listener);
    m_order.push_back(id);
    return id;
}

// Filled in during the handshake of an accepted connection; empty before that, for plain
// connections and for the ones made from here.
QByteArray QVServer::keyIdentity(QVSocketID socket) const
{
    const auto it = m_connections.find(socket);
    return it == m_connections.end() ? QByteArray() : it->second.identity;
}

// Must run before the handshake starts and only with m_keys set, on a socket created as a
// QSslSocket. As server it looks up the key for the identity the client sends; as client it offers
// its own identity and key.
void QVServer::configureEncryption(QTcpSocket *socket, QVSocketID id, bool server)
{
    auto *ssl = static_cast<QSslSocket *>(socket);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The suites of pskCiphers() belong to TLS 1.2; TLS 1.3 has a separate set of suites.
    configuration.setProtocol(QSsl::TlsV1_2);
    // The pre-shared key suites exchange no certificate, so there is none to verify; the shared
    // key itself proves the peer.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setCiphers(pskCiphers());
    ssl->setSslConfiguration(configuration);
    // Copied into the handler, so that a handshake under way keeps the keys it began with even if
    // m_keys changes.
    const QVServerPreSharedKeys keys = *m_keys;
    QObject::connect(ssl, &QSslSocket::preSharedKeyAuthenticationRequired, ssl,
                     [this, id, keys, server](QSslPreSharedKeyAuthenticator *authenticator) {
                         if (server) {
                             if (const auto it = m_connections.find(id); it != m_connections.end())
                                 it->second.identity = authenticator->identity();
                             const QByteArray key = keys.keyForIdentity
                                                        ? keys.keyForIdentity(authenticator->identity())
                                                        : QByteArray();
                             // No key fails the handshake: an empty key would be one anybody knows.
                             authenticator->setPreSharedKey(key);
                         } else {
                             authenticator->setIdentity(keys.identity);
                             authenticator->setPreSharedKey(keys.key);
                         }
                     });
}

// Registers a socket that is not ready yet and wires the signals common to both directions. The
// slots capture the id, not the entry, which may be gone when a signal arrives. A `listening` of 0
// marks a connection made from here.
QVSocketID QVServer::addConnection(QTcpSocket *socket, QVSocketID listening)
{
    const QVSocketID id = m_nextID++;
    socket->setReadBufferSize(readBufferSize);
    // One timer per connection, first for the connection's setup and later for each chunk sent; as
    // a child of the socket it is deleted with it.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    m_connections.emplace(id, Connection{socket, timer, QString(), QByteArray(), false, listening, {}});
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, id] { readConnection(id); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                     [this, id](qint64 bytes) { bytesWritten(id, bytes); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, id] { closeConnection(id, true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [this, id](QAbstractSocket::SocketError) {
                         const auto it = m_connections.find(id);
                         // Errors before the connection is ready belong to the handlers that
                         // acceptConnection and connectToAddress add.
                         if (it != m_connections.end() && it->second.ready)
                             closeConnection(id, true);
                     });
    return id;
}

void QVServer::acceptConnection(QVSocketID listening, qintptr descriptor)
{
    QTcpSocket *socket = m_keys ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QVSocketID id = addConnection(socket, listening);
    Connection &connection = m_connections.at(id);
    connection.address = numericText(socket->peerAddress());
    // Without encryption there is nothing to wait for, so the connection is ready at once.
    if (!m_keys) {
        connectionReady(id);
        return;
    }
    auto *ssl = static_cast<QSslSocket *>(socket);
    configureEncryption(ssl, id, true);
    QObject::connect(ssl, &QSslSocket::encrypted, ssl, [this, id] { connectionReady(id); });
    QObject::connect(ssl, &QAbstractSocket::errorOccurred, ssl, [this, id](QAbstractSocket::SocketError) {
        const auto it = m_connections.find(id);
        if (it != m_connections.end() && !it->second.ready) {
            // Copied, because closeConnection erases the entry that holds it and the delegate
            // still needs it.
            const QString address = it->second.address;
            QVLog(QStringLiteral("Refused a connection from %@:  %@"), address,
                  it->second.socket->errorString());
            closeConnection(id, false);
            if (m_delegate)
                m_delegate->serverConnectionDidFailHandshake(*this, address);
        }
    });
    QObject::connect(connection.timer, &QTimer::timeout, ssl, [this, id] {
        const QString address = m_connections.at(id).address;
        QVLog(QStringLiteral("A connection from %@ did not finish its handshake in time"), address);
        closeConnection(id, false);
        if (m_delegate)
            m_delegate->serverConnectionDidFailHandshake(*this, address);
    });
    // A peer that connects and then stays silent is dropped when this runs out.
    connection.timer->start(m_connectTimeout);
    ssl->startServerEncryption();
}

// Ends the setup phase, for accepted and outgoing connections alike. The setup timeout must be
// disconnected here, since the same timer will serve the sends.
void QVServer::connectionReady(QVSocketID id)
{
    Connection &connection = m_connections.at(id);
    connection.timer->stop();
    connection.timer->disconnect();
    connection.ready = true;
    m_order.push_back(id);
    // Only accepted connections are announced; the caller of connectToAddress learns of its own
    // through the result handler.
    if (connection.listening) {
        QVLog(QStringLiteral("Accepted connection from %@"), connection.address);
        if (m_delegate)
            m_delegate->serverDidAcceptConnection(*this, connection.listening, id, connection.address);
    }
    // readConnection ignores data until the connection is ready, so bytes that came earlier are
    // fetched now. The delegate may have closed the connection just above, hence the new lookup.
    if (m_connections.count(id) && connection.socket->bytesAvailable() > 0)
        readConnection(id);
}

void QVServer::readConnection(QVSocketID id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end() || !it->second.ready)
        return;
    // Data is taken from the socket even without a delegate, and is then dropped.
    const QByteArray data = it->second.socket->readAll();
    const QString address = it->second.address;
    if (!data.isEmpty() && m_delegate)
        m_delegate->serverDidReceiveData(*this, data, id, address);
}

// Takes a numeric address only: QHostAddress does not resolve host names, so one ends in
// k_QVServer_SocketError, as does a port outside 1 to 65535.
void QVServer::connectToAddress(const QString &address, int port, ResultHandler done)
{
    QVLog(QStringLiteral("%s:  %@:%d"), __func__, address, port);
    const QHostAddress host(address);
    if (host.isNull() || port < 1 || port > 65535) {
        post([done] { done(k_QVServer_SocketError); });
        return;
    }
    QTcpSocket *socket = m_keys ? new QSslSocket : new QTcpSocket;
    const QVSocketID id = addConnection(socket, 0);
    Connection &connection = m_connections.at(id);
    connection.address = numericText(host);
    // Shared by the success, error and timeout slots; whichever comes first takes the handler out
    // and leaves null, so the result is reported once.
    auto finish = std::make_shared<ResultHandler>(std::move(done));
    auto fail = [this, id, finish](int result) {
        const auto it = m_connections.find(id);
        if (it == m_connections.end() || it->second.ready || !*finish)
            return;
        const ResultHandler handler = std::exchange(*finish, nullptr);
        // Closed before the handler runs, so that the handler finds the failed connection already
        // gone.
        closeConnection(id, false);
        handler(result);
    };
    auto succeed = [this, id, finish] {
        if (!*finish)
            return;
        const ResultHandler handler = std::exchange(*finish, nullptr);
        // Made ready before the handler runs, so that the handler can call sendData on it.
        connectionReady(id);
        handler(k_QVServer_Success);
    };
    QObject::connect(connection.timer, &QTimer::timeout, socket, [fail] { fail(k_QVServer_TimedOut); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [fail](QAbstractSocket::SocketError) { fail(k_QVServer_SocketError); });
    connection.timer->start(m_connectTimeout);
    if (m_keys) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        configureEncryption(ssl, id, false);
        QObject::connect(ssl, &QSslSocket::encrypted, ssl, succeed);
        ssl->connectToHostEncrypted(connection.address, quint16(port));
    } else {
        QObject::connect(socket, &QTcpSocket::connected, socket, succeed);
        socket->connectToHost(host, quint16(port));
    }
}

// The address does not choose the peer, which the socket id fixes; it is only handed back to the
// delegate. The timeout applies to each chunk, not to the whole send.
void QVServer::sendData(const QByteArray &data, QVSocketID socket, const QString &address, ResultHandler done,
                        int timeoutSeconds)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || !it->second.ready) {
        post([done] { done(k_QVServer_SocketError); });
        return;
    }
    // Nothing would be written, so no bytesWritten signal would ever finish such a send.
    if (data.isEmpty()) {
        post([done] { done(k_QVServer_Success); });
        return;
    }
    Connection &connection = it->second;
    connection.sends.push_back(Send{data, address, std::move(done), timeoutSeconds});
    // A size of 1 means that no send was under way; otherwise finishSend starts this one when its
    // turn comes.
    if (connection.sends.size() == 1)
        writeNextChunk(socket);
}

void QVServer::writeNextChunk(QVSocketID id)
{
    Connection &connection = m_connections.at(id);
    Send &send = connection.sends.front();
    // With a chunk size of 1000 and 2500 bytes of data, chunkEnd is 1000, then 2000, then 2500.
    send.chunkEnd = std::min(send.sent + k_QVServerChunkSize, send.data.size());
    connection.timer->disconnect();
    QObject::connect(connection.timer, &QTimer::timeout, connection.socket,
                     [this, id] { finishSend(id, k_QVServer_TimedOut); });
    connection.timer->start(send.timeoutSeconds * 1000);
    // The failure is reported from the event loop, because finishSend may itself have called this
    // method; the socket as receiver drops the report if it is deleted first.
    if (connection.socket->write(send.data.constData() + send.sent, send.chunkEnd - send.sent) < 0)
        QTimer::singleShot(0, connection.socket, [this, id] { finishSend(id, k_QVServer_SocketError); });
}

// Adds up what the socket reports until the chunk is complete, as one chunk may be written in
// several parts: 600 and then 400 bytes complete a chunk of 1000. Only then is the delegate asked
// whether to go on.
void QVServer::bytesWritten(QVSocketID id, qint64 bytes)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end() || it->second.sends.empty())
        return;
    Send &send = it->second.sends.front();
    send.written += bytes;
    if (send.written < send.chunkEnd)
        return;
    send.sent = send.chunkEnd;
    // Stopped before the delegate is asked, so that the time it takes does not count as a timeout.
    it->second.timer->stop();
    // Copies, since the delegate may close the connection and so destroy the send that `send`
    // refers to.
    const QByteArray data = send.data;
    const QString address = send.address;
    const qsizetype sent = send.sent;
    const bool goOn =
        !m_delegate || m_delegate->serverShouldContinueSendingData(*this, data, id, address, sent);
    // The delegate may have closed the connection or stopped the endpoint meanwhile.
    it = m_connections.find(id);
    if (it == m_connections.end() || it->second.sends.empty())
        return;
    if (!goOn)
        finishSend(id, k_QVServer_StoppedByDelegate);
    else if (sent == data.size())
        finishSend(id, k_QVServer_Success);
    else
        writeNextChunk(id);
}

void QVServer::finishSend(QVSocketID id, int result)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end() || it->second.sends.empty())
        return;
    Connection &connection = it->second;
    connection.timer->stop();
    // Moved out before the erase destroys the send. The handler runs last, because it may close
    // this connection or queue another send.
    const ResultHandler done = std::move(connection.sends.front().done);
    connection.sends.erase(connection.sends.begin());
    if (!connection.sends.empty())
        writeNextChunk(id);
    if (done)
        done(result);
}

// Takes the id of a listener or of a connection; an unknown id does nothing. Closing a listener
// leaves the connections it accepted open.
void QVServer::disconnectSocket(QVSocketID socket)
{
    if (const auto it = m_listeners.find(socket); it != m_listeners.end()) {
        it->second->close();
        // Deleted later, because the delegate may ask for this while the listener is still handing
        // over a new connection.
        it->second->deleteLater();
        m_listeners.erase(it);
        std::erase(m_order, socket);
        if (m_socket == socket)
            m_socket = 0;
        return;
    }
    closeConnection(socket, false);
}

// `peerEnded` is true when the socket reported a disconnect or an error, and false when this side
// closes; the delegate hears only of the first kind.
void QVServer::closeConnection(QVSocketID id, bool peerEnded)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    // Moved out and erased first, so that a nested call for the same id finds nothing and returns.
    Connection connection = std::move(it->second);
    m_connections.erase(it);
    std::erase(m_order, id);
    // Without its connections, the socket's own disconnect and error signals cannot lead back
    // here.
    connection.socket->disconnect();
    connection.timer->disconnect();
    // What has been written reaches the peer before the close; a half-done connection just ends.
    if (connection.ready && connection.socket->bytesToWrite() == 0)
        connection.socket->disconnectFromHost();
    else
        connection.socket->abort();
    // Deleted later, since this often runs inside one of the socket's own signals.
    connection.socket->deleteLater();
    // Sends under way end as failed, so their callers do not wait for them.
    if (peerEnded)
        for (Send &send : connection.sends)
            if (send.done)
                post([done = std::move(send.done)] { done(k_QVServer_SocketError); });
    // A connection that never became ready was not announced, so its end is not reported here
    // either.
    if (peerEnded && connection.ready && m_delegate)
        m_delegate->serverConnectionDidClose(*this, id);
}

// Announces m_portNumber, so run() has to come first when the system picks the port. An earlier
// publication is withdrawn, which leaves one at most.
void QVServer::publishWithType(const QString &type, const QString &name,
                               const QMap<QString, QByteArray> &txtRecord)
{
    stopListeningForConnections();
    m_publication = QVServiceDiscovery::shared().publish({name, type, m_portNumber, txtRecord});
    if (!m_publication)
        QVLog(QStringLiteral("An error occurred with service %@.%@.local."), name, type);
}

// Withdraws the published service only: the listeners stay open and go on accepting. The exchange
// sets the id to 0, so a second call does nothing.
void QVServer::stopListeningForConnections()
{
    if (m_publication)
        QVServiceDiscovery::shared().withdraw(std::exchange(m_publication, 0));
}

void QVServer::stop()
{
    // Each pass removes one entry, so the loop ends. Connections still in their handshake are
    // missing from m_order and are taken from m_connections once m_order is empty.
    while (!m_order.empty() || !m_connections.empty()) {
        const QVSocketID id = !m_order.empty() ? m_order.front() : m_connections.begin()->first;
        if (m_listeners.count(id))
            disconnectSocket(id);
        else
            closeConnection(id, false);
    }
    m_socket = 0;
    stopListeningForConnections();
}
