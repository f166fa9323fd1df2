// What each side of a peer sync does with the database files the two exchange, while the document
// is closed and nothing else has its working database open. The responder sends a scratch copy of
// its working database (the actual data); the initiator checks it, merges it into a copy of its
// own, makes the merged copy its working database and sends that copy back rewritten for the
// responder (the final data); the responder checks the final data and installs it. Nothing
// received is used before it passed every check of TLMSyncReceivedDatabase.h, and every install is
// an atomic replace (TLMSyncDatabaseInstall.h).
//
// Each call collects its errors inside an invisible error scope of its own, under the named scope
// given below, and shows them itself (QVErrorController::displayErrorsForParentWindow, no parent
// window) when it fails. After a failure of the initiator's or the responder's processing, the
// caller tells the other side with TLMSyncServer::sendSyncErrorAndStop(); nothing has been
// installed then, except where said. TLMSyncServerExchange.h does both for the server's delegate.
#pragma once

#include <QString>

// Responder, asked for its data (TLMSyncServerDelegate::syncServerActualDataFilePath): a scratch
// copy of the working database at `workingPath` in the run's temporary folder, every pair secret
// cleared, or an empty path after a failure (scope "syncPreparingActualData": "fileDoesNotExist",
// "unableToCopyFile", or a database error), whose sending fails at once and is told to the
// delegate (syncServerDidFailToSendMessage). The caller removes the file once the sync is over.
[[nodiscard]] QString TLMSyncPrepareActualData(const QString &workingPath);

// Initiator, given the responder's data (TLMSyncServerDelegate::syncServerDidReceiveActualDataDatabase):
// - `workingPath`: this document's working database, whose connection the caller has closed;
// - `actualDataPath`: the received file, a scratch file that the merge changes in place;
// - `announcedSize`: its byte count as the message announced it (TLMSyncServer::receivedFileSize());
// - `peerDocumentID`: the identifier the other side proved (TLMSyncServer::peerDocumentID()).
// The pair's secret sent back is the one this working database keeps for the other document
// (TLMSyncSetPairSecretForDocument, as syncServerDidReceivePairSecret is answered), so it must be
// stored there before this call.
// Checks the file, merges it into a scratch copy of the working database, installs that copy as the
// working database and rewrites it for the other side. Answers the path of the final data to send
// (TLMSyncServer::sendFinalData), a file in the run's temporary folder that the caller removes once
// it is sent, or an empty path after a failure (scope "syncProcessingActualData": a refusal of
// the received file, "fileDoesNotExist", "unableToCopyFile", the merge's own errors, or
// "unableToExecDatabaseStatement" and the other database errors of the rewrite). A merge that is
// cancelled counts as failed. The working database is untouched by a failure, except one of the
// rewrite, which comes after the install: it then holds the merged data, and no final data is sent.
[[nodiscard]] QString TLMSyncProcessActualData(const QString &workingPath, const QString &actualDataPath,
                                               qint64 announcedSize, const QString &peerDocumentID);

// Responder, given the merged data (TLMSyncServerDelegate::syncServerDidReceiveFinalDataDatabase,
// whose answer this is):
// - `workingPath`: this document's working database, closed;
// - `finalDataPath`: the received file (never changed);
// - `announcedSize`: its byte count as announced (TLMSyncServer::receivedFileSize());
// - `documentID`: this document's own identifier, which the file must carry;
// - `peerDocumentID`: the initiator's (TLMSyncServer::peerDocumentID()), whose pair secret the
//   file brings; every other secret is put back from the working database being replaced.
// True when the working database now holds the final data; false after a failure (scope
// "syncProcessingFinalData": "fileDoesNotExist", a refusal of the received file,
// "unableToCopyFile" or a database error), the working database then being as it was.
[[nodiscard]] bool TLMSyncProcessFinalData(const QString &workingPath, const QString &finalDataPath,
                                           qint64 announcedSize, const QString &documentID,
                                           const QString &peerDocumentID);
