#include "app/TLMDocumentControllerOpenRequests.h"

#include "app/TLMDocumentController.h"
#include "app/TLMPrivateSocketFolder.h"
#include "foundation/diagnostics/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <optional>
#include <sys/socket.h>

namespace {

constexpr int connectMilliseconds = 1000;
// Longest part of a refused path that is logged, in characters.
constexpr qsizetype loggedPathLength = 1024;

// The user the process at the other end of a connected local socket runs as, as the kernel saw it
// when the connection was made.
std::optional<uid_t> peerUser(const QLocalSocket &socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

QString userText(std::optional<uid_t> user)
{
    return user ? QString::number(*user) : QStringLiteral("(unknown)");
}

// Received text as it may go into the log: control and format characters (line breaks, escape
// sequences, direction overrides) and the backslash are written out, so that a path can neither
// forge log lines nor act on the terminal of whoever reads them.
QString loggable(const QString &text)
{
    QString written;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            written += c == U'\t'   ? QStringLiteral("\\t")
                       : c == U'\r' ? QStringLiteral("\\r")
                       : c == U'\n' ? QStringLiteral("\\n")
                                    : QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
            break;
        default:
            if (c == U'\\')
                written += QStringLiteral("\\\\");
            else
                written += QString::fromUcs4(&c, 1);
        }
    }
    return written;
}

} // namespace

TLMDocumentControllerOpenRequests::TLMDocumentControllerOpenRequests(QObject *parent) : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            acceptConnection(socket);
    });
}

QString TLMDocumentControllerOpenRequests::serverName()
{
    const QString folder = TLMPrivateSocketFolder::path(::geteuid());
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("tallomir-open-requests"));
}

bool TLMDocumentControllerOpenRequests::isAcceptablePath(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    return info.isDir() &&
           info.fileName().endsWith(QLatin1Char('.') + TLMDocumentController::accountsDocumentExtension,
                                    Qt::CaseInsensitive);
}

bool TLMDocumentControllerOpenRequests::sendToRunningInstance(const QStringList &paths, const QString &name,
                                                              uid_t user)
{
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectMilliseconds))
        return false;
    // The paths name the user's documents: they go only to a program of the same user.
    const std::optional<uid_t> listener = peerUser(socket);
    if (listener != user) {
        QVLog(QStringLiteral("The socket %@ is held by user %@, not by this program's user; the "
                             "documents open in this run."),
              name, userText(listener));
        socket.abort();
        return false;
    }
    socket.write(paths.join(QLatin1Char('\n')).toUtf8());
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(connectMilliseconds);
}

bool TLMDocumentControllerOpenRequests::listen(std::function<void(const QString &path)> open,
                                               const QString &name)
{
    if (name.isEmpty())
        return false;
    m_open = std::move(open);
    // A name that answers belongs to a running instance; one left behind by an instance that
    // ended without closing it is taken over.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(connectMilliseconds)) {
        const std::optional<uid_t> holder = peerUser(probe);
        if (holder != m_expectedUser)
            QVLog(QStringLiteral("The socket %@ is held by user %@, not by this program's user."), name,
                  userText(holder));
        return false;
    }
    QLocalServer::removeServer(name);
    if (m_server.listen(name))
        return true;
    QVLog(QStringLiteral("Unable to listen for open requests: %@"), m_server.errorString());
    return false;
}

void TLMDocumentControllerOpenRequests::acceptConnection(QLocalSocket *socket)
{
    socket->setParent(this);
    const std::optional<uid_t> sender = peerUser(*socket);
    if (sender != m_expectedUser) {
        QVLog(QStringLiteral("Dropped a request to open documents from user %@, not this program's user."),
              userText(sender));
        drop(socket);
        return;
    }
    socket->setReadBufferSize(maximumRequestBytes + 1);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->bytesAvailable() > maximumRequestBytes)
            drop(socket);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readRequest(socket); });
    // A start that hands over sends at once; a connection still open after the timeout only holds
    // the socket.
    QTimer::singleShot(m_requestTimeoutMilliseconds, socket, [this, socket] { drop(socket); });
}

void TLMDocumentControllerOpenRequests::readRequest(QLocalSocket *socket)
{
    const QByteArray request = socket->readAll();
    drop(socket);
    if (request.size() > maximumRequestBytes)
        return;
    for (const QString &path : QString::fromUtf8(request).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (isAcceptablePath(path))
            m_open(QDir::cleanPath(path));
        else
            QVLog(QStringLiteral("Ignored a request to open %@."), loggable(path.left(loggedPathLength)));
    }
}

void TLMDocumentControllerOpenRequests::drop(QLocalSocket *socket)
{
    // Nothing more of this connection is read, its timeout included.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
