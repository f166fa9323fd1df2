// The rewrites of the database files a sync exchanges, each on a file that is nobody else's. The
// table `synceddocuments` travels with a file, and with it the secrets a document shares with each
// document it synced with; a secret must never leave its pair.
#pragma once

#include <QString>

// The data one side sends: every pair secret of the copy at `path` cleared, and the file rebuilt so
// that no page keeps the bytes of an old one. False after a reported failure.
[[nodiscard]] bool TLMSyncClearPairSecrets(const QString &path);

// Turns the merged copy at `mergedPath` into the data sent back to the other side, whose own
// database is at `peerPath` (already merged into the copy): the other side's own `synceddocuments`
// list without secrets, plus this document (the copy's own) dated today with the secret of the
// pair, and the other side's own general row copied column by column. The copy is rebuilt so that
// no page keeps a row of this side's list. False after a reported failure:
// "unableToExecDatabaseStatement" (a general column the other side lacks among them),
// "unableToPrepareDatabaseStatement", "unableToStepDatabaseStatement" or the open's and close's own.
[[nodiscard]] bool TLMSyncRewriteForPeer(const QString &mergedPath, const QString &peerPath);

// Before the merged data received at `path` replaces the working database at `oldWorkingPath`: the
// secrets of every other document are taken from the old working database (the copy's own ones
// dropped), and the pair's (the row of `peerDocumentID`) is the copy's, or the old one when the
// copy has none. A document with a secret that the copy's list lacks keeps its old row. False after
// a reported failure.
[[nodiscard]] bool TLMSyncPutBackPairSecrets(const QString &path, const QString &oldWorkingPath,
                                             const QString &peerDocumentID);
