// The system's requests to open a document in a program that is already running: a second start
// of the program hands the paths it was given to the first, over a local socket that only this
// user can reach, and ends. What arrives there is outside input: the first instance takes only the
// path of an existing folder ending in ".tlaccounts" and ignores everything else.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TLMDocumentControllerOpenRequests : public QObject
{
    Q_OBJECT
public:
    // Longest request read from one connection, in bytes; a longer one is dropped whole.
    static constexpr qint64 maximumRequestBytes = 64 * 1024;

    explicit TLMDocumentControllerOpenRequests(QObject *parent = nullptr);

    // The socket's name, one per user.
    static QString serverName();
    // Whether a received path names a document this program opens: absolute, an existing folder,
    // its name ending in ".tlaccounts".
    static bool isAcceptablePath(const QString &path);
    // Hands the paths to a running instance; true when one took them.
    static bool sendToRunningInstance(const QStringList &paths, const QString &name = serverName());

    // Listens; every acceptable path received goes to `open`. False when the name is held by a
    // running instance or cannot be had.
    [[nodiscard]] bool listen(std::function<void(const QString &path)> open,
                              const QString &name = serverName());

private:
    void readRequest(class QLocalSocket *socket);

    QLocalServer m_server;
    std::function<void(const QString &)> m_open;
};
