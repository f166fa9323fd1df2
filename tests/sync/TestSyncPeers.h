// Two sync servers in one process over loopback, each with its own endpoint and a delegate that
// records what it is told, sharing a discovery folder and a clock the test moves.
#pragma once

#include "platform/QVFolderServiceDiscovery.h"
#include "sync/TLMSyncServer.h"

#include "TestSyncEvents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>

// Builds two sync servers that talk over loopback and records what they tell their delegates.
// SyncPeers owns the folder, the shared discovery, the clock, the endpoints, the servers and the
// delegates; connect() starts both servers and sends peer 1 to peer 2's port. The recording
// delegates answer the servers' questions from fields a test may set beforehand, and log callbacks
// as strings that the test compares. The helpers above them make socket addresses and files with
// predictable contents.
inline QByteArray loopbackAddressData(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address are stored in network byte order: port 8080, 0x1F90, becomes the bytes 1F
    // 90.
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

// A missing or unreadable file gives empty bytes, just like an empty one. Tests use this to poll
// for a file that does not exist yet.
inline QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces existing contents. A file that cannot be opened is passed over without a word, so a
// wrong path shows only in later comparisons.
inline void writeWholeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

// A database-like file: the SQLite header and then bytes of a pattern.
inline QByteArray databaseBytes(qsizetype size, char seed)
{
    // The text has 15 characters; the zero byte appended next completes the 16-byte header.
    QByteArray bytes = QByteArrayLiteral("SQLite format 3");
    bytes.append('\0');
    // Each byte depends on its position: with seed 'b' (98) the one at index 16 is 98 + 16 * 13 =
    // 306, kept as 50. The pattern repeats every 256 bytes, so data shifted by another distance no
    // longer matches.
    while (bytes.size() < size)
        bytes.append(char(seed + bytes.size() * 13));
    // Matters for sizes below 16, where the header alone is already too long.
    return bytes.left(size);
}

struct RecordingSyncDelegate : TLMSyncServerDelegate
{
    void log(const QString &event) { events.append(event); }
    void syncServerIsConnecting(TLMSyncServer &) override { log(QStringLiteral("isConnecting")); }
    void syncServerDidConnect(TLMSyncServer &) override { log(QStringLiteral("didConnect")); }
    void syncServerDidFailToConnect(TLMSyncServer &) override { log(QStringLiteral("didFailToConnect")); }
    void syncServerDidReceiveConnection(TLMSyncServer &) override
    {
        log(QStringLiteral("didReceiveConnection"));
    }
    void syncServerDidStartSyncing(TLMSyncServer &) override { log(QStringLiteral("didStartSyncing")); }
    void syncServerPeer1DidStartSyncing(TLMSyncServer &) override
    {
        log(QStringLiteral("peer1DidStartSyncing"));
    }
    void syncServerPeer2DidStartSyncing(TLMSyncServer &) override
    {
        log(QStringLiteral("peer2DidStartSyncing"));
    }
    void syncServerEnteredState(TLMSyncServer &, qint32 state) override
    {
        log(QStringLiteral("entered %1").arg(state));
    }
    bool syncServerShouldContinueInState(TLMSyncServer &, qint32, float progress) override
    {
        // A progress of zero is left out, so the list holds only steps at which data had moved.
        if (progress > 0)
            progresses.push_back(progress);
        return keepWaiting;
    }
    void syncServerDidFailToSendMessage(TLMSyncServer &, qint32 type) override
    {
        log(QStringLiteral("didFailToSend %1").arg(type));
    }
    void syncServerDidReceiveUnexpectedMessage(TLMSyncServer &, qint32 type) override
    {
        log(QStringLiteral("unexpected %1").arg(type));
    }
    bool syncServerDidReceiveActualDataDatabase(TLMSyncServer &server, const QString &path) override
    {
        log(QStringLiteral("didReceiveActualData"));
        receivedPath = path;
        // Asked for during the callback, so the values are those the server gives at the moment
        // the file arrives.
        receivedSize = server.receivedFileSize();
        peerDocumentID = server.peerDocumentID();
        // Sending waits for the next turn of the event loop, so the server is not called again
        // from inside its own callback. An empty path sends nothing and leaves the sync waiting
        // for the final data. The server and this delegate must both live until the timer fires.
        if (!finalDataPath.isEmpty())
            QTimer::singleShot(0, [&server, this] { server.sendFinalData(finalDataPath); });
        return true;
    }
    bool syncServerDidReceiveFinalDataDatabase(TLMSyncServer &server, const QString &path) override
    {
        log(QStringLiteral("didReceiveFinalData"));
        receivedPath = path;
        receivedSize = server.receivedFileSize();
        peerDocumentID = server.peerDocumentID();
        // False stands for final data that could not be used, and peer 2 then does not report
        // success.
        return acceptFinalData;
    }
    void syncServerDidTimeOut(TLMSyncServer &, qint32 state) override
    {
        log(QStringLiteral("didTimeOut %1").arg(state));
    }
    void syncServerPeerDidCancel(TLMSyncServer &) override { log(QStringLiteral("peerDidCancel")); }
    void syncServerPeerDidErr(TLMSyncServer &) override { log(QStringLiteral("peerDidErr")); }
    void syncServerDidFinishSyncing(TLMSyncServer &) override { log(QStringLiteral("didFinish")); }
    void syncServerDidChangePasscode(TLMSyncServer &, const QString &newPasscode) override
    {
        // Keeps the latest passcode only and adds nothing to `events`, so the expected lists need
        // not mention it.
        passcode = newPasscode;
        ++passcodesDrawn;
    }
    void syncServerDidReceivePairSecret(TLMSyncServer &, const QString &otherDocumentID,
                                        const QByteArray &secret) override
    {
        pairSecrets.insert(otherDocumentID, secret);
    }
    QByteArray syncServerPairSecretForDocument(TLMSyncServer &, const QString &otherDocumentID) override
    {
        // An unknown document gives an empty array, which stands for having no secret for that
        // pair.
        return pairSecrets.value(otherDocumentID);
    }
    QString syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap &) override
    {
        // Only delegate 2 gets a path from SyncPeers, as peer 2 is the side that sends its actual
        // data.
        return actualDataPath;
    }

    QStringList events;
    std::vector<float> progresses;
    QString passcode;
    int passcodesDrawn = 0;
    QMap<QString, QByteArray> pairSecrets;
    QString actualDataPath, finalDataPath, receivedPath;
    // What the server said of the received file and of the other side when it arrived.
    qint64 receivedSize = -1;
    QString peerDocumentID;
    bool acceptFinalData = true;
    bool keepWaiting = true;
};

// The two machines of a sync: peer 1 connects to peer 2.
struct SyncPeers
{
    SyncPeers() : discovery(folder.filePath(QStringLiteral("services")))
    {
        // The shared discovery is one pointer for the whole process, so only one SyncPeers may
        // exist at a time.
        QVServiceDiscovery::setShared(&discovery);
        QDir().mkpath(folder.filePath(QStringLiteral("received1")));
        QDir().mkpath(folder.filePath(QStringLiteral("received2")));
        setUp(peer1, delegate1, QStringLiteral("DOC-ONE"), QStringLiteral("received1"),
              QStringLiteral("Study"));
        setUp(peer2, delegate2, QStringLiteral("DOC-TWO"), QStringLiteral("received2"),
              QStringLiteral("Kitchen"));
        delegate2.actualDataPath = folder.filePath(QStringLiteral("two.db"));
        delegate1.finalDataPath = folder.filePath(QStringLiteral("merged.db"));
        // The sizes are part of the tests: 120,000 bytes travel from peer 2 to peer 1 and 640,000
        // back, and the first sync test expects exactly these numbers.
        writeWholeFile(delegate2.actualDataPath, databaseBytes(120000, 'b'));
        writeWholeFile(delegate1.finalDataPath, databaseBytes(640000, 'm'));
    }
    // Both servers are stopped while the delegates and the discovery still exist. The shared
    // pointer is cleared last, before the discovery it points to is destroyed.
    ~SyncPeers()
    {
        peer1.stop();
        peer2.stop();
        QVServiceDiscovery::setShared(nullptr);
    }

    void setUp(TLMSyncServer &peer, RecordingSyncDelegate &delegate, const QString &documentID,
               const QString &received, const QString &name)
    {
        peer.setDelegate(&delegate);
        // The clock reads `now` through `this`, so a SyncPeers must not be copied or moved once
        // built.
        peer.setClock([this] { return now; });
        peer.setDocumentID(documentID);
        peer.setPublishedName(name);
        peer.setTemporaryFolder(folder.filePath(received));
    }

    // Both wait; peer 1 picks peer 2 (through `port`, peer 2's own unless a relay stands between).
    void connect(const QString &typedPasscode, int port = 0)
    {
        // Peer 2 has to run before its port number is read below.
        peer2.run();
        peer1.run();
        peer1.connectToAddresses({loopbackAddressData(port ? port : endpoint2.portNumber())},
                                 QStringLiteral("DOC-TWO"), typedPasscode);
    }

    // The two sides finish at different moments, so both must have said so before results are
    // compared.
    [[nodiscard]] bool finished() const
    {
        return delegate1.events.contains(QStringLiteral("didFinish")) &&
               delegate2.events.contains(QStringLiteral("didFinish"));
    }

    [[nodiscard]] QStringList receivedFiles(const QString &received) const
    {
        return QDir(folder.filePath(received)).entryList(QDir::Files);
    }

    // The order of the members matters: the discovery needs the folder's path, and the servers
    // refer to endpoints built before them.
    QTemporaryDir folder;
    QVFolderServiceDiscovery discovery;
    // In milliseconds. The starting value is arbitrary; only the differences a test adds count.
    qint64 now = 1000000;
    QVServer endpoint1, endpoint2;
    TLMSyncServer peer1{endpoint1}, peer2{endpoint2};
    RecordingSyncDelegate delegate1, delegate2;
};
