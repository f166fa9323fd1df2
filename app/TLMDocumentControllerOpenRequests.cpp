#include "app/TLMDocumentControllerOpenRequests.h"

#include "app/TLMDocumentController.h"
#include "foundation/diagnostics/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr int connectMilliseconds = 1000;

} // namespace

TLMDocumentControllerOpenRequests::TLMDocumentControllerOpenRequests(QObject *parent) : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            socket->setReadBufferSize(maximumRequestBytes + 1);
            connect(socket, &QLocalSocket::readyRead, this, [socket] {
                if (socket->bytesAvailable() > maximumRequestBytes)
                    socket->abort();
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readRequest(socket); });
        }
    });
}

QString TLMDocumentControllerOpenRequests::serverName()
{
    // The user's runtime folder is private to the user; without one, a name that carries the user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QStringLiteral("tallomir-open-requests-%1").arg(::getuid())
                             : QDir(runtime).filePath(QStringLiteral("tallomir-open-requests"));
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

bool TLMDocumentControllerOpenRequests::sendToRunningInstance(const QStringList &paths, const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectMilliseconds))
        return false;
    socket.write(paths.join(QLatin1Char('\n')).toUtf8());
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(connectMilliseconds);
}

bool TLMDocumentControllerOpenRequests::listen(std::function<void(const QString &path)> open,
                                               const QString &name)
{
    m_open = std::move(open);
    // A name that answers belongs to a running instance; one left behind by an instance that
    // ended without closing it is taken over.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(connectMilliseconds))
        return false;
    QLocalServer::removeServer(name);
    if (m_server.listen(name))
        return true;
    QVLog(QStringLiteral("Unable to listen for open requests: %@"), m_server.errorString());
    return false;
}

void TLMDocumentControllerOpenRequests::readRequest(QLocalSocket *socket)
{
    socket->deleteLater();
    const QByteArray request = socket->readAll();
    if (request.size() > maximumRequestBytes)
        return;
    for (const QString &path : QString::fromUtf8(request).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (isAcceptablePath(path))
            m_open(QDir::cleanPath(path));
        else
            QVLog(QStringLiteral("Ignored a request to open %@."), path.left(1024));
    }
}
