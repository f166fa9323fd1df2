// The system's requests to open a document in a program that is already running: a second start
// of the program hands the paths it was given to the first, over a local socket in a folder that
// only this user can reach (TLMPrivateSocketFolder), and ends. Each end takes the other only when
// it runs as the same user. What arrives is outside input: the first instance takes only the path
// of an existing folder ending in ".tlaccounts", ignores everything else, and drops a connection
// that does not finish its request in time.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>
#include <unistd.h>

class QLocalSocket;

class TLMDocumentControllerOpenRequests : public QObject
{
    Q_OBJECT
public:
    // Longest request read from one connection, in bytes; a longer one is dropped whole.
    static constexpr qint64 maximumRequestBytes = 64 * 1024;
    // How long a connection has to send its whole request and close; a later start sends at once.
    static constexpr int requestTimeoutMilliseconds = 3000;

    explicit TLMDocumentControllerOpenRequests(QObject *parent = nullptr);

    // The socket's path, one per user, in the user's private folder for sockets; empty when there
    // is none, and then no start hands over to another.
    static QString serverName();
    // Whether a received path names a document this program opens: absolute, an existing folder,
    // its name ending in ".tlaccounts".
    static bool isAcceptablePath(const QString &path);
    // Hands the paths to a running instance that runs as `user`; true when one took them.
    static bool sendToRunningInstance(const QStringList &paths, const QString &name = serverName(),
                                      uid_t user = ::geteuid());

    // Listens; every acceptable path received goes to `open`. False when the name is held by a
    // running instance or cannot be had.
    [[nodiscard]] bool listen(std::function<void(const QString &path)> open,
                              const QString &name = serverName());

    // The user whose requests are taken: this process's unless a test sets another.
    void setExpectedUser(uid_t user) { m_expectedUser = user; }
    void setRequestTimeout(int milliseconds) { m_requestTimeoutMilliseconds = milliseconds; }

private:
    void acceptConnection(QLocalSocket *socket);
    void readRequest(QLocalSocket *socket);
    void drop(QLocalSocket *socket);

    QLocalServer m_server;
    std::function<void(const QString &)> m_open;
    uid_t m_expectedUser = ::geteuid();
    int m_requestTimeoutMilliseconds = requestTimeoutMilliseconds;
};
