// The exchanged databases as the sync server's delegate hands them over: the calls of
// TLMSyncExchangedData.h with what the server knows of the received file and of the two
// documents, and the server told the outcome.
#pragma once

#include <QString>

class TLMSyncServer;

// Peer 1, once the progress of the merge shows: processes the actual data at `actualDataPath`
// (the path of syncServerDidReceiveActualDataDatabase) into the working database at `workingPath`
// (closed), with the announced size and the other document's identifier from the server. On
// success the server sends the final data; on failure, whose errors have been shown, the server
// sends the other side the error message and stops. True on success. The final data's file stays
// in the run's temporary folder until the caller removes it after the sync.
[[nodiscard]] bool TLMSyncServerProcessActualData(TLMSyncServer &server, const QString &workingPath,
                                                  const QString &actualDataPath);

// Peer 2, as the answer of syncServerDidReceiveFinalDataDatabase: checks the final data at
// `finalDataPath` against this document's own identifier (the server's) and installs it over the
// working database at `workingPath` (closed). On failure, whose errors have been shown, the server
// sends the other side the error message and stops; the working database is as it was.
[[nodiscard]] bool TLMSyncServerProcessFinalData(TLMSyncServer &server, const QString &workingPath,
                                                 const QString &finalDataPath);
