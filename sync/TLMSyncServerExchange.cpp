/*
 * Turns the result of each database-processing call into the server's next move: success lets the
 * sync go on, while failure sends the error message and asks for a stop before false is returned.
 */
#include "sync/TLMSyncServerExchange.h"

#include "sync/TLMSyncExchangedData.h"
#include "sync/TLMSyncServer.h"

namespace {

bool refuse(TLMSyncServer &server)
{
    server.sendSyncErrorAndStop();
    return false;
}

} // namespace

bool TLMSyncServerProcessActualData(TLMSyncServer &server, const QString &workingPath,
                                    const QString &actualDataPath)
{
    const QString finalData = TLMSyncProcessActualData(workingPath, actualDataPath, server.receivedFileSize(),
                                                       server.peerDocumentID());
    if (finalData.isEmpty())
        return refuse(server);
    server.sendFinalData(finalData);
    return true;
}

bool TLMSyncServerProcessFinalData(TLMSyncServer &server, const QString &workingPath,
                                   const QString &finalDataPath)
{
    // The right side of || runs only when processing returned false, and its own false then
    // becomes the result.
    return TLMSyncProcessFinalData(workingPath, finalDataPath, server.receivedFileSize(), server.documentID(),
                                   server.peerDocumentID()) ||
           refuse(server);
}
