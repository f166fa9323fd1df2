// What the sync server tells the one who runs it, and asks of it. Every method does nothing (or
// answers the value that lets the sync go on) unless the delegate overrides it.
#pragma once

#include "sync/QVServer.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class TLMSyncServer;
struct TLMSyncMessage;

class TLMSyncServerDelegate
{
public:
    virtual ~TLMSyncServerDelegate() = default;

    virtual void syncServerIsConnecting(TLMSyncServer &) {}
    virtual void syncServerDidConnect(TLMSyncServer &) {}
    virtual void syncServerDidFailToConnect(TLMSyncServer &) {}
    virtual void syncServerDidReceiveConnection(TLMSyncServer &) {}
    virtual void syncServerDidStartSyncing(TLMSyncServer &) {}
    virtual void syncServerPeer1DidStartSyncing(TLMSyncServer &) {}
    virtual void syncServerPeer2DidStartSyncing(TLMSyncServer &) {}
    virtual void syncServerEnteredState(TLMSyncServer &, qint32 /*state*/) {}
    // Every 10 ms of a wait (progress 0) and after every piece of a database file; NO abandons the step.
    virtual bool syncServerShouldContinueInState(TLMSyncServer &, qint32 /*state*/, float /*progress*/)
    {
        return true;
    }
    virtual bool syncServerShouldContinueSendingData(TLMSyncServer &, const QByteArray & /*data*/, QVSocketID,
                                                     const QString & /*address*/, qint64 /*sentBytesCount*/)
    {
        return true;
    }
    virtual void syncServerDidReceiveMessage(TLMSyncServer &, const TLMSyncMessage &) {}
    virtual void syncServerDidFailToSendMessage(TLMSyncServer &, qint32 /*type*/) {}
    virtual void syncServerDidReceiveUnexpectedMessage(TLMSyncServer &, qint32 /*type*/) {}
    // Peer 1: the other's database; the sync goes on when `sendFinalData` is called.
    virtual bool syncServerDidReceiveActualDataDatabase(TLMSyncServer &, const QString & /*path*/)
    {
        return true;
    }
    // Peer 2: the merged database; NO ends the sync there.
    virtual bool syncServerDidReceiveFinalDataDatabase(TLMSyncServer &, const QString & /*path*/)
    {
        return true;
    }
    virtual void syncServerDidTimeOut(TLMSyncServer &, qint32 /*state*/) {}
    virtual void syncServerPeerDidCancel(TLMSyncServer &) {}
    virtual void syncServerPeerDidErr(TLMSyncServer &) {}
    virtual void syncServerDidFinishSyncing(TLMSyncServer &) {}

    // The responder drew a new passcode: the one to show, since the last one was used or tried.
    virtual void syncServerDidChangePasscode(TLMSyncServer &, const QString & /*passcode*/) {}
    // The secret that both documents of a pair keep from their first sync on.
    virtual void syncServerDidReceivePairSecret(TLMSyncServer &, const QString & /*otherDocumentID*/,
                                                const QByteArray & /*secret*/)
    {
    }
    // The pair's secret kept with another document; empty when the two have never synced.
    virtual QByteArray syncServerPairSecretForDocument(TLMSyncServer &, const QString & /*otherDocumentID*/)
    {
        return QByteArray();
    }
    // Peer 2: the database file to send as its data.
    virtual QString syncServerActualDataFilePath(TLMSyncServer &, const QVariantMap & /*request*/)
    {
        return QString();
    }
};
